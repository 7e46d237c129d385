// The width table of a drawing, the width list and the coverage by width.
#include <gtest/gtest.h>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/text.h"
#include "tools/pen/tests/pen_test_util.h"
#include "tools/penwd/penwd_widths.h"

namespace {

using pentest::U8;

std::vector<std::string> Lines(const VekPenList& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(Kernel_Cp932ToUtf8(e.text).value_or("?") + " | " + std::to_string(e.data));
  return out;
}

// Pens with width numbers 1, 2 and 12: entries 1 to 9 are listed (1 and 2
// used), 12 is not, since 10 and 11 are not defined.
TEST(PenWdWidths, ListStopsAtTheFirstUndefinedEntry) {
  pentest::TempDir dir;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  const struct {
    int16_t pen;
    double width;
    int32_t number;
  } pens[] = {{1, 0.13, 1}, {2, 0.2, 2}, {3, 3.0, 12}, {4, 1.0, 60}};
  for (const auto& p : pens) {
    DrawDb_SetPen(&d, false, p.pen, 0, 0, 0, p.width, 0, p.number);
    const int16_t attr = DrawDb_RegisterAttr(&d, kAttrLine, p.pen, 0, nullptr);
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, attr).Zeros(32).Bytes());
  }
  const std::string path = dir.path("W.DRW");
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;

  VekPenWdWidths t;
  ASSERT_EQ(VekPenWd_ScanWidths(path.c_str(), &t), 0);
  EXPECT_EQ(t.max_defined, 12);  // 60 is ignored
  VekPrnBlockPens groups{};
  groups.layer_pen_count = 3;
  groups.layer_pens[0] = VekLayerPenEntry{0, 11, 1};  // undefined, within the defined range
  groups.layer_pens[1] = VekLayerPenEntry{0, 20, 1};  // past the highest defined
  groups.layer_pens[2] = VekLayerPenEntry{0, 12, 1};  // defined, but past the gap
  const std::vector<std::string> lines = Lines(VekPenWd_WidthEntries(&t, groups));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], U8(u8"   0 (全てのデータ) | 0"));
  EXPECT_EQ(lines[1], "   1 (0.13)  | 1");
  EXPECT_EQ(lines[2], "   2 (0.20)  | 2");
  EXPECT_EQ(lines[3], U8(u8"   3 (0.25) [未使用] | 3"));
  EXPECT_EQ(lines[9], U8(u8"   9 (2.00) [未使用] | 9"));
  EXPECT_EQ(lines[10], U8(u8"  11 (    ) [未使用] | 11"));

  // Without a drawing: entry 0 alone; a drawing that cannot be opened keeps the preset.
  EXPECT_EQ(VekPenWd_WidthEntries(nullptr, groups).size(), 1u);
  EXPECT_EQ(VekPenWd_ScanWidths(dir.path("NONE.DRW").c_str(), &t), 2);
  EXPECT_EQ(t.max_defined, 9);
}

TEST(PenWdWidths, RowsCoverTheirWidthNumber) {
  const struct {
    VekLayerPenEntry row;
    bool covers3;
  } cases[] = {
      {{0, 3, 5}, true}, {{0, 3, 0}, true}, {{0, 0, 0}, false}, {{0, 0, 2}, true}, {{0, 4, 5}, false}, {{0, 3, -1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.pen * 100 + c.row.vek_pen);
    EXPECT_EQ(VekPenWd_Covers(&c.row, 1, 3), c.covers3);
  }
  const VekPenRow set{true, 0, 3, 12};
  EXPECT_EQ(Kernel_Cp932ToUtf8(VekPenWd_RowEntry(4, set, 11).text).value_or("?"), U8(u8" 4 --- ( 3)-(12) *再設定*"));
  EXPECT_EQ(VekPenWd_RowEntry(4, VekPenRow{}, 11).text, " 4");
}

}  // namespace
