// The figure limit check of the paper orientation tool through the real
// drawing-database manager, against the same work done directly through
// the client in the same run: a drawing of 20,000 lines on a 1000 x 700 mm
// device area, 2,000 of them crossing its right edge and 1,000 wholly
// outside. The check searches the four bands and the area, moves the
// crossing lines aside into a temporary drawing, deletes every line inside,
// brings the moved ones back and lists what is left; the baseline knows
// the lines and does the same moves and deletes without searching, listing
// or redrawing. Each round loads the drawing afresh for either side; the
// figure is the median of the rounds' ratios. The last line is for scripts:
//   pset_limitcheck_vs_client <median> target 1.5
#include <time.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/files.h"
#include "toolframe/dbcal.h"
#include "toolframe/pdbdb.h"
#include "toolframe/temp_names.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/pset/limit_figure_check.h"
#include "bench/bench_median.h"

namespace {

constexpr int kLines = 20000, kCrossing = 2000, kOutside = 1000;
constexpr double kA = 1000, kB = 700;
constexpr int kRounds = 5;
constexpr int kMachine = 102;

double now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Lines inside first, then the crossing ones, then those outside: the
// baseline knows them by their numbers.
bool writeDrawing(const std::string& path) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, kA, kB);
  double pitches[3] = {0, 0, 0};
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(10, kA - 20), y(10, kB - 10), dy(-5, 5);
  auto add = [&](double x1, double y1, double x2, double y2) {
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
  };
  for (int i = 0; i < kLines - kCrossing - kOutside; ++i) {
    const double x1 = x(random), y1 = y(random);
    add(x1, y1, x1 + 10, y1 + dy(random));
  }
  for (int i = 0; i < kCrossing; ++i) {
    const double y1 = y(random);
    add(kA - 20, y1, kA + 5, y1);
  }
  for (int i = 0; i < kOutside; ++i) {
    const double y1 = y(random);
    add(kA + 50, y1, kA + 60, y1);
  }
  std::string error;
  return DrawDb_Save(path, d, &error);
}

// The same moves and deletes through the client, the elements known.
bool baseline(DBCB* check) {
  char temp[MAX_PATH] = "";
  DBCB moved{};
  if (!TmpFile_UniqueName(kMachine, temp) || DB_OPEN(&moved, temp) != 0) return false;
  int copied = 0;
  VekDb_DBCBHead_Copy(&moved, check, &copied);
  bool ok = DB_SESSION_BEGIN(check) == 0 && DB_SESSION_BEGIN(&moved) == 0 && DB_APPEND(&moved) == 0;
  const int inside = kLines - kCrossing - kOutside;
  for (int32_t e = inside + 1; ok && e <= inside + kCrossing; ++e) {
    uint8_t head[kDbHeadSize];
    int16_t extra = 0;
    ok = DB_SEEK(check, e) == 0 && DB_HEAD(check, head, &extra) == 0 && DB_PUT_HEAD(&moved, head, extra) == 0 &&
         DB_NEXT(&moved) == 0 && DB_DELETE(check, e) == 0;
  }
  for (int32_t e = 1; ok && e <= inside; ++e) ok = DB_DELETE(check, e) == 0;
  ok = ok && DB_APPEND(check) == 0 && DB_REWIND(&moved) == 0;
  while (ok) {
    int32_t element = 0;
    if (DB_EOF(&moved, &element)) break;
    uint8_t head[kDbHeadSize];
    int16_t extra = 0;
    ok = DB_HEAD(&moved, head, &extra) == 0 && DB_PUT_HEAD(check, head, extra) == 0 && DB_NEXT(check) == 0 &&
         DB_NEXT(&moved) == 0;
  }
  DB_SESSION_END(&moved);
  DB_SESSION_END(check);
  DB_CLOSE(&moved);
  DeleteFile(temp);
  return ok;
}

// One side of a round on a freshly written drawing: its seconds, or -1.
double timed(const std::string& path, bool check_side, size_t* listed) {
  if (!writeDrawing(path)) return -1;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, path.c_str()) != 0) return -1;
  const double start = now();
  bool ok;
  if (check_side) {
    std::vector<LimitFigureLine> lines;
    std::string error;
    ok = LimitFigure_RunCheck(&dbcb, kMachine, kA, kB, nullptr, 200, &lines, &error);
    if (!ok) std::fprintf(stderr, "pset_limitcheck: %s\n", error.c_str());
    *listed = lines.size();
  } else {
    ok = baseline(&dbcb);
  }
  const double seconds = now() - start;
  DB_CLOSE(&dbcb);
  return ok ? seconds : -1;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-pset-limitcheck");
  const std::string path = root.dir() + "/LIMIT.DRW";
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    size_t listed = 0;
    // Either side first in turn, so neither always meets a warm manager.
    const bool check_first = round % 2 == 0;
    double check = 0, direct = 0;
    if (check_first) {
      check = timed(path, true, &listed);
      direct = timed(path, false, &listed);
    } else {
      direct = timed(path, false, &listed);
      check = timed(path, true, &listed);
    }
    if (check <= 0 || direct <= 0) {
      std::fprintf(stderr, "pset_limitcheck: round %d failed\n", round);
      tftest::StopManager();
      return 1;
    }
    if (listed != size_t(kCrossing + kOutside)) {
      std::fprintf(stderr, "pset_limitcheck: %zu figures listed, %d expected\n", listed, kCrossing + kOutside);
      tftest::StopManager();
      return 1;
    }
    std::printf("round %d: check %.4f s, client %.4f s\n", round, check, direct);
    ratios.push_back(check / direct);
  }
  tftest::StopManager();
  std::printf("pset_limitcheck_vs_client %.2f target 1.5\n", Bench_Median(ratios));
  return 0;
}
