// The automatic division of a generated 200,000-element drawing (lines,
// polylines, arcs, circles and texts over 1000 x 700 mm) into 5 x 5 parts
// (VekDraw_divide_auto: the area search, the cut, the move to the origin,
// the print sheets and the list) against copying the whole drawing through
// the identity with VekDb_CopyTransformed, both through the manager
// program. Goal: the division at most 4 times the copy. Figures are
// medians over the rounds, the two sides alternating. The last line is for
// scripts:
//   autodiv_vs_copy <median> target 4
#include <time.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_drawing.h"
#include "bench/bench_median.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/files.h"
#include "toolframe/dbcal.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/autodiv/divide_auto.h"
#include "tools/division/transformed_copy.h"

namespace {

constexpr int kElements = 200000;
constexpr int kRounds = 3;
constexpr double kTarget = 4.0;

bool makeDrawing(const std::string& path) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 1000, 700);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 1000), y(0, 700), step(-30, 30), r(1, 25);
  for (int i = 0; i < kElements; ++i) {
    const double x1 = x(random), y1 = y(random);
    switch (i % 5) {
      case 0:
        DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, 0).F64(x1).F64(y1).F64(x1 + step(random)).F64(y1 + step(random))
                              .Bytes());
        break;
      case 1: {
        DrawDbRecordBuilder poly(6, 1, 1, 0);
        poly.I16(0);
        for (int v = 0; v < 5; ++v) poly.F64(x1 + 8 * v).F64(y1 + (v % 2) * 6);
        DrawDb_Append(&d, poly.Bytes());
        break;
      }
      case 2:
        DrawDb_Append(&d, DrawDbRecordBuilder(3, 1, 1, 0)
                              .F64(x1).F64(y1).F64(x1 + 10).F64(y1 + 10).F64(x1 + 20).F64(y1)
                              .Bytes());
        break;
      case 3:
        DrawDb_Append(&d, DrawDbRecordBuilder(4, 1, 1, 0).F64(x1).F64(y1).F64(r(random)).Bytes());
        break;
      default:
        DrawDb_Append(&d, DrawDbRecordBuilder(7, 1, 1, 0)
                              .F64(x1).F64(y1).F64(x1 + 12).F64(y1).F64(0).Text("AB")
                              .Bytes());
        break;
    }
  }
  return Bench_SaveDrawing("autodiv", path, d);
}

bool wholeCopy(const char* from, const char* to) {
  DeleteFile(to);
  DBCB source{}, target{};
  if (DB_OPEN(&source, from) || DB_OPEN(&target, to)) return false;
  Mtx identity;
  Mtx_Identity(&identity);
  const bool ok = VekDb_CopyTransformed(&source, &target, &identity) == 0;
  DB_CLOSE(&target);
  DB_CLOSE(&source);
  return ok;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-autodiv-bench");
  if (!makeDrawing(root.dir() + "/WIDE.DRW")) return 1;
  VekSheetRecord record{};
  VekSheet_SetDrawingPath(&record, "C:\\WIDE.DRW");
  record.print.machine_id = 8651;
  VekPrintCondition sheet = record.print;
  sheet.extent_x = 1000;
  sheet.extent_y = 700;
  sheet.x_scale = sheet.y_scale = 1;
  sheet.mirror = 1;
  std::vector<double> divisions, copies, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double divide_time = 0, copy_time = 0;
    for (int side = 0; side < 2; ++side) {
      const double start = Bench_Now();
      if ((side == 0) == (round % 2 == 0)) {
        int16_t rc = -1;
        VekDraw_divide_auto(&record, &sheet, 200, 140, 0x1FFFFFF, 1, &rc);
        if (rc != 0) {
          std::fprintf(stderr, "autodiv: the division gave %d\n", rc);
          tftest::StopManager();
          return 1;
        }
        divide_time = Bench_Now() - start;
      } else {
        if (!wholeCopy("C:\\WIDE.DRW", "C:\\COPY.DRW")) {
          std::fprintf(stderr, "autodiv: the whole copy failed\n");
          tftest::StopManager();
          return 1;
        }
        copy_time = Bench_Now() - start;
      }
    }
    divisions.push_back(divide_time);
    copies.push_back(copy_time);
    ratios.push_back(divide_time / copy_time);
    // Each round as it ends: a run on a busy machine shows its progress.
    std::printf("round %d: division %.3f s, copy %.3f s\n", round + 1, divide_time, copy_time);
    std::fflush(stdout);
  }
  tftest::StopManager();
  std::printf("division of %d elements into 5 x 5 parts: %.3f s, whole copy: %.3f s (medians of %d rounds)\n",
              kElements, Bench_Median(divisions), Bench_Median(copies), kRounds);
  std::printf("autodiv_vs_copy %.2f target %.0f\n", Bench_Median(ratios), kTarget);
  return 0;
}
