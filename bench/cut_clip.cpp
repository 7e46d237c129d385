// Cut clipping through the real manager: 20,000 generated elements (lines,
// 50-side polylines, arcs, circles, 20-record contours, clothoids) marked by
// a rectangle, a circle of radius 400 and a 100-vertex polygon, then clipped
// into a result drawing, against the same marked elements copied whole
// (header and data) through the same manager in the same run. Goal: the
// clip takes at most twice the copy. Prints:
//   cut_clip_ms <ms> cut_copy_ms <ms> elements <marked> written <n>
//   cut_clip_vs_copy <ratio> target 2
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drawlib/geometry/curves.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/cut/cut_clip.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_select.h"
#include "tools/dbops/head_fields.h"

namespace {

constexpr int kElements = 20000;
constexpr double kTarget = 2.0;
constexpr double kFar = 150000.0;

// Builds the same drawing on every run because the seed is fixed; i % 6 cycles six kinds of
// element, and each one is placed in 50..1950 with a size s of 10..70.
void Build(DrawDbDrawing* d) {
  DrawDb_InitNewDefaults(d);
  DrawDb_SetFrame(d, 0, 0, 2000, 2000);
  const uint8_t zeros[24] = {};
  const int16_t attr = DrawDb_RegisterAttr(d, kAttrLine, 1, 1, zeros);
  const int16_t face = DrawDb_RegisterAttr(d, kAttrFace, 1, 0, zeros);
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < kElements; ++i) {
    const double x = u(rng) * 1900 + 50, y = u(rng) * 1900 + 50, s = 10 + u(rng) * 60;
    // A placeholder that each case overwrites with a builder of its own kind.
    DrawDbRecordBuilder b(0, 1, 1, attr);
    switch (i % 6) {
      case 0:
        b = DrawDbRecordBuilder(2, 1, 1, attr);
        b.F64(x).F64(y).F64(x + s * (u(rng) - 0.5) * 2).F64(y + s * (u(rng) - 0.5) * 2);
        break;
      case 1: {
        b = DrawDbRecordBuilder(6, 1, 1, attr);
        b.I16(face);
        double px = x, py = y;
        // k runs from 0 to 50, so there are 51 vertices and 50 sides, each step moving at most 4
        // in x and in y.
        for (int k = 0; k <= 50; ++k) {
          b.F64(px).F64(py);
          px += (u(rng) - 0.5) * 8;
          py += (u(rng) - 0.5) * 8;
        }
        break;
      }
      case 2: {
        b = DrawDbRecordBuilder(3, 1, 1, attr);
        const double a = u(rng) * 6;
        // Three points on a circle of radius s at angles a, a + 1 and a + 2 radians.
        for (double t : {0.0, 1.0, 2.0}) b.F64(x + s * std::cos(a + t)).F64(y + s * std::sin(a + t));
        break;
      }
      case 3:
        b = DrawDbRecordBuilder(4, 1, 1, attr);
        b.F64(x).F64(y).F64(s / 2);
        break;
      case 4: {
        b = DrawDbRecordBuilder(17, 1, 1, attr);
        double px = x, py = y, heading = u(rng) * 6;
        // Twenty entries of position, heading and two 5s; each next point lies 5 along the
        // heading, which then turns by at most 0.2 radians.
        for (int k = 0; k < 20; ++k) {
          b.F64(px).F64(py).F64(heading).F32(5).F32(5);
          px += 5 * std::cos(heading);
          py += 5 * std::sin(heading);
          heading += (u(rng) - 0.5) * 0.4;
        }
        break;
      }
      default: {
        b = DrawDbRecordBuilder(18, 1, 1, attr);
        const double A = 60, l2 = 60;
        double lx, ly;
        Math_Clothoid(A, 0, l2, &lx, &ly, nullptr);
        // With A = 60 and l2 = 60, A * A / l2 = 3600 / 60 = 60; the end point is the start plus
        // the offset that Math_Clothoid gives.
        b.F64(A).F64(x).F64(y).F64(0).F64(0).F64(x + lx).F64(y + ly).F64(A * A / l2).F64(0);
        b.F64(x).F64(y).F64(x + lx).F64(y + ly);
        break;
      }
    }
    DrawDb_Append(d, b.Bytes());
  }
}

// Marks the elements of one region (records of one group, search area).
void Mark(CutWorkStore* store, DBCB* monitor, const std::vector<CutRegion>& records, const CutArea& area) {
  // The flag is true only for the group's first record.
  for (size_t i = 0; i < records.size(); ++i) store->AddRecord(i == 0, records[i]);
  const bool alternative = VekDb_HeadFlag1185(monitor) == 1;
  std::vector<int32_t> hits;
  for (int32_t e = alternative ? DB_SEARCH_REGION_ALT(monitor, &area) : DB_SEARCH_REGION(monitor, &area); e != -1;
       e = DB_SEARCH_NEXT(monitor))
    hits.push_back(e);
  bool first = true;
  for (int32_t e : hits) {
    // Edge records are tested as a polygon, and any other group against its first record's box.
    const bool hit = records[0].type == kCutRegionEdge ? CutSel_PolygonHit(*store, monitor, e, kFar)
                                                       : CutSel_BoxHit(*store, monitor, e, records[0]);
    // `first` stays true until AddElement accepts an element.
    if (hit && store->AddElement(first, e)) first = false;
  }
}

