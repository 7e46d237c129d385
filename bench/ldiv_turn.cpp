// The division job's turn of a portrait sheet (DivideSheet_TurnSheet: every
// element copied through the turn with its attributes, fills and extended
// values, header and rectangles) against copying the same elements whole
// with DB_READ_ELEMENT / DB_WRITE_ELEMENT inside sessions, through the
// manager program, on a 20,000-element drawing of mixed kinds with 50 line
// attributes. Goal: the turn at most 2 times the plain copy. Figures are
// medians over the rounds, the two sides alternating. The last line is for
// scripts:
//   ldiv_turn_vs_copy <median> target 2
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/ldiv/divide_job.h"

namespace {

// Each element takes its line attribute as lines[i % kAttributes], so all 50 attributes are in
// use; the four kinds cycle with i % 4, giving 5,000 elements of each kind.
constexpr int kElements = 20000;
constexpr int kAttributes = 50;
// Rounds alternate which side runs first: rounds 0, 2 and 4 turn first, rounds 1 and 3 copy first.
constexpr int kRounds = 5;
constexpr double kTarget = 2.0;

// The frame is 300 wide and 1200 high, so the sheet is portrait; main gives the sheet record the
// same sizes.
bool makeDrawing(const std::string& path) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 300, 1200);
  std::vector<int16_t> lines;
  // Attribute i gets first pitch 1 + i, so no two attributes hold the same pitches; the second
  // argument cycles 1 to 8.
  for (int i = 0; i < kAttributes; ++i) {
    double pitches[3] = {1.0 + i, 2.0, 3.0};
    lines.push_back(DrawDb_RegisterAttr(&d, kAttrLine, static_cast<int16_t>(1 + i % 8), 2,
                                        reinterpret_cast<uint8_t*>(pitches)));
  }
  // A fixed seed builds the same drawing on every run, so figures from different runs compare.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(0, 300), y(0, 1200), r(1, 20);
  for (int i = 0; i < kElements; ++i) {
    const int16_t line = lines[i % kAttributes];
    const double x1 = x(random), y1 = y(random);
    // For example, i = 7 gives 7 % 4 = 3, so the default branch makes a kind 6 record with
    // attribute lines[7].
    switch (i % 4) {
      case 0:
        DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(x1).F64(y1).F64(x(random)).F64(y(random)).Bytes());
        break;
      case 1:
        DrawDb_Append(&d, DrawDbRecordBuilder(4, 1, 1, line).F64(x1).F64(y1).F64(r(random)).Bytes());
        break;
      case 2:
        DrawDb_Append(&d, DrawDbRecordBuilder(3, 1, 1, line)
                              .F64(x1).F64(y1).F64(x1 + 5).F64(y1 + 8).F64(x1 + 10).F64(y1)
                              .Bytes());
        break;
      default: {
        DrawDbRecordBuilder poly(6, 1, 1, line);
        poly.I16(0);
        // Six points follow a leading 16-bit 0; x steps by 1 and y alternates between y1 and y1 +
        // 3.
        for (int v = 0; v < 6; ++v) poly.F64(x1 + v).F64(y1 + (v % 2) * 3);
        DrawDb_Append(&d, poly.Bytes());
        break;
      }
    }
  }
  return Bench_SaveDrawing("ldiv_turn", path, d);
}

// Every element copied whole, no mapping and no attributes.
bool plainCopy(const char* from, const char* to) {
  // Removes the previous round's copy, so every round's target starts the same.
  DeleteFile(to);
  DBCB source{}, target{};
  if (DB_OPEN(&source, from) || DB_OPEN(&target, to)) return false;
  // Each step runs only if the ones before it succeeded; a false ok skips the loop, but the
  // sessions are still ended and both files closed below.
  bool ok = DB_SESSION_BEGIN(&source) == 0 && DB_SESSION_BEGIN(&target) == 0 && DB_APPEND(&target) == 0 &&
            DB_REWIND(&source) == 0;
  std::vector<uint8_t> buffer(65546);
  while (ok) {
    int32_t element = 0;
    // A nonzero DB_EOF ends the loop; this is the only normal way out of it.
    if (DB_EOF(&source, &element)) break;
    const int length = DB_DATALEN(&source);
    // Records shorter than 2 bytes are not copied, but the source still advances past them.
    if (length >= 2) {
      ok = DB_READ_ELEMENT(&source, buffer.data(), length) == 0 &&
           DB_WRITE_ELEMENT(&target, buffer.data(), length) == 0 && DB_NEXT(&target) == 0;
    }
    ok = ok && DB_NEXT(&source) == 0;
  }
  DB_SESSION_END(&target);
  DB_SESSION_END(&source);
  DB_CLOSE(&target);
  DB_CLOSE(&source);
  return ok;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-ldiv-turn-bench");
  // The drawing is written into the scratch root, and both sides reach it as C:\TALL.DRW.
  if (!makeDrawing(root.dir() + "/TALL.DRW")) return 1;
  VekSheetRecord record{};
  std::strcpy(record.drawing_path, "C:\\TALL.DRW");
  record.drawing_width = record.print.extent_x = 300;
  record.drawing_height = record.print.extent_y = 1200;
  record.print.machine_id = 102;
  std::vector<double> turns, copies, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double turn_time = 0, copy_time = 0;
    for (int side = 0; side < 2; ++side) {
      const bool turn_first = round % 2 == 0;
      const double start = Bench_Now();
      if ((side == 0) == turn_first) {
        // The turn works on a copy of the record, so every round starts from the same record; the
        // undo runs after the time is taken.
        VekSheetRecord work = record;
        DivTurn turn;
        // Any result other than 1 counts as failure, and the manager is stopped before the program
        // exits.
        if (DivideSheet_TurnSheet(&work, &turn) != 1) {
          std::fprintf(stderr, "ldiv_turn: the turn failed\n");
          tftest::StopManager();
          return 1;
        }
        turn_time = Bench_Now() - start;
        DivideSheet_UndoTurn(&work, &turn);
      } else {
        if (!plainCopy("C:\\TALL.DRW", "C:\\COPY.DRW")) {
          std::fprintf(stderr, "ldiv_turn: the plain copy failed\n");
          tftest::StopManager();
          return 1;
        }
        copy_time = Bench_Now() - start;
      }
    }
    turns.push_back(turn_time);
    copies.push_back(copy_time);
    // The ratio is taken per round and its median printed, not the ratio of the two medians; for
    // example, a turn of 0.6 s against a copy of 0.4 s gives 1.5.
    ratios.push_back(turn_time / copy_time);
  }
  tftest::StopManager();
  std::printf("turn of %d elements: %.3f s, plain copy: %.3f s (medians of %d rounds)\n", kElements, Bench_Median(turns),
              Bench_Median(copies), kRounds);
  std::printf("ldiv_turn_vs_copy %.2f target %.0f\n", Bench_Median(ratios), kTarget);
  return 0;
}
