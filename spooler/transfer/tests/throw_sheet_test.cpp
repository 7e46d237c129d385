// The drawing sheet vekthrow and vekmetra send: what a device main program
// and the printer output stage read from it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "drawlib/device_def_writer.h"
#include "maker/drawdb/records.h"
#include "spooler/transfer/throw_sheet.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Machine 802 is a plotter with 4 pens; the sample drawings are in C:\data.
class ThrowSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"/sheets", "/vek", "/data"}) std::filesystem::create_directories(root_.dir() + dir);
    VekMachiMachine machine;
    std::memset(&machine, 0, sizeof machine);
    machine.mid = 802;
    machine.def.pen.pen_count = 4;
    ASSERT_EQ(VekMachi_WriteFiles("C:\\vek", &machine, 1), 1);
    std::string error;
    ASSERT_TRUE(DrawDb_WriteSamples("C:\\data", &error)) << error;
  }
  // The pens the start rule marks for use before the device gets the sheet.
  static int UsedPens(VekPrintCondition sheet) {
    sheet.pen_select_mode = 1;
    VekPrn_SetPenUseBits(&sheet);
    return sheet.pen_use_bits[0] | sheet.pen_use_bits[1] << 8;
  }
  // Deeper than a record's 80-byte path field: the root as a clone in a long
  // folder has it.
  tftest::ScratchRoot root_{"vek-throwsheet-test-" + std::string(80, 'd')};
};

TEST_F(ThrowSheet, ADrawingWithoutSheetIsTitledAndPlotsWithTheMachinesPens) {
  // The paper the drawing's frame is: KINDS 420 x 297, IMAGES 297 x 210.
  const std::map<std::string, int> paper_number = {{"KINDS.DRW", 3}, {"IMAGES.DRW", 4}};
  for (const char* drawing : {"KINDS.DRW", "IMAGES.DRW"}) {
    VekSheetRecord record;
    std::string why;
    const std::string path = std::string("C:\\data\\") + drawing;
    ASSERT_EQ(VekThrow_DrawingSheet(&record, 802, path.c_str(), "", 0, false, &why), 1) << why;
    const VekPrintCondition& sheet = record.print;
    const std::string base(drawing, std::strchr(drawing, '.'));
    EXPECT_EQ(std::string(record.sheet_name), drawing);
    // The title of the page script and of the printed document.
    EXPECT_EQ(std::string(sheet.name), base);
    EXPECT_EQ(std::string(sheet.name2), base);
    EXPECT_EQ(UsedPens(sheet), 0x1E) << drawing;  // pens 1..4
    EXPECT_EQ(+sheet.machine_id, 802);
    // A sheet sent without one: one copy of every print item, on the
    // paper of the drawing's frame, placed whole at actual size (the
    // machine has no defaults of its own that would shrink it).
    EXPECT_EQ(+sheet.copies, 1);
    EXPECT_EQ(+sheet.print_items, 7);
    EXPECT_EQ(+sheet.paper.paper_kind, kVekPaperKindA);
    EXPECT_EQ(+sheet.paper.size.series.number, paper_number.at(drawing)) << drawing;
    EXPECT_EQ(+sheet.paper.size.series.orientation, 2);
    EXPECT_NE(+sheet.scale_selection, -3);
    EXPECT_DOUBLE_EQ(+sheet.x_scale, 1.0) << drawing;
    EXPECT_DOUBLE_EQ(+sheet.y_scale, 1.0) << drawing;
    EXPECT_EQ(+sheet.extent_x, +record.drawing_width);
  }
  // The sample of the STEP extension level is sent as the others are, on
  // the A4 of its frame.
  VekSheetRecord step;
  std::string why;
  ASSERT_EQ(VekThrow_DrawingSheet(&step, 802, "C:\\data\\STEP.DRW", "", 0, false, &why), 1) << why;
  EXPECT_EQ(+step.print.paper.size.series.number, 4);
}

TEST_F(ThrowSheet, AGivenPrintSheetIsSentAsItStands) {
  VekSheetRecord record;
  std::string why;
  ASSERT_EQ(VekThrow_DrawingSheet(&record, 802, "C:\\data\\KINDS.DRW", "", 0, false, &why), 1) << why;
  VekPrn_SetText(&record.print, kVekPrnTextName, "GIVEN");
  ASSERT_EQ(VekPrn_MakePrintSheet("C:\\data\\GIVEN.PS", &record.print), 1);
  VekSheetRecord given;
  ASSERT_EQ(VekThrow_DrawingSheet(&given, 802, "C:\\data\\KINDS.DRW", "C:\\data\\GIVEN.PS", 0, false, &why), 1)
      << why;
  EXPECT_STREQ(given.print.name, "GIVEN");
  EXPECT_EQ(std::memcmp(&given.print, &record.print, sizeof given.print), 0);
}

