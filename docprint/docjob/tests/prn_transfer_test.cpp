// Taking a built-in print condition over for another machine: same class,
// a pen plotter's condition, pens kept, renumbered and merged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "docprint/docjob/prn_transfer.h"
#include "drawlib/device_def_writer.h"
#include "maker/devinfo/devinfo_writer.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "toolframe/tests/scratch_root.h"

namespace {

constexpr int kRasterA = 601;   // series 8021
constexpr int kRasterB = 602;   // series 8551: ISO pens 0.25 and 0.65 mm only
constexpr int kPlotter = 603;   // pen plotter
constexpr int kRasterA2 = 604;  // series 8021 again

VekMachiMachine Machine(int mid, bool all_iso) {
  VekMachiMachine m;
  m.mid = mid;
  std::memset(&m.def, 0, sizeof m.def);
  VekDevDef_SetSheetKind(&m.def, 1);
  VekDevDef_SetHolder(&m.def, 1);
  VekDevDef_AllowThick(&m.def, 1, 1);
  VekDevDef_SetHolder(&m.def, 20);
  for (int c = 1; c <= 15; ++c) {
    VekDevDef_AllowColor(&m.def, 1, c);
    VekDevDef_AllowColor(&m.def, 20, c);
  }
  for (int code = 1; code <= 18; ++code)
    if (all_iso || code == 3 || code == 6) VekDevDef_AllowThick(&m.def, 20, code);
  m.def.prm.dot_pitch_mm = 0.1f;
  return m;
}

VekPenAttrRow Row(int kind, int thickness, int colour) {
  VekPenAttrRow r;
  std::memset(&r, 0, sizeof r);
  r.holder_kind = static_cast<int16_t>(kind);
  r.thickness = static_cast<int16_t>(thickness);
  r.colour = colour;
  r.holder_pen = 1;
  return r;
}

class PrnTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string vek = root_.dir() + "/vek";
    std::filesystem::create_directories(vek);
    const DevInfRow rows[] = {{kRasterA, 8021, 0, 2, 1, 0, "", 0, 2, ""},
                              {kRasterB, 8551, 0, 2, 1, 0, "", 0, 2, ""},
                              {kPlotter, 8100, 0, 1, 0, 0, "", 0, 1, ""},
                              {kRasterA2, 8021, 0, 2, 1, 0, "", 0, 2, ""}};
    ASSERT_EQ(DevInf_WriteTable((vek + "/DEVINFO.INI").c_str(), rows, 4), 1);
    const VekMachiMachine machines[] = {Machine(kRasterA, true), Machine(kRasterB, false), Machine(kPlotter, true),
                                        Machine(kRasterA2, true)};
    ASSERT_EQ(VekMachi_WriteFiles(vek.c_str(), machines, 4), 1);
  }

  // A drawing condition of `mid` whose pen table references pens 1..used.
  static VekPrintCondition Condition(int mid, int used) {
    VekPrintCondition c;
    std::memset(&c, 0, sizeof c);
    VekPrn_SheetDefaults(1, &c);
    c.machine_id = mid;
    c.block.body.pens.pen_table_count = static_cast<uint8_t>(used);
    for (int i = 0; i < used; ++i) {
      c.block.body.pens.pen_table[i].pen = static_cast<int16_t>(i + 1);
      c.block.body.pens.pen_table[i].vek_pen = static_cast<int16_t>(i + 1);
    }
    return c;
  }
  static int RefAt(const VekPrintCondition& c, int i) { return c.block.body.pens.pen_table[i].vek_pen; }

  tftest::ScratchRoot root_{"vek-transfer-test"};
};

TEST_F(PrnTransfer, TheSameDeviceClassChangesOnlyTheMachineId) {
  VekPrintCondition c = Condition(kRasterA, 3);
  c.block.body.pens.rows[0] = Row(20, 4, 3);
  VekPrintCondition before = c;
  EXPECT_EQ(PrnCond_TransferToMachine(kRasterA2, &c), 1);
  EXPECT_EQ(+c.machine_id, kRasterA2);
  before.machine_id = kRasterA2;
  EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
}

TEST_F(PrnTransfer, APenPlottersConditionStaysUntouched) {
  VekPrintCondition c = Condition(kPlotter, 3);
  const VekPrintCondition before = c;
  EXPECT_EQ(PrnCond_TransferToMachine(kRasterB, &c), 1);
  EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
}