// Opens a result drawing and a session on it and on the source.
bool Begin(DBCB* monitor, DBCB* result, const std::string& path) {
  if (DB_OPEN(result, path.c_str()) != 0 || DB_SESSION_BEGIN(monitor) != 0 || DB_SESSION_BEGIN(result) != 0) {
    std::fprintf(stderr, "cut_clip: cannot open %s with a session through the manager\n", path.c_str());
    return false;
  }
  return true;
}

// Milliseconds of the monotonic clock (<chrono> does not build under the
// suite's execution character set).
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-cutclip-bench");
  DbServe_SetStartWait(30, 100);
  const std::string source = root.dir() + "/SOURCE.DRW";
  DrawDbDrawing d;
  Build(&d);
  std::string error;
  if (!DrawDb_Save(source, d, &error)) {
    std::fprintf(stderr, "cut_clip: cannot write %s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  DBCB monitor{};
  if (DB_OPEN(&monitor, source.c_str()) != 0) {
    std::fprintf(stderr, "cut_clip: cannot open %s through the manager\n", source.c_str());
    return 1;
  }
  CutWorkStore store;
  Mark(&store, &monitor, {CutRegion_Rect(200, 200, 600, 600)}, CutArea_Rect(200, 200, 600, 600));
  Mark(&store, &monitor, {CutRegion_Circle(1400, 1400, 400)}, CutArea_Circle(1400, 1400, 400));
  std::vector<CutRegion> polygon;
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  std::vector<MathPt> pts;
  for (int i = 0; i < 100; ++i) {
    // A star around (1300, 600) with 100 vertices 3.6 degrees apart, on radii 400 (even i) and 250
    // (odd i).
    const double a = 2 * M_PI * i / 100, r = i % 2 ? 250 : 400;
    pts.push_back({1300 + r * std::cos(a), 600 + r * std::sin(a)});
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    // The modulo joins the last vertex back to vertex 0, so the polygon closes.
    const MathPt &a = pts[i], &b = pts[(i + 1) % pts.size()];
    polygon.push_back(CutRegion_Edge(a.x, a.y, b.x, b.y));
    x1 = std::min(x1, a.x), y1 = std::min(y1, a.y), x2 = std::max(x2, a.x), y2 = std::max(y2, a.y);
  }
  // The vertices' bounding box, given as a corner and a size, limits the region search.
  Mark(&store, &monitor, polygon, CutArea_Rect(x1, y1, x2 - x1, y2 - y1));

  const std::string clipped = root.dir() + "/CLIP.DRW", copied = root.dir() + "/COPY.DRW";
  DBCB result{};
  int written = 0;
  // Opening the result and both sessions falls inside the timed span, and the copy side does the
  // same.
  double start = NowMs();
  if (!Begin(&monitor, &result, clipped)) return 1;
  CutClipWork work;
  // Elements are walked from the last to the first, with 1-based indices.
  for (int i = store.ElementCount(); i >= 1; --i) {
    // A negative count stops the benchmark; any other value is added to the number of records
    // written.
    const int n = CutClip_Element(&store, &monitor, store.Element(i), &result, kFar, &work);
    if (n < 0) {
      std::fprintf(stderr, "cut_clip: writing element %d into %s failed\n", store.Element(i), clipped.c_str());
      return 1;
    }
    written += n;
  }
  DB_SESSION_END(&result);
  DB_SESSION_END(&monitor);
  // Ending the sessions and closing the result happen before the clock stops, as they do for the
  // copy.
  DB_CLOSE(&result);
  const double clip_ms = NowMs() - start;

  start = NowMs();
  if (!Begin(&monitor, &result, copied)) return 1;
  std::vector<uint8_t> data;
  for (int i = store.ElementCount(); i >= 1; --i) {
    uint8_t head[kDbHeadSize];
    int16_t extra = 0;
    // An element that cannot be sought or whose head cannot be read is left out of the copy.
    if (DB_SEEK(&monitor, store.Element(i)) || DB_HEAD(&monitor, head, &extra)) continue;
    // A negative data length becomes an empty record body.
    data.resize(std::max(0, DB_DATALEN(&monitor)));
    if (!data.empty()) DB_READ_DATA(&monitor, data.data(), static_cast<int>(data.size()));
    DB_APPEND(&result);
    DB_PUT_HEAD(&result, head, extra);
    // The body goes out in pieces of 100 bytes; for example, 250 bytes are written as 100, 100 and
    // 50.
    for (size_t at = 0; at < data.size(); at += 100)
      DB_WRITE_DATA(&result, data.data() + at, static_cast<int>(std::min<size_t>(100, data.size() - at)));
    DB_NEXT(&result);
  }
  DB_SESSION_END(&result);
  DB_SESSION_END(&monitor);
  DB_CLOSE(&result);
  const double copy_ms = NowMs() - start;
  // The source is closed only after both sides have run, outside either timed span.
  DB_CLOSE(&monitor);
  tftest::StopManager();

  // With no marked elements or a zero copy time the ratio would mean nothing, so the run fails
  // instead.
  if (store.ElementCount() == 0 || copy_ms <= 0) {
    std::fprintf(stderr, "cut_clip: nothing was marked\n");
    return 1;
  }
  const double ratio = clip_ms / copy_ms;
  std::printf("cut_clip_ms %.1f cut_copy_ms %.1f elements %d written %d\n", clip_ms, copy_ms, store.ElementCount(),
              written);
  std::printf("cut_clip_vs_copy %.2f target %.0f\n", ratio, kTarget);
  // The exit status carries the goal: clip 300 ms over copy 160 ms gives 1.88, which passes.
  return ratio <= kTarget ? 0 : 1;
}
