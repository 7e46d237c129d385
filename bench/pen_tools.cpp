// The pen tools' element loops through the manager program on a generated
// 100,000-element drawing, over one held connection each:
//  - vekpen's not-set list (407 pages with their layer-and-pen packets,
//    the coverage rule and the pair list) against the bare 407 round trips;
//  - vekpenau's colouring by colour number (rewind, read, end test, the
//    attribute's pen and next per element, the colour table set) against
//    the bare rewind, read, end test and next per element.
// Goal: each at most 1.5 times its baseline. Figures are medians over the
// pairs measured, the two sides alternating (the short not-set pair seven
// times a round, the colouring pair once). The last lines are for scripts:
//   pen_tools_notset_vs_pages <median> target 1.5
//   pen_tools_colour_vs_walk <median> target 1.5
#include <time.h>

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
#include "toolframe/dbcal.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/pen/pen_cover.h"
#include "tools/pen/pen_elements.h"
#include "tools/pen/pen_main_state.h"
#include "tools/penau/penau_colour.h"

namespace {

constexpr int kElements = 100000;
constexpr int kRounds = 3;
constexpr int kNotSetPairs = 7;
constexpr double kTarget = 1.5;

bool makeDrawing(const std::string& path) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 1000, 1000);
  int16_t attr[9] = {};
  for (int16_t pen = 1; pen <= 8; ++pen) attr[pen] = DrawDb_RegisterAttr(&d, kAttrLine, pen, 0, nullptr);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> xy(0, 1000);
  for (int i = 0; i < kElements; ++i)
    DrawDb_Append(&d, DrawDbRecordBuilder(2, static_cast<int16_t>(1 + i % 5), 1, attr[1 + i % 8])
                          .F64(xy(random)).F64(xy(random)).F64(xy(random)).F64(xy(random))
                          .Bytes());
  return Bench_SaveDrawing("pen_tools", path, d);
}

// Rows that cover layers 1 and 2 only: the rest are listed.
VekPrnBlockPens Rows() {
  VekPrnBlockPens rows{};
  rows.layer_pen_count = 2;
  rows.layer_pens[0] = VekLayerPenEntry{1, 0, 1};
  rows.layer_pens[1] = VekLayerPenEntry{2, 0, 2};
  return rows;
}

struct NotSetRun {
  const VekPrnBlockPens* rows;
  VekPenNotSet list;
};

void notSetPair(int32_t, int16_t layer, int16_t pen, void* context) {
  auto* run = static_cast<NotSetRun*>(context);
  if (!VekPen_Covers(run->rows->layer_pens, run->rows->layer_pen_count, layer, pen)) run->list.Add(layer, pen);
}

// The tool's walk: 0 elements seen means it failed.
size_t notSetList(VekPenEdit& edit) {
  const VekPrnBlockPens rows = Rows();
  NotSetRun run{&rows, {}};
  if (!VekPenMain_WalkElements(edit, notSetPair, &run)) return 0;
  return run.list.size();
}

// The bare pages: 407 sent, 400 and 740 bytes read, nothing else.
int barePages(DBCB* dbcb) {
  if (DB_SESSION_BEGIN(dbcb) != 0) return -1;
  int32_t last = 0;
  int elements = 0;
  for (;;) {
    DbcalRequest b{};
    b.code = 407;
    b.dbcb = *dbcb;
    std::memcpy(reinterpret_cast<uint8_t*>(&b) + 332, &last, 4);
    uint8_t packet[400];
    if (Client_Send(dbcb, &b, kDbcalRequestSize) || Client_Receive(dbcb, packet, sizeof packet) ||
        Client_Receive(dbcb, &b, kDbcalRequestSize))
      break;
    int16_t count = 0;
    std::memcpy(&count, reinterpret_cast<uint8_t*>(&b) + 340, 2);
    if (count <= 0) break;
    std::memcpy(&last, reinterpret_cast<uint8_t*>(&b) + 342 + 4 * (count - 1), 4);
    elements += count;
    if (count < 99) break;
  }
  DB_SESSION_END(dbcb);
  return elements;
}

int bareWalk(DBCB* dbcb) {
  if (DB_SESSION_BEGIN(dbcb) != 0) return -1;
  int elements = 0;
  DB_REWIND(dbcb);
  for (;;) {
    int16_t head[5];
    DB_READ_DATA(dbcb, head, sizeof head);
    int32_t element = 0;
    if (DB_EOF(dbcb, &element)) break;
    ++elements;
    if (DB_NEXT(dbcb) != 0) break;
  }
  DB_SESSION_END(dbcb);
  return elements;
}

}  // namespace

int main() {
  tftest::ScratchRoot root("vek-pen-tools-bench");
  if (!makeDrawing(root.dir() + "/PENS.DRW")) return 1;
  VekPenEdit edit;
  if (DB_OPEN(&edit.dbcb, "C:\\PENS.DRW") != 0) {
    std::fprintf(stderr, "pen_tools: the manager does not open the drawing\n");
    tftest::StopManager();
    return 1;
  }
  edit.monitor_open = true;
  VekPenAuColours colours;
  colours.fill(-1);
  for (int pen = 1; pen <= 8; ++pen) colours[pen] = pen * 0x102030;
  std::vector<double> notset_ratios, colour_ratios, notset_times, page_times, colour_times, walk_times;
  bool ok = true;
  // One pair: the tool's side and its baseline, in the order asked, their
  // times and ratio kept.
  auto measure = [&ok](bool tool_first, auto tool, auto bare, std::vector<double>& tool_times,
                       std::vector<double>& bare_times, std::vector<double>& ratios) {
    double t[2] = {};
    for (int side = 0; side < 2; ++side) {
      const bool tool_side = (side == 0) == tool_first;
      const double start = Bench_Now();
      ok = ok && (tool_side ? tool() : bare());
      t[tool_side ? 0 : 1] = Bench_Now() - start;
    }
    tool_times.push_back(t[0]), bare_times.push_back(t[1]);
    ratios.push_back(t[0] / t[1]);
  };
  for (int round = 0; round < kRounds && ok; ++round) {
    // The not-set list and its bare pages take a few hundredths of a second
    // each: one descheduling on a busy machine moves a pair's ratio by
    // half, so each round measures several pairs, the order alternating.
    for (int pair = 0; pair < kNotSetPairs && ok; ++pair)
      measure((round * kNotSetPairs + pair) % 2 == 0, [&] { return notSetList(edit) > 0; },
              [&] { return barePages(&edit.dbcb) == kElements; }, notset_times, page_times, notset_ratios);
    measure(round % 2 == 0, [&] { return VekPenAu_ColourElements(&edit.dbcb, 1, colours) >= 0; },
            [&] { return bareWalk(&edit.dbcb) == kElements; }, colour_times, walk_times, colour_ratios);
  }
  DB_CLOSE(&edit.dbcb);
  tftest::StopManager();
  if (!ok) {
    std::fprintf(stderr, "pen_tools: a walk failed\n");
    return 1;
  }
  std::printf("%d elements: not-set list %.3f s, bare 407 pages %.3f s; colouring %.3f s, bare walk %.3f s\n",
              kElements, Bench_Median(notset_times), Bench_Median(page_times), Bench_Median(colour_times),
              Bench_Median(walk_times));
  std::printf("pen_tools_notset_vs_pages %.2f target %.1f\n", Bench_Median(notset_ratios), kTarget);
  std::printf("pen_tools_colour_vs_walk %.2f target %.1f\n", Bench_Median(colour_ratios), kTarget);
  return 0;
}
