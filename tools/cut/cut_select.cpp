/*
 * Decides whether an element found by a region search is taken. Each test reads the element's
 * header from the monitor, with the extra word placed at byte 136, and refuses region outlines. A
 * rectangle or circle record tests texts, circled texts, symbols and leaders by their points and
 * takes every other kind. The newest polygon region takes the element apart by a kind table and
 * looks for crossings with the polygon's edges. When no piece crosses an edge, one point of the
 * element is tested against the polygon by a ray.
 */
#include "tools/cut/cut_select.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_decompose.h"
#include "tools/dbops/leader_points.h"

namespace {

double SelF64(const uint8_t* head, int at) {
  double v;
  std::memcpy(&v, head + at, 8);
  return v;
}

// A circle record tests strictly inside, so a point on its line fails. Any other record is read as
// lower-left corner plus width and height, with its edges included; the rotation value in v[4] is
// not read.
bool SelInBox(const CutRegion& r, const MathPt& p) {
  if (r.type == kCutRegionCircle) return std::hypot(p.x - r.v[0], p.y - r.v[1]) < r.v[2];
  const double dx = p.x - r.v[0], dy = p.y - r.v[1];
  return dx >= 0 && dx <= r.v[2] && dy >= 0 && dy <= r.v[3];
}

int SelKind(const uint8_t* head) {
  int16_t k;
  std::memcpy(&k, head, 2);
  return std::abs(static_cast<int>(k));
}

bool SelReadHead(DBCB* monitor, int32_t element, uint8_t head[kCutHeadBytes]) {
  int16_t extra = 0;
  if (DB_SEEK(monitor, element) != 0 || DB_HEAD(monitor, head, &extra) != 0) return false;
  std::memcpy(head + kDbHeadSize, &extra, 2);
  return true;
}

}  // namespace

bool CutSel_BoxHit(const CutWorkStore& store, DBCB* monitor, int32_t element, const CutRegion& region) {
  if (store.IsOutline(element)) return false;
  uint8_t head[kCutHeadBytes];
  if (!SelReadHead(monitor, element, head)) return false;
  return CutSel_BoxHitHead(monitor, head, region);
}

bool CutSel_BoxHitHead(DBCB* monitor, const uint8_t head[kCutHeadBytes], const CutRegion& region) {
  switch (SelKind(head)) {
    case 7:
      // Kind 7 is tested at the midpoint of its corners, x from bytes 18 and 34 and y from 26 and
      // 42. A text from (25,32) to (35,36) is tested at (30,34).
      return SelInBox(region, MathPt{(SelF64(head, 18) + SelF64(head, 34)) / 2, (SelF64(head, 26) + SelF64(head, 42)) / 2});
    case 8: return SelInBox(region, MathPt{SelF64(head, 18), SelF64(head, 26)});
    case 19: return SelInBox(region, MathPt{SelF64(head, 20), SelF64(head, 28)});
    case 10: {
      std::vector<MathPt> points;
      VekDb_LeaderPoints(monitor, head, &points);
      // A leader whose point list comes back empty is taken.
      if (points.empty()) return true;
      for (const MathPt& p : points)
        if (SelInBox(region, p)) return true;
      return false;
    }
    default: return true;
  }
}

bool CutSel_PolygonHit(const CutWorkStore& store, DBCB* monitor, int32_t element, double far) {
  return CutSel_PolygonTest(store, monitor, element, far, kCutPolygonTable, false, 0.05);
}

bool CutSel_PolygonTest(const CutWorkStore& store, DBCB* monitor, int32_t element, double far,
                        const CutKindTable& table, bool first_piece, double t) {
  const int group = store.GroupCount();
  if (group < 1 || store.IsOutline(element)) return false;
  uint8_t head[kCutHeadBytes];
  if (!SelReadHead(monitor, element, head)) return false;
  if (SelKind(head) == 10) {
    std::vector<MathPt> points;
    VekDb_LeaderPoints(monitor, head, &points);
    if (!points.empty()) {
      for (const MathPt& p : points)
        if (CutGeom_RayInside(p, store, group, far)) return true;
      return false;
    }
  }
  std::vector<CutStoredPiece> pieces;
  std::vector<uint8_t> data;
  // A failed or empty decomposition refuses the whole element, and so does any piece whose curve
  // cannot be set.
  if (CutGeom_Decompose(monitor, head, table, &pieces, &data) != kCutDecompOk || pieces.empty()) return false;
  const CutRegionGroup& g = store.Group(group);
  CutParamList params;
  CutCurve curve;
  for (const CutStoredPiece& piece : pieces) {
    if (piece.piece.kind == kCutPiecePoint) continue;
    if (Cut_SetPiece(&curve, &piece.piece) != 0) return false;
    params.Start(curve.length);
    for (int n = g.first_record; n < g.first_record + g.record_count; ++n) {
      // The first record of the newest group that yields a crossing ends the test. Start is called
      // once per piece, which is enough because any count above zero returns at once.
      CutGeom_Crossings(curve, store.Record(n), &params);
      if (params.Count() > 0) return true;
    }
  }
  // Wholly inside or wholly outside: one point decides.
  const CutPiece& tested = first_piece ? pieces.front().piece : pieces.back().piece;
  MathPt p;
  // For a point piece, the first 16 bytes of its geometry are its x and y. Other pieces are
  // evaluated at t, which is 0.05 through CutSel_PolygonHit.
  if (tested.kind == kCutPiecePoint) {
    std::memcpy(&p, tested.geom, sizeof p);
  } else {
    if (Cut_SetPiece(&curve, &tested) != 0) return false;
    p = Cut_PointAt(&curve, t);
  }
  return CutGeom_RayInside(p, store, group, far);
}