TEST_F(ThrowSheet, AMachineWithoutDefinitionStillGetsATitledSheet) {
  // The machine may live on another computer only: the sheet is made all
  // the same, without pens to mark.
  VekSheetRecord record;
  std::string why;
  ASSERT_EQ(VekThrow_DrawingSheet(&record, 4242, "C:\\data\\KINDS.DRW", "", 0, false, &why), 1) << why;
  EXPECT_STREQ(record.print.name, "KINDS");
  EXPECT_EQ(UsedPens(record.print), 0);
}

// The receiving spooler reads the drawing by the record's path: one inside
// the root goes by its drive letter however it was given, and a name ending
// in the trail byte 0x5C of 表 keeps its whole name.
TEST_F(ThrowSheet, TheRecordNamesTheDrawingByItsDriveLetter) {
  std::filesystem::copy_file(root_.dir() + "/data/KINDS.DRW",
                             root_.dir() + "/data/" + reinterpret_cast<const char*>(u8"表.DRW"));
  const struct {
    std::string given;
    const char* kept;
    const char* name;
  } cases[] = {
      {root_.dir() + "/data/KINDS.DRW", "C:\\data\\KINDS.DRW", "KINDS.DRW"},
      {"C:\\data\\KINDS.DRW", "C:\\data\\KINDS.DRW", "KINDS.DRW"},
      {"C:\\data\\表.DRW", "C:\\data\\表.DRW", "表.DRW"},
  };
  for (const auto& c : cases) {
    VekSheetRecord record;
    std::string why;
    ASSERT_EQ(VekThrow_DrawingSheet(&record, 802, c.given.c_str(), "", 0, false, &why), 1) << c.given << ": " << why;
    EXPECT_STREQ(record.drawing_path, c.kept);
    EXPECT_STREQ(record.sheet_name, c.name);
  }
  // Outside the root a path too long for the record is refused, not cut.
  const std::string outside = root_.dir() + "/../" + std::string(90, 'o') + ".DRW";
  std::filesystem::copy_file(root_.dir() + "/data/KINDS.DRW", outside,
                             std::filesystem::copy_options::overwrite_existing);
  VekSheetRecord record;
  std::string why;
  EXPECT_EQ(VekThrow_DrawingSheet(&record, 802, outside.c_str(), "", 0, false, &why), 0);
  EXPECT_EQ(why, "the path is longer than a sheet record holds (80 bytes)");
  std::filesystem::remove(outside);
}

TEST_F(ThrowSheet, DrawingsSentTogetherEachGoOnAPageOfTheirOwn) {
  // Sub-kind 0 puts every sheet of a job on the first sheet's page: two
  // drawings sent as one job would print overlaid on one page.
  std::string why;
  VekSheetJob one;
  ASSERT_EQ(VekThrow_DrawingSheet(one.AddSheet(), 802, "C:\\data\\KINDS.DRW", "", 0, false, &why), 1) << why;
  VekThrow_SheetsOnOwnPages(&one);
  EXPECT_EQ(+one.First()->print.sheet_sub_kind, 0);

  VekSheetJob two;
  for (const char* drawing : {"C:\\data\\KINDS.DRW", "C:\\data\\IMAGES.DRW"})
    ASSERT_EQ(VekThrow_DrawingSheet(two.AddSheet(), 802, drawing, "", 0, false, &why), 1) << why;
  VekThrow_SheetsOnOwnPages(&two);
  for (size_t i = 0; i < two.Count(); ++i) EXPECT_EQ(+two.Sheet(i)->print.sheet_sub_kind, 5) << i;

  // A sub-kind a given print sheet chose (here the batch layout) stays.
  VekSheetJob batch;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(VekThrow_DrawingSheet(batch.AddSheet(), 802, "C:\\data\\KINDS.DRW", "", 0, false, &why), 1) << why;
    batch.Sheet(size_t(i))->print.sheet_sub_kind = 7;
  }
  VekThrow_SheetsOnOwnPages(&batch);
  EXPECT_EQ(+batch.First()->print.sheet_sub_kind, 7);
  EXPECT_EQ(+batch.Sheet(1)->print.sheet_sub_kind, 7);
}

}  // namespace
