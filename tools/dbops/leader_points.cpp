/*
 * Reads a leader's points from the data of the element the context stands on, choosing how many by
 * the point mode in its header. Afterwards it puts the context back where the caller had it. It
 * also compares two points within a fixed tolerance.
 */
#include "tools/dbops/leader_points.h"

#include <cmath>
#include <cstring>

#include "tools/dbops/cut_requests.h"

int VekDb_LeaderPoints(DBCB* dbcb, const uint8_t head[kDbHeadSize], std::vector<MathPt>* points) {
  points->clear();
  // This copy of the whole context is restored at the end, so the read positions the loop uses up
  // never reach the caller.
  const DBCB saved = *dbcb;
  int32_t element = 0;
  // Only the number of the current element is wanted here, kept so the context can seek back onto
  // it.
  DB_EOF(dbcb, &element);
  int16_t mode;
  std::memcpy(&mode, head + 36, 2);
  int rc = 0;
  if (mode == 1 || mode == 2 || mode == 3) {
    double first[2];
    if (DB_DATALEN(dbcb) < 16 || VekDb_ReadXY(dbcb, first) != 0) {
      rc = -1;
    } else {
      points->push_back(MathPt{first[0], first[1]});
      // Mode 3 repeats the first point: data (1,2) (3,4) (5,6) gives (1,2) (1,2) (3,4) (5,6).
      if (mode == 3) points->push_back(points->back());
      // Each pair needs 16 bytes (two doubles), so a short tail is left unread without an error.
      while (mode != 1 && DB_DATALEN(dbcb) >= 16) {
        double p[2];
        if (VekDb_ReadXY(dbcb, p) != 0) {
          rc = -1;
          break;
        }
        points->push_back(MathPt{p[0], p[1]});
      }
    }
  }
  // Back onto the element with its data unread, as the caller had it.
  DB_SEEK(dbcb, element);
  uint8_t again[kDbHeadSize];
  DB_HEAD(dbcb, again, nullptr);
  *dbcb = saved;
  return rc;
}

int VekDb_PointsEqual(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < 0.0001 && std::fabs(y1 - y2) < 0.0001 ? 1 : 0;
}
