/*
 * Checks machine defaults and sheets made from drawing files inside a scratch root. SetUp writes
 * DMY_PEN.BIN mapping machines to models, machine files with their pen counts, and a DRAWKIND.INI
 * with kinds 3 and 9. Drawings are either written raw (kind text at 54, extents at 82, background
 * flag at 1620) or through the drawing database library and its manager, so those headers come
 * from the real writers. Unary plus prints small integer fields as numbers in failure messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "drawlib/device_def_writer.h"
#include "drawlib/images/image_drafts.h"
#include "maker/devinfo/devinfo_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "spooler/printobj/print_object.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "platform/kernel/crt.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "toolframe/dbcal.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "tools/machines/machine_ids.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Machine 801 is model 8021 (papers A3..A5) with 3 pens, 851 model 8551
// with 6; the kind table knows SURVEY as 3.
class SheetDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/sheets");
    std::filesystem::create_directories(root_.dir() + "/vek");
    std::filesystem::create_directories(root_.dir() + "/data");
    VekDmyPenEntry entries[] = {{801, 8021}, {851, 8551}};
    ASSERT_EQ(VekPrn_DmyPenWrite("C:\\sheets\\DMY_PEN.BIN", entries, 2), 1);
    VekMachiMachine machines[2];
    std::memset(machines, 0, sizeof machines);
    machines[0].mid = 801;
    machines[0].def.pen.pen_count = 3;
    machines[1].mid = 851;
    machines[1].def.pen.pen_count = 6;
    ASSERT_EQ(VekMachi_WriteFiles("C:\\vek", machines, 2), 1);
    // Kind 9 is the one MakeForDrawing falls back to when the kind text is not in the table.
    std::ofstream(root_.dir() + "/vek/DRAWKIND.INI", std::ios::binary)
        << "[DRAWKIND]\r\nIDS=3,9\r\n[3]\r\nNAME=survey\r\nKIND=SURVEY\r\nPENS=0\r\n"
           "[9]\r\nNAME=general\r\nKIND=GENERAL\r\nPENS=0\r\n";
  }
  // A drawing file of `size` bytes: kind text, extents and the background
  // flag in its header.
  void WriteDrawing(const std::string& name, const char* kind, double x0, double y0, double x1, double y1,
                    bool background, size_t size = 5000) {
    // The buffer is zero-filled, so the kind text needs no padding and any field not written reads
    // as 0.
    std::string bytes(size, '\0');
    std::memcpy(bytes.data() + 54, kind, std::strlen(kind));
    const double extents[4] = {x0, y0, x1, y1};
    std::memcpy(bytes.data() + 82, extents, sizeof extents);
    // Files of 1620 bytes or fewer have no flag byte. Files of 2047 and 2048 bytes still get one.
    if (size > 1620) bytes[1620] = background ? 1 : 0;
    // Through the kernel: the name is CP932 here, UTF-8 on disk.
    FILE* file = crt_fopen(("C:\\data\\" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // memset also zeroes padding, so whole-struct byte comparisons mean something.
  static VekPrintCondition Blank() {
    VekPrintCondition sheet;
    std::memset(&sheet, 0, sizeof sheet);
    return sheet;
  }
  tftest::ScratchRoot root_{"vek-sheetdefaults-test"};
};

TEST_F(SheetDefaults, TheMachinesDefaultsForASheetKind) {
  VekStdInput in;
  // Object 1's standard input for machine 801 is set to A1 before reading, which gives the model
  // clamp something to do.
  ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(1, 801, &in), 1);
  VekStdInput_Set(&in, kStdNumber, 1);  // A1: more than model 8021 takes
  ASSERT_EQ(VekR3Ctl_Object_SetStanderdInput(1, &in), 1);

  VekPrintCondition sheet = Blank();
  ASSERT_EQ(VekPrn_QuzDefRead(801, 3, &sheet), 1);
  EXPECT_EQ(+sheet.version_first, 300);
  EXPECT_EQ(+sheet.version_second, 300);
  EXPECT_EQ(+sheet.block.version, 300);
  EXPECT_EQ(+sheet.output_code, 1);
  EXPECT_EQ(+sheet.machine_id, 801);
  EXPECT_EQ(+sheet.copies, 1);
  EXPECT_EQ(+sheet.print_items, 7);
  EXPECT_EQ(+sheet.image_clip_kind, -1);
  EXPECT_EQ(+sheet.block.drawing_kind_id, 3);
  // Machine 801 has 3 pens, so pen row 3 holds pen 3 and row 4 holds none.
  EXPECT_EQ(+VekPrn_PenRow(&sheet, 3)->holder_pen, 3);
  EXPECT_EQ(+VekPrn_PenRow(&sheet, 4)->holder_pen, 0);
  // A1 is index 3. Model 8021 starts at 7, which is A3.
  EXPECT_EQ(+sheet.paper.paper_kind, 2);  // A1 limited to A3
  EXPECT_EQ(+sheet.paper.size.series.number, 3);
  EXPECT_EQ(+sheet.scale_selection, -2);

  sheet = Blank();
  // The 12345 lands in the unused argument.
  ASSERT_EQ(VekPrn_QuzDefReadKind(851, 12345, 4, &sheet), 1);  // text: class 2, object 7
  EXPECT_EQ(+sheet.output_code, 4);
  EXPECT_EQ(+sheet.block.body.pages.class2_flag, 1);
  EXPECT_EQ(+sheet.block.drawing_kind_id, 0);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&sheet)[kVekPshRasterKind], 1);
  EXPECT_EQ(+sheet.paper.size.series.number, 1);  // A1 lies inside 8551's range
}

TEST_F(SheetDefaults, APrinterModelPutsTextsOnA4PortraitAndDrawingsOnA3Landscape) {
  VekDmyPenEntry entries[] = {{801, 8021}, {851, 8551}, {826, 8026}};
  ASSERT_EQ(VekPrn_DmyPenWrite("C:\\sheets\\DMY_PEN.BIN", entries, 3), 1);
  struct Case {
    int kind, number, orientation;
  };
  // Each case gives a sheet kind, then the expected A number and orientation, for model 8026
  // (indexes 1..11).
  for (Case c : {Case{4, 4, 1}, Case{2, 4, 1}, Case{1, 3, 2}}) {
    VekPrintCondition sheet = Blank();
    ASSERT_EQ(VekPrn_QuzDefReadKind(826, 0, c.kind, &sheet), 1);
    EXPECT_EQ(+sheet.paper.paper_kind, 2) << "kind " << c.kind;
    EXPECT_EQ(+sheet.paper.size.series.number, c.number) << "kind " << c.kind;
    EXPECT_EQ(+sheet.paper.size.series.orientation, c.orientation) << "kind " << c.kind;
  }
}

TEST_F(SheetDefaults, APrintSheetForADrawingFile) {
  // Extents 10..430 by 20..317 give 420 x 297, and 5000 bytes round up to 5 KB.
  WriteDrawing("図面表_LONG_NAME_OF_THIRTY.DRW", "SURVEY", 10, 20, 430, 317, true, 5000);
  VekPrintCondition sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(851, "C:\\data\\図面表_LONG_NAME_OF_THIRTY.DRW", &sheet), 0);
  EXPECT_EQ(+sheet.extent_x, 420);
  EXPECT_EQ(+sheet.extent_y, 297);
  EXPECT_EQ(+sheet.file_kb, 5u);
  EXPECT_EQ(+sheet.drawing_flag, 1);
  EXPECT_EQ(+sheet.block.drawing_kind_id, 3);
  EXPECT_EQ(+sheet.version_first, 300);
  EXPECT_EQ(+sheet.version_second, 200);
  EXPECT_STREQ(sheet.name, "図面表_LONG_NAME_OF_THIR");  // 24 bytes, the room of the field
  EXPECT_STREQ(sheet.name2, "図面表_LONG_NAME_OF_");
  EXPECT_GT(+sheet.x_scale, 0);  // laid out on the paper

  // Exactly one header long, so the file is accepted at 2 KB, and the unknown kind text falls back
  // to 9.
  WriteDrawing("OTHER.DRW", "UNKNOWN", 0, 0, 100, 50, false, 2048);
  sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(851, "C:\\data\\OTHER.DRW", &sheet), 0);
  EXPECT_EQ(+sheet.block.drawing_kind_id, 9);
  EXPECT_EQ(+sheet.drawing_flag, 0);
  EXPECT_EQ(+sheet.file_kb, 2u);
  EXPECT_STREQ(sheet.name, "OTHER");
}

// A drawing that stores print conditions for the machine's series prints
// on the stored paper at the stored scale; a machine whose [DEF] HardInner
// is 1 lays its own defaults over them.
TEST_F(SheetDefaults, ConditionsStoredInTheDrawingWinOverTheDefaults) {
  // Each row pairs a machine id with one of the two models used here. A machine of the same model
  // as 601 or 602 gets the conditions stored for that id.
  const DevInfRow rows[] = {{601, 8021, 0, 1, 0, 0, "", 0, 1, ""}, {602, 8551, 0, 1, 0, 0, "", 0, 1, ""}};
  ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 2), 1);
  auto stored_for = [](int machine_id) {
    VekPrintCondition c = Blank();
    VekPrn_SheetDefaults(1, &c);
    c.machine_id = machine_id;
    VekPaper_SetSeries(&c.paper, 3, 1, 2);  // B2 portrait
    c.scale_selection = 50;
    return c;
  };
  // Both stored sheets are B2 portrait at scale 50 except that other uses 25, so scale_selection
  // shows which one was read.
  VekPrintCondition other = stored_for(601), mine = stored_for(602);
  other.scale_selection = 25;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 400, 300);
  // The kind text is padded with spaces to fill the 16-byte field.
  std::memcpy(d.header.data() + 54, "SURVEY          ", 16);
  DrawDb_SetPrintCond(&d, 1, reinterpret_cast<const uint8_t*>(&other));
  DrawDb_SetPrintCond(&d, 2, reinterpret_cast<const uint8_t*>(&mine));
  std::string error;
  ASSERT_TRUE(DrawDb_Save("C:\\data\\STORED.DRW", d, &error)) << error;

  VekPrintCondition sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(851, "C:\\data\\STORED.DRW", &sheet), 0);
  // The conditions were stored under 602, but the sheet goes back to the machine that asked.
  EXPECT_EQ(+sheet.machine_id, 851);
  EXPECT_EQ(+sheet.paper.paper_kind, 3);
  EXPECT_EQ(+sheet.paper.size.series.number, 2);
  EXPECT_EQ(+sheet.paper.size.series.orientation, 1);
  EXPECT_EQ(+sheet.scale_selection, 50);
  EXPECT_STREQ(sheet.name, "STORED");
  EXPECT_EQ(+sheet.block.drawing_kind_id, 3);

  // A machine of the other series gets the conditions stored for it.
  VekPrintCondition other_sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(801, "C:\\data\\STORED.DRW", &other_sheet), 0);
  EXPECT_EQ(+other_sheet.machine_id, 801);
  EXPECT_EQ(+other_sheet.scale_selection, 25);

  // Writes HardInner=1 into machine 851's ini. The expected defaults are read after this, under
  // the same settings.
  ASSERT_NE(VekIni_WriteMidIni_Open(851), 0);
  VekIni_WriteMidIni("DEF", "HardInner", "1");
  VekIni_WriteMidIni_Close();
  VekPrintCondition machine = Blank();
  ASSERT_EQ(VekPrn_QuzDefRead(851, 3, &machine), 1);
  sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(851, "C:\\data\\STORED.DRW", &sheet), 0);
  EXPECT_EQ(+sheet.machine_id, 851);
  // The machine's defaults now lie over the stored scale of 50.
  EXPECT_EQ(+sheet.scale_selection, +machine.scale_selection);
  EXPECT_EQ(+sheet.paper.paper_kind, +machine.paper.paper_kind);
}

TEST_F(SheetDefaults, NoWholeHeaderLeavesTheSheet) {
  WriteDrawing("SHORT.DRW", "SURVEY", 0, 0, 100, 50, false, 2047);
  VekPrintCondition sheet = Blank();
  // Every byte is set to 0x5A, so any write by a failed call shows up in the memcmp.
  std::memset(&sheet, 0x5A, sizeof sheet);
  const VekPrintCondition before = sheet;
  EXPECT_EQ(VekPrn_MakeForDrawing(851, "C:\\data\\SHORT.DRW", &sheet), 1);
  // A missing file yields no header either.
  EXPECT_EQ(VekPrn_MakeForDrawing(851, "C:\\data\\MISSING.DRW", &sheet), 1);
  EXPECT_EQ(std::memcmp(&sheet, &before, sizeof sheet), 0);
}

TEST_F(SheetDefaults, ASampleDrawingGetsItsSheet) {
  std::string error;
  // Writes the library's sample drawings, including KINDS.DRW and IMAGES.DRW, into C:\data.
  ASSERT_TRUE(DrawDb_WriteSamples("C:\\data", &error)) << error;
  VekPrintCondition sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(801, "C:\\data\\KINDS.DRW", &sheet), 0);
  EXPECT_STREQ(sheet.name, "KINDS");
  EXPECT_STREQ(sheet.name2, "KINDS");
  EXPECT_EQ(+sheet.version_second, 200);
  EXPECT_GT(+sheet.file_kb, 0u);
  EXPECT_TRUE(std::isfinite(sheet.x_scale));
  // The extents are the paper rectangle: KINDS has it 10 mm around its frame.
  EXPECT_EQ(+sheet.extent_x, 440);
  EXPECT_EQ(+sheet.extent_y, 317);
  sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(801, "C:\\data\\IMAGES.DRW", &sheet), 0);
  EXPECT_EQ(+sheet.extent_x, 297);
  EXPECT_EQ(+sheet.extent_y, 210);
}

// Drawings the suite writes through the manager put their header rectangles
// there; the sheet made from the file takes its extents from rectangle B,
// of a new drawing and after an edit of an existing one alike.
TEST_F(SheetDefaults, ADrawingMadeThroughTheManagerGivesItsExtents) {
  // An in-process database server and manager, so VekDb_MakeBlankDraft and the DB_ calls go
  // through the manager.
  DbsvServer* server = Dbsv_Create();
  std::unique_ptr<FakeDbMan> manager = DbsvServeInProcess(server);
  ASSERT_TRUE(manager->ok());
  ASSERT_EQ(VekDb_MakeBlankDraft(297, 210, "C:\\data\\BLANK.DRW", 1), 1);
  VekPrintCondition sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(801, "C:\\data\\BLANK.DRW", &sheet), 0);
  EXPECT_EQ(+sheet.extent_x, 297);
  EXPECT_EQ(+sheet.extent_y, 210);

  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, "C:\\data\\BLANK.DRW"), 0);
  // Both header rectangles are rewritten to the portrait rectangle, so the extents come out as 210
  // x 297.
  const double turned[4] = {0, 0, 210, 297};
  ASSERT_EQ(DB_PUT_HEADRECT_A(&db, turned), 0);
  ASSERT_EQ(DB_PUT_HEADRECT_B(&db, turned), 0);
  ASSERT_EQ(DB_CLOSE(&db), 0);
  sheet = Blank();
  ASSERT_EQ(VekPrn_MakeForDrawing(801, "C:\\data\\BLANK.DRW", &sheet), 0);
  EXPECT_EQ(+sheet.extent_x, 210);
  EXPECT_EQ(+sheet.extent_y, 297);
  // The manager is released before the server it talks to is destroyed.
  manager.reset();
  Dbsv_Destroy(server);
}

TEST_F(SheetDefaults, AutomaticPensTakeTheMachinesPenBlock) {
  VekPrintCondition sheet = Blank();
  sheet.machine_id = 851;
  sheet.block.drawing_kind_id = 3;
  // Source kind 102 is set to check that it survives the block copy.
  sheet.block.tail.source_kind = 102;
  VekPrn_PenRow(&sheet, 8)->holder_pen = 44;
  sheet.block.tail.pen_mode = 0;  // not asked for: nothing changes
  VekPrn_Def_AutoPen(&sheet);
  EXPECT_EQ(+VekPrn_PenRow(&sheet, 8)->holder_pen, 44);

  sheet.block.tail.pen_mode = 1;
  VekPrn_Def_AutoPen(&sheet);
  EXPECT_EQ(+sheet.block.tail.pen_mode, 2);
  EXPECT_EQ(+sheet.block.version, 300);
  // Machine 851 has 6 pens, so row 6 holds pen 6 and row 8 drops to the defaults' 0.
  EXPECT_EQ(+VekPrn_PenRow(&sheet, 6)->holder_pen, 6);
  EXPECT_EQ(+VekPrn_PenRow(&sheet, 8)->holder_pen, 0);
  EXPECT_EQ(+sheet.block.tail.source_kind, 102);
  EXPECT_EQ(+sheet.block.drawing_kind_id, 3);
}

}  // namespace
