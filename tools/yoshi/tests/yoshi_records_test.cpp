// The paper settings' rules on records: scale kinds, applying a placement,
// the double-sided shift and the machine rules of the paper dialog.
#include "tools/yoshi/yoshi_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "drawlib/tests/device_fixture.h"
#include "toolframe/geometry/mtx.h"
#include "tools/machines/machine_ids.h"

namespace {

// Builds a record with a fixed placement at (x, y), unit scales and output code 1. The memset
// clears every other field to zero first, so the tests see no leftover values in the fields they
// never set.
VekSheetRecord Fixed(double x, double y) {
  VekSheetRecord r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.print.placement_state = kYoshiFixed;
  r.print.x_offset = x;
  r.print.y_offset = y;
  r.print.x_scale = r.print.y_scale = 1.0;
  r.print.output_code = 1;
  return r;
}

TEST(YoshiRecords, ScaleKindsFromEnlargingAndShrinking) {
  struct Case {
    uint8_t enlarge, shrink;
    int kind;
  };
  // Each row is (enlarge, shrink, expected kind). Only (1, 2) gives kind 2 and (1, 1) gives kind
  // 3. The other rows expect kind 1, including (0, 0) and an enlarge of 3.
  const Case cases[] = {{2, 2, 1}, {1, 2, 2}, {1, 1, 3}, {2, 1, 1}, {0, 0, 1}, {3, 2, 1}};
  for (const Case& c : cases) {
    VekSheetRecord r = Fixed(0, 0);
    r.print.enlarge = c.enlarge;
    r.print.shrink = c.shrink;
    EXPECT_EQ(VekYoshi_ScaleKind(&r), c.kind) << int(c.enlarge) << "," << int(c.shrink);
  }
  // Checks only that each kind from 1 to 3 reads back after it is set. It does not check which
  // enlarge and shrink bytes SetScaleKind writes.
  for (int kind = 1; kind <= 3; ++kind) {
    VekSheetRecord r = Fixed(0, 0);
    VekYoshi_SetScaleKind(&r, kind);
    EXPECT_EQ(VekYoshi_ScaleKind(&r), kind);
  }
}

TEST(YoshiRecords, ApplyingAFixedPlacementZeroesTheMarginsAndCommits) {
  VekSheetRecord r = Fixed(10, 20);
  r.print.angle = M_PI / 2;
  r.print.x_scale = r.print.y_scale = 0.5;
  r.print.margin_x = r.print.margin_y = 12;
  r.print.binding_margin_mm = 7;
  // The mark starts at a nonzero value so that the Apply call is seen to clear it.
  YoshiRec_SetByte(&r, kYoshiPlacedMark, 3);
  // With true, the apply is expected to zero both margins and the binding margin, set
  // placement_value to 1 and clear the mark. It also rebuilds the current and committed transforms
  // from the offset, angle and scales.
  VekYoshiPaper_Apply(&r, true);
  EXPECT_EQ(double(r.print.margin_x), 0);
  EXPECT_EQ(double(r.print.margin_y), 0);
  EXPECT_EQ(int(r.print.binding_margin_mm), 0);
  EXPECT_EQ(int(r.print.placement_value), 1);
  EXPECT_EQ(YoshiRec_Byte(&r, kYoshiPlacedMark), 0);
  Mtx expected, got, committed;
  Mtx_Compose(&expected, 10, 20, M_PI / 2, 0.5, 0.5);
  VekPrn_GetTransform(&r.print, got.m);
  VekPrn_GetCommittedTransform(&r.print, committed.m);
  // memcmp demands byte-for-byte equality with Mtx_Compose on the same inputs, not closeness
  // within a tolerance.
  EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
  EXPECT_EQ(std::memcmp(&committed, &expected, sizeof got), 0);
  EXPECT_EQ(double(r.print.committed_x_offset), 10);
}

TEST(YoshiRecords, DoubleSidedShiftAlternatesAndStopsAtZero) {
  struct Case {
    int side;
    double x[3], y[3];
  };
  // Origins (4, 30), (4, 5), (50, 30) and a width of 10.
  const Case cases[] = {{1, {14, 0, 60}, {30, 5, 30}}, {2, {4, 4, 50}, {20, 15, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    // With a width of 10, side 1 moves x: the first and third sheets go +10 (4 to 14, 50 to 60),
    // and the second goes 4 - 10 = -6, which is expected as 0. Side 2 moves y instead: the first
    // and third sheets go -10 (30 to 20), and the second goes +10 (5 to 15).
    std::vector<VekSheetRecord> records = {Fixed(4, 30), Fixed(4, 5), Fixed(50, 30)};
    VekYoshi_ApplyDuplex(records.data(), 3, 1, c.side, 10);
    for (int i = 0; i < 3; ++i) {
      const VekPrintCondition& p = records[size_t(i)].print;
      EXPECT_EQ(double(p.x_offset), c.x[i]) << i;
      EXPECT_EQ(double(p.y_offset), c.y[i]) << i;
      // Every record takes the binding whatever its shift: double-sided on, the chosen side, and
      // the width as the binding margin.
      EXPECT_EQ(p.double_sided, 1);
      EXPECT_EQ(p.binding_side, c.side);
      EXPECT_EQ(int(p.binding_margin_mm), 10);
      Mtx expected, got;
      Mtx_Compose(&expected, c.x[i], c.y[i], 0, 1, 1);
      // The transform must be rebuilt from the shifted offsets, not left at the old origin.
      VekPrn_GetTransform(&p, got.m);
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << i;
    }
  }
  // Page-oriented sheets only take the binding.
  std::vector<VekSheetRecord> pages = {Fixed(4, 4)};
  // The third argument is 2 here instead of 1. The offset stays at 4, but the record still turns
  // double-sided.
  VekYoshi_ApplyDuplex(pages.data(), 1, 2, 1, 10);
  EXPECT_EQ(double(pages[0].print.x_offset), 4);
  EXPECT_EQ(pages[0].print.double_sided, 1);
}

TEST(YoshiRecords, MachineRulesOfThePaperDialog) {
  struct Back {
    int mid, form;
    bool allowed;
  };
  // Each row is (machine id, form, allowed). Model 8655 is allowed with form 1 but not with form
  // 2, so the form matters as well as the model.
  const Back backs[] = {{8551, 0, true},  {8552, 0, true},  {8651, 2, true},  {8654, 0, true},
                        {8655, 1, true},  {8655, 2, false}, {101, 0, false},  {8550, 0, false}};
  for (const Back& b : backs) EXPECT_EQ(VekYoshi_BackSideAllowed(b.mid, b.form), b.allowed) << b.mid << "/" << b.form;
  for (int model : {8021, 8025, 8026, 11001}) EXPECT_TRUE(VekYoshi_ShowsOriginBox(model)) << model;
  for (int model : {0, 8551, 8022, 11002}) EXPECT_FALSE(VekYoshi_ShowsOriginBox(model)) << model;
}

class YoshiAspect : public DeviceRootTest {};

TEST_F(YoshiAspect, Model8551AsksWhenTheScalesDiffer) {
  // The table file is written into the sheets directory under the fixture's root, so that
  // directory must exist first.
  std::filesystem::create_directories(root_.dir() + "/sheets");
  const VekDmyPenEntry entries[] = {{8651, 8551}, {8552, 8552}};
  // The table pairs 8651 with 8551 and 8552 with itself. The write must report 1 before the cases
  // run.
  ASSERT_EQ(VekPrn_DmyPenWrite((root_.dir() + "/sheets/DMY_PEN.BIN").c_str(), entries, 2), 1);
  struct Case {
    int mid;
    double scale_y;
    bool asks;
  };
  // For 8651, a y-scale gap of 0.00002 between the two sheets asks and 0.000005 does not, so the
  // threshold lies between them. For 8552, even a gap of 0.5 does not ask.
  const Case cases[] = {{8651, 1.00002, true}, {8651, 1.000005, false}, {8552, 1.5, false}};
  for (const Case& c : cases) {
    std::vector<VekSheetRecord> records = {Fixed(0, 0), Fixed(0, 0)};
    for (VekSheetRecord& r : records) r.print.machine_id = c.mid;
    records[1].print.y_scale = c.scale_y;  // the second sheet differs
    EXPECT_EQ(VekYoshi_AsksAspect(records.data(), 2), c.asks) << c.mid << " " << c.scale_y;
  }
}

}  // namespace
