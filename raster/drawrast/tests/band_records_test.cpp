// The writer on a band of the target: which records of an element go out.
// The rasteriser draws most records on their own, so one that misses the
// band is left out; an outline's edges fill together and a dotted line's
// dots run on from the last line, so those stay whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "raster/drawrast/prim_writer.h"

namespace {

// 1 mm is 10 pixels; the band is 100 x 50 pixels from the origin.
std::vector<std::string> Element(const std::function<void(DrawRastWriter*)>& draw, uint16_t bits = 24) {
  DrawRastWriter w;
  w.ppm = 10000;
  uint8_t head[54] = {};
  const int32_t width = 100, height = 50;
  std::memcpy(head + 18, &width, 4);
  std::memcpy(head + 22, &height, 4);
  std::memcpy(head + 28, &bits, 2);
  DrawRast_SetBand(&w, head);
  std::FILE* f = std::tmpfile();
  w.file = f;
  DrawRast_Hold(&w);
  DrawRast_PenLine(&w, 0, 0, 0, 1);
  draw(&w);
  DrawRast_Release(&w);
  std::fflush(f);
  std::rewind(f);
  std::vector<std::string> records;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    std::string r = line;
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    records.push_back(r);
  }
  std::fclose(f);
  return records;
}

TEST(DrawRastBand, RecordsThatMissTheBandAreLeftOutUnlessTheyDrawTogether) {
  RenderAttr dotted;
  dotted.kind = kRenderAttrLine;
  dotted.line_kind = 1;
  dotted.line_values[0] = dotted.line_values[1] = 0.7;
  struct Case {
    const char* what;
    std::function<void(DrawRastWriter*)> draw;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"solid lines: the one above the band is left out",
       [](DrawRastWriter* w) {
         DrawRast_SolidRecord(w);
         DraftRast_EmitLine(w, {1, 1}, {1, 4});
         DraftRast_EmitLine(w, {1, 8}, {1, 9});
       },
       {"0 0 0 0 1", "-2 0 0 0 0", "2 1000 1000 1000 4000"}},
      {"a dotted line's pieces all go out: the dots run on",
       [&](DrawRastWriter* w) {
         DraftRast_LineTypeRecord(w, &dotted);
         DraftRast_EmitLine(w, {1, 9}, {1, 6});
         DraftRast_EmitLine(w, {1, 6}, {1, 3});
       },
       {"0 0 0 0 1", "-2 1 700 700 0", "2 1000 9000 1000 6000", "2 1000 6000 1000 3000"}},
      {"an outline's edges all go out: they fill together",
       [](DrawRastWriter* w) {
         DraftRast_EmitFillStart(w, {0, 0}, 0);
         DraftRast_EmitLine(w, {1, 4}, {1, 9});
         DraftRast_EmitLine(w, {1, 9}, {2, 9});
         DraftRast_EmitLine(w, {2, 9}, {1, 4});
         DrawRast_EmitFillEnd(w);
       },
       {"0 0 0 0 1", "16 0 0 0 ST", "2 1000 4000 1000 9000", "2 1000 9000 2000 9000", "2 2000 9000 1000 4000",
        "16 0 0 0 ED"}},
      {"an element wholly above the band: nothing",
       [](DrawRastWriter* w) {
         DrawRast_SolidRecord(w);
         DraftRast_EmitCircle(w, {5, 8}, 2);
       },
       {}},
      {"a wide pen reaches the band from above it",
       [](DrawRastWriter* w) {
         DrawRast_PenLine(w, 0, 0, 0, 9);
         DraftRast_EmitLine(w, {1, 5.3}, {8, 5.3});
       },
       {"0 0 0 0 1", "0 0 0 0 9", "2 1000 5300 8000 5300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Element(c.draw), c.want);
  }
}

// A palette target takes the colours of the pens written before it is
// drawn: an element left out still writes its pens there.
TEST(DrawRastBand, OnAPaletteTargetAnElementLeftOutKeepsItsPens) {
  const auto far_circle = [](DrawRastWriter* w) {
    DrawRast_PenLine(w, 200, 10, 20, 3);
    DrawRast_SolidRecord(w);
    DraftRast_EmitCircle(w, {5, 8}, 2);
  };
  EXPECT_EQ(Element(far_circle, 8), (std::vector<std::string>{"0 0 0 0 1", "0 200 10 20 3"}));
  EXPECT_EQ(Element(far_circle, 24), std::vector<std::string>{});
}

}  // namespace
