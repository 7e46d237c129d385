// A cut of a drawing by regions as the cut dialog runs it: each region's
// records and outline, its area search (421 when the header asks for it,
// else 415), the selection tests and the marks; then the marked elements
// clipped from the last to the first into a new drawing. And the check of
// the result against the sample's table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "maker/drawdb/records.h"
#include "tools/cut/cut_clip.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_select.h"
#include "tools/cut/sample/cut_sample.h"
#include "tools/dbops/cut_requests.h"
#include "tools/dbops/head_fields.h"

namespace cuttest {

// An outline element on layer 32767: a rectangle as a closed polyline, a
// circle, an edge as a line. Its number, -1 on failure.
inline int32_t DrawOutline(DBCB* monitor, const CutRegion& r) {
  if (r.type == kCutRegionRect) {
    const double x = r.v[0], y = r.v[1], w = r.v[2], h = r.v[3];
    const double pts[10] = {x, y, x + w, y, x + w, y + h, x, y + h, x, y};
    int32_t number = -1;
    return VekDb_AppendData(monitor, &number, -1, 1, 0, 0, pts, sizeof pts) == 0 ? number : -1;
  }
  uint8_t head[kDbHeadSize] = {};
  const int16_t kind = r.type == kCutRegionCircle ? 4 : 2, layer = 32767, coord = 1;
  std::memcpy(head, &kind, 2);
  std::memcpy(head + 2, &layer, 2);
  std::memcpy(head + 4, &coord, 2);
  std::memcpy(head + 34, r.v, r.type == kCutRegionCircle ? 24 : 32);
  if (DB_APPEND(monitor) || DB_PUT_HEAD(monitor, head, 0) || DB_NEXT(monitor)) return -1;
  int32_t after = 0;
  DB_EOF(monitor, &after);
  return after - 1;
}

// Makes one region from its records (a rectangle, a circle, or a polygon's
// edges with its bounding box as the search area); the number of elements
// it took (the group is dropped again when none).
inline int MakeRegion(CutWorkStore* store, DBCB* monitor, const std::vector<CutRegion>& records, double far) {
  for (size_t i = 0; i < records.size(); ++i)
    if (!store->AddRecord(i == 0, records[i])) return -1;
  const int group = store->GroupCount();
  CutArea area;
  const CutRegion& first = records[0];
  if (first.type == kCutRegionCircle) {
    area = CutArea_Circle(first.v[0], first.v[1], first.v[2]);
  } else if (first.type == kCutRegionRect) {
    area = CutArea_Rect(first.v[0], first.v[1], first.v[2], first.v[3]);
  } else {
    double x1 = 99999.99999, y1 = 99999.99999, x2 = -99999.99999, y2 = -99999.99999;
    for (const CutRegion& e : records) {
      x1 = std::min(x1, e.v[0]);
      y1 = std::min(y1, e.v[1]);
      x2 = std::max(x2, e.v[0]);
      y2 = std::max(y2, e.v[1]);
    }
    area = CutArea_Rect(x1, y1, x2 - x1, y2 - y1);
  }
  const bool alternative = VekDb_HeadFlag1185(monitor) == 1;
  std::vector<int32_t> hits;
  for (int32_t e = alternative ? DB_SEARCH_REGION_ALT(monitor, &area) : DB_SEARCH_REGION(monitor, &area); e != -1;
       e = DB_SEARCH_NEXT(monitor))
    hits.push_back(e);
  int taken = 0;
  for (int32_t e : hits) {
    const bool hit = first.type == kCutRegionEdge ? CutSel_PolygonHit(*store, monitor, e, far)
                                                  : CutSel_BoxHit(*store, monitor, e, first);
    if (!hit) continue;
    if (!store->AddElement(taken == 0, e)) {
      store->RemoveLastGroup();
      return -1;
    }
    ++taken;
  }
  if (taken == 0) {
    store->RemoveLastGroup();
    return 0;
  }
  for (int j = 1; j <= store->Group(group).record_count; ++j) {
    CutRegion r;
    store->ReadRecord(group, j, &r);
    r.outline = DrawOutline(monitor, r);
    store->RewriteRecord(group, j, r);
  }
  return taken;
}

inline std::vector<CutRegion> SampleRegion(int which) {
  const CutSampleRegions& s = CutSample_Regions();
  if (which == 0) return {CutRegion_Rect(s.rect_corner.x, s.rect_corner.y, s.rect_w, s.rect_h)};
  if (which == 1) return {CutRegion_Circle(s.centre.x, s.centre.y, s.radius)};
  std::vector<CutRegion> edges;
  for (size_t i = 0; i < s.polygon.size(); ++i) {
    const CutSamplePoint &a = s.polygon[i], &b = s.polygon[(i + 1) % s.polygon.size()];
    edges.push_back(CutRegion_Edge(a.x, a.y, b.x, b.y));
  }
  return edges;
}

// Clips every marked element, the last first, into the drawing at
// `result_path` (made new), inside a session on both drawings when
// `sessions` (the in-process manager serves one connection at a time, so
// its tests go without). The number of elements written, -1 on failure.
inline int ClipMarked(CutWorkStore* store, DBCB* monitor, const std::string& result_path, bool sessions) {
  double frame[4] = {};
  DB_GET_HEADRECT_A(monitor, frame);
  const double far = CutGeom_FarDistance(std::max(std::fabs(frame[2] - frame[0]), std::fabs(frame[3] - frame[1])));
  DBCB result{};
  if (DB_OPEN(&result, result_path.c_str()) != 0) return -1;
  int written = 0;
  if (!sessions || (DB_SESSION_BEGIN(monitor) == 0 && DB_SESSION_BEGIN(&result) == 0)) {
    CutClipWork work;
    for (int i = store->ElementCount(); i >= 1 && written >= 0; --i) {
      const int n = CutClip_Element(store, monitor, store->Element(i), &result, far, &work);
      written = n < 0 ? -1 : written + n;
    }
  }
  if (sessions) {
    DB_SESSION_END(&result);
    DB_SESSION_END(monitor);
  }
  if (DB_CLOSE(&result) != 0) return -1;
  return written;
}

// The cut drawing holds exactly what the sample's table says.
inline void ExpectSampleResults(const std::string& result_path) {
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(result_path, &d, &error)) << error;
  std::vector<bool> used(DrawDb_ElementCount(d) + 1, false);
  size_t expected = 0;
  for (const CutSampleResult& row : CutSample_Results()) {
    for (const std::vector<double>& want : row.outputs) {
      ++expected;
      bool found = false;
      for (int32_t n = 1; n <= DrawDb_ElementCount(d) && !found; ++n) {
        const DrawDbBytes* r = DrawDb_Record(d, n);
        int16_t kind = 0;
        if (used[n] || !r || !DrawDb_RecI16(*r, 0, &kind) || std::abs(kind) != row.kind) continue;
        const std::vector<double> got = CutSample_Values(d, n);
        if (got.size() != want.size()) continue;
        bool same = true;
        for (size_t i = 0; i < got.size() && same; ++i) same = std::fabs(got[i] - want[i]) <= row.tol;
        if (same) found = used[n] = true;
      }
      EXPECT_TRUE(found) << "element " << row.element << ": " << row.what;
    }
  }
  EXPECT_EQ(static_cast<size_t>(DrawDb_ElementCount(d)), expected) << DrawDb_DumpText(d);
}

}  // namespace cuttest