TEST_F(PrnTransfer, IsoPensTakeTheNearestWidthTheTargetHas) {
  VekDeviceDef source, target;
  device_machine_read(kRasterA, &source);
  device_machine_read(kRasterB, &target);
  VekPrnPenBlock defaults;
  std::memset(&defaults, 0, sizeof defaults);
  struct {
    int code, expected;
  } cases[] = {{4, 3} /* 0.35 -> 0.25 */, {5, 6} /* 0.5 -> 0.65 */, {3, 3} /* supported: kept */};
  for (const auto& k : cases) {
    VekPenAttrRow row = Row(20, k.code, 2);
    PrnCond_ConvertPen(source, target, defaults, &row);
    EXPECT_EQ(+row.thickness, k.expected) << "code " << k.code;
    EXPECT_EQ(+row.holder_kind, 20);
  }
}

// ISO 3.0 mm on a target of 0.25, 0.65, 1.0 and 5.0 mm: 1.0 and 5.0 are
// exactly as near; the first of them in code order (1.0) is taken.
TEST_F(PrnTransfer, OfEquallyNearWidthsTheFirstIsTaken) {
  VekDeviceDef source, target;
  device_machine_read(kRasterA, &source);
  device_machine_read(kRasterB, &target);
  VekDevDef_AllowThick(&target, 20, 10);  // 1.0
  VekDevDef_AllowThick(&target, 20, 14);  // 5.0
  VekPrnPenBlock defaults;
  std::memset(&defaults, 0, sizeof defaults);
  VekPenAttrRow row = Row(20, 13, 2);  // 3.0
  PrnCond_ConvertPen(source, target, defaults, &row);
  EXPECT_EQ(+row.thickness, 10);
}

TEST_F(PrnTransfer, FewDistinctRowsKeepTheirNumbers) {
  // Twelve used pens with three distinct rows on a ten-pen scheme: no
  // sorting, the three rows become pens 1, 2 and 3.
  VekPrintCondition c = Condition(kRasterA, 12);
  for (int i = 0; i < 10; ++i) c.block.body.pens.rows[i] = Row(1, 1, i < 4 ? 1 : (i < 7 ? 2 : 3));
  testing::internal::CaptureStdout();
  PrnCond_TransferToMachine(kRasterB, &c);
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_NE(line.find(" 使用ﾍﾟﾝ[12] 作成ﾍﾟﾝ[10] Maxﾍﾟﾝ[10]\n"), std::string::npos) << line;
  EXPECT_EQ(+c.machine_id, kRasterB);
  EXPECT_EQ(+c.block.second_machine_id, 8551);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(+c.block.body.pens.rows[n - 1].colour, n) << "pen " << n;
  const int expected_refs[12] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RefAt(c, i), expected_refs[i]) << "entry " << i;
  EXPECT_EQ(RefAt(c, 10), RefAt(c, 11));  // pens 11 and 12 do not exist: one (unset) row
  EXPECT_EQ(c.pen_use_bits[0] | (c.pen_use_bits[1] << 8), 0x7FE);  // pens 1..10 in use
}

TEST_F(PrnTransfer, MergedPensKeepEveryReferenceOnItsOwnGroupsRow) {
  // Eleven distinct rows (pens 11 and 12 do not exist and share one) onto
  // ten pens: groups 5 and 6 fall on pen 5, which takes the smaller colour
  // code of the two; every other reference keeps its own row. The rows run
  // from colour 10 down, so a sort that moved rows under fixed references
  // would send pen 1's layers to colour 1.
  VekPrintCondition c = Condition(kRasterA, 12);
  for (int i = 0; i < 10; ++i) c.block.body.pens.rows[i] = Row(1, 1, 10 - i);
  testing::internal::CaptureStdout();
  PrnCond_TransferToMachine(kRasterB, &c);
  testing::internal::GetCapturedStdout();
  const int new_pen[12] = {1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(RefAt(c, i), new_pen[i]) << "entry " << i;
  const int colour_of_pen[9] = {10, 9, 8, 7, 5, 4, 3, 2, 1};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(+c.block.body.pens.rows[n - 1].colour, colour_of_pen[n - 1]) << "pen " << n;
}

TEST_F(PrnTransfer, RowsDifferingInLetterCaseStayApart) {
  // Rows are binary: 0x41 and 0x61 are different bytes, not one letter.
  VekPrintCondition c = Condition(kRasterA, 11);
  for (int i = 0; i < 10; ++i) c.block.body.pens.rows[i] = Row(1, 1, 3);
  c.block.body.pens.rows[0].reserved_28[0] = 0x41;
  c.block.body.pens.rows[1].reserved_28[0] = 0x61;
  testing::internal::CaptureStdout();
  PrnCond_TransferToMachine(kRasterB, &c);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(RefAt(c, 0), 1);
  EXPECT_EQ(RefAt(c, 1), 2);
  EXPECT_EQ(+c.block.body.pens.rows[0].reserved_28[0], 0x41);
  EXPECT_EQ(+c.block.body.pens.rows[1].reserved_28[0], 0x61);
}

}  // namespace
