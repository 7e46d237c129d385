/*
 * Checks the print-object library with gtest. Covered are the record's field layouts and narrow
 * fields, the INI store per machine and object, and the mapping to a print sheet and back. Also
 * covered are the object of each sheet kind, the PshRep parts, the default pens by holder and the
 * RIP engine blocks. The fixture builds a scratch root holding a hand-written DMY_PEN.BIN that
 * fixes each machine's model, plus the vek folder where the stored inputs are looked for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/device_def_writer.h"
#include "spooler/printobj/print_object.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// A root whose DMY_PEN.BIN gives machine 801 model 8021, 851 and 8651 model
// 8551, 852 model 8501; 999 is unlisted.
class PrintObject : public ::testing::Test {
 protected:
  // DMY_PEN.BIN is four raw {machine id, model} int32 pairs, 32 bytes in host byte order. The vek
  // folder is where Store() reads STDINPUT.INI.
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/sheets");
    std::filesystem::create_directories(root_.dir() + "/vek");
    const int32_t models[][2] = {{801, 8021}, {851, 8551}, {852, 8501}, {8651, 8551}};
    std::ofstream(root_.dir() + "/sheets/DMY_PEN.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(models), sizeof models);
  }
  // Returns the whole INI as raw bytes, so a test can look for a section header such as [851.2].
  std::string Store() const {
    std::ifstream in(root_.dir() + "/vek/STDINPUT.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Zeroed so that every member a mapping leaves alone reads 0, rip_output included.
  static VekPrintCondition Sheet() {
    VekPrintCondition sheet;
    std::memset(&sheet, 0, sizeof sheet);
    return sheet;
  }
  tftest::ScratchRoot root_{"vek-printobj-test"};
};

// Each case is a model, a field and the expected offset and width. Offset -1 marks a field the
// model lacks: colour on printer model 8021, image level on 8551, feed on plotter 61, or any field
// of model 0.
TEST(StdInputLayout, FieldsLieAtTheirModelsOffsets) {
  struct Case {
    int model;
    VekStdField field;
    int offset, width;
  };
  for (Case c : {
           Case{8021, kStdSeries, 26, 4},       Case{8025, kStdFitFrame, 42, 1},
           Case{11001, kStdScale, 38, 4},       Case{8021, kStdColour, -1, 0},
           Case{8026, kStdColour, 14, 4},       Case{8026, kStdOrientation, 34, 4},
           Case{8501, kStdQuality, 14, 4},      Case{8552, kStdFeed, 26, 4},
           Case{8503, kStdImageLevel, 46, 1},   Case{8503, kStdFitFrame, 47, 1},
           Case{8551, kStdRasterKind, 14, 4},   Case{8551, kStdMaterial, 38, 4},
           Case{8551, kStdBackLayer, 62, 1},    Case{8551, kStdTransparency, 63, 2},
           Case{8551, kStdLevelOrEdge, 65, 1},  Case{8551, kStdFitFrame, 66, 1},
           Case{8551, kStdImageLevel, -1, 0},   Case{97, kStdSeries, 26, 4},
           Case{61, kStdScale, 38, 4},          Case{61, kStdFeed, -1, 0},
           Case{0, kStdSeries, -1, 0},
       }) {
    int width = 0;
    EXPECT_EQ(VekStdInput_Offset(c.model, c.field, &width), c.offset) << c.model << " " << c.field;
    // The width is compared only for present fields, since Offset writes it even when it returns
    // -1.
    if (c.offset >= 0) { EXPECT_EQ(width, c.width) << c.model << " " << c.field; }
  }
}

// The 8551 fields at 62 (one byte), 63..64 (two), 65 and 66 (one each) touch each other, so each
// value read back proves that its neighbours' writes did not spill over. 40 * 256 + 128 is 10368,
// which needs both bytes.
TEST(StdInputLayout, NarrowFieldsKeepTheirNeighbours) {
  VekStdInput in;
  VekStdInput_Init(&in, 851, 8551, 1);
  VekStdInput_Set(&in, kStdBackLayer, 1);
  VekStdInput_Set(&in, kStdTransparency, 40 * 256 + 128);
  VekStdInput_Set(&in, kStdLevelOrEdge, 25);
  VekStdInput_Set(&in, kStdFitFrame, 1);
  EXPECT_EQ(VekStdInput_Get(&in, kStdBackLayer), 1);
  EXPECT_EQ(VekStdInput_Get(&in, kStdTransparency), 40 * 256 + 128);
  EXPECT_EQ(VekStdInput_Get(&in, kStdLevelOrEdge), 25);
  EXPECT_EQ(VekStdInput_Get(&in, kStdFitFrame), 1);
  EXPECT_EQ(VekStdInput_Set(&in, kStdImageLevel, 6), 0);  // 8551 has none
  EXPECT_EQ(VekStdInput_MachineId(&in), 851);
  EXPECT_EQ(VekStdInput_ObjectId(&in), 1);
}

// Machine 851 is model 8551, whose default raster kind is 1 for every object but 1. The record is
// changed, stored under [851.2] and read back byte for byte. Object 1 of the same machine still
// shows the defaults, scale -1 and raster kind 0.
TEST_F(PrintObject, TheStoreKeepsEachMachineAndObjectApart) {
  VekStdInput in;
  ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(2, 851, &in), 1);
  EXPECT_EQ(VekStdInput_Model(&in), 8551);
  EXPECT_EQ(VekStdInput_Get(&in, kStdRasterKind), 1);  // the model's default for object 2
  VekStdInput_Set(&in, kStdScale, -3);
  VekStdInput_Set(&in, kStdFitFrame, 1);
  VekStdInput_Set(&in, kStdSeries, 3);
  VekStdInput_Set(&in, kStdNumber, 2);
  VekStdInput_Set(&in, kStdTransparency, 30 * 256 + 128);
  ASSERT_EQ(VekR3Ctl_Object_SetStanderdInput(2, &in), 1);
  EXPECT_NE(Store().find("[851.2]"), std::string::npos);

  VekStdInput back;
  ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(2, 851, &back), 1);
  EXPECT_EQ(std::memcmp(&in, &back, sizeof in), 0);
  VekStdInput other;
  ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(1, 851, &other), 1);
  EXPECT_EQ(VekStdInput_Get(&other, kStdScale), -1);
  EXPECT_EQ(VekStdInput_Get(&other, kStdRasterKind), 0);

  // Objects 0 and 10 fall outside 1..9, machine 0 is not positive, and a record whose own machine
  // id is 0 cannot be stored.
  for (int object : {0, 10}) EXPECT_EQ(VekR3Ctl_Object_GetStanderdInput(object, 851, &back), 0);
  EXPECT_EQ(VekR3Ctl_Object_GetStanderdInput(1, 0, &back), 0);
  VekStdInput_Init(&in, 0, 8551, 2);
  EXPECT_EQ(VekR3Ctl_Object_SetStanderdInput(2, &in), 0);
}

// For models 8551, 8501 and 8021, field f gets f + 2 where the model has it, so number is 8 and
// orientation 9. Then series B, raster kind 2, scale -3 and a set transparency are applied. Every
// field must read back unchanged from the sheet; only the fields are compared, not the header.
TEST_F(PrintObject, AStoredInputReadsBackFromThePrintSheet) {
  for (int mid : {851, 852, 801}) {
    VekStdInput in;
    ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(1, mid, &in), 1);
    int value = 2;
    for (int f = 0; f < kStdFieldCount; ++f) VekStdInput_Set(&in, static_cast<VekStdField>(f), value++);
    VekStdInput_Set(&in, kStdSeries, 3);
    VekStdInput_Set(&in, kStdRasterKind, 2);
    VekStdInput_Set(&in, kStdScale, -3);
    VekStdInput_Set(&in, kStdTransparency, 55 * 256 + 128);
    VekPrintCondition sheet = Sheet();
    sheet.machine_id = mid;
    sheet.output_code = 1;
    // The given paper 0, 0, 0 is never used, since the stored series is B.
    ASSERT_EQ(VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 0, 0, 0, &sheet), 1);
    VekStdInput back;
    ASSERT_EQ(VekR3Ctl_Object_GetPshtoStanderdInput(&sheet, &back), 1);
    for (int f = 0; f < kStdFieldCount; ++f) {
      VekStdField field = static_cast<VekStdField>(f);
      EXPECT_EQ(VekStdInput_Get(&back, field), VekStdInput_Get(&in, field)) << mid << " " << VekStdInput_Key(field);
    }
  }
}

// Machine 801 is printer model 8021, whose defaults are A number 4 at scale -2. The sheet is
// filled with 0xA5 so any stray write shows. Within the first 2048 bytes, only the paper bytes
// 544..549, the scale at 2007..2008 and the fit byte 441 may change.
TEST_F(PrintObject, TheMappingTouchesOnlyTheModelsFields) {
  VekStdInput in;
  ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(1, 801, &in), 1);  // 8021: paper and scale only
  VekPrintCondition sheet = Sheet();
  std::memset(&sheet, 0xA5, sizeof sheet);
  VekPrintCondition before = sheet;
  VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 0, 0, 0, &sheet);
  const auto* a = reinterpret_cast<const uint8_t*>(&before);
  const auto* b = reinterpret_cast<const uint8_t*>(&sheet);
  for (int i = 0; i < 2048; ++i) {
    bool paper = i >= 544 && i < 550, scale = i == 2007 || i == 2008, fit = i == kVekPshFitFrame;
    if (!paper && !scale && !fit) { EXPECT_EQ(a[i], b[i]) << "byte " << i; }
  }
  EXPECT_EQ(+sheet.paper.paper_kind, 2);
  EXPECT_EQ(+sheet.paper.size.series.number, 4);
  EXPECT_EQ(+sheet.scale_selection, -2);
}

// Machine 852 is raster model 8501. With series 99 and zero extents, the given A, orientation 2,
// number 3 is used. Once extents of 500 x 320.5 exist, the paper becomes custom (kind 1) of that
// size. Series 1 then leaves the custom paper in place even though B is given.
TEST_F(PrintObject, PaperRulesOfTheSeries) {
  VekStdInput in;
  ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(1, 852, &in), 1);
  VekPrintCondition sheet = Sheet();
  // 99: the drawing's own size; while it has none, the paper given.
  VekStdInput_Set(&in, kStdSeries, 99);
  VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 2, 2, 3, &sheet);
  EXPECT_EQ(+sheet.paper.paper_kind, 2);
  EXPECT_EQ(+sheet.paper.size.series.orientation, 2);
  EXPECT_EQ(+sheet.paper.size.series.number, 3);
  sheet.extent_x = 500;
  sheet.extent_y = 320.5;
  VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 2, 2, 3, &sheet);
  EXPECT_EQ(+sheet.paper.paper_kind, 1);
  EXPECT_FLOAT_EQ(+sheet.paper.size.custom.width_mm, 500.0f);
  EXPECT_FLOAT_EQ(+sheet.paper.size.custom.height_mm, 320.5f);
  // 1: the sheet's paper stays.
  VekStdInput_Set(&in, kStdSeries, 1);
  VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 3, 1, 4, &sheet);
  EXPECT_EQ(+sheet.paper.paper_kind, 1);
  // A stored A or B paper gives way to the machine's limited paper.
  VekStdInput_Set(&in, kStdSeries, 2);
  VekStdInput_Set(&in, kStdNumber, 0);
  // The stored A with number 0 is replaced by the given B5 when read through the object id.
  ASSERT_EQ(VekR3Ctl_Object_SetStanderdInput(1, &in), 1);
  VekR3Ctl_Object_SetStanderdInputtoPsh_ofObjID(1, 852, 3, 1, 5, &sheet);
  EXPECT_EQ(+sheet.paper.paper_kind, 3);
  EXPECT_EQ(+sheet.paper.size.series.number, 5);
}

// Both machines are model 8551 with raster kind 1, but only id 8651 is in the RIP machine range.
// Only its sheet therefore gets rip_output 1; 851's stays at the zero that Sheet() gave it.
TEST_F(PrintObject, RasterKindOneStartsTheRipOutputOnRipMachines) {
  for (int mid : {8651, 851}) {
    VekStdInput in;
    ASSERT_EQ(VekR3Ctl_Object_GetStanderdInput(2, mid, &in), 1);
    VekStdInput_Set(&in, kStdRasterKind, 1);
    VekPrintCondition sheet = Sheet();
    VekR3Ctl_Object_SetStanderdInputtoPsh(&in, 0, 0, 0, &sheet);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&sheet)[kVekPshRasterKind], 1);
    EXPECT_EQ(+sheet.rip_output, mid == 8651 ? 1 : 0) << mid;
  }
}

// Each case is a record with output code, source kind, drawing flag and path. The STEP extension
// wins over the drawing flag regardless of letter case, a dot in a directory name does not count,
// and kinds 9 and 3 have no object.
TEST(PrintObjectSheet, ObjectsOfSheets) {
  struct Case {
    int kind, source, flag;
    const char* path;
    int object;
  };
  for (Case c : {
           Case{1, 0, 0, "C:\\A.DRW", 1},    Case{1, 0, 1, "C:\\A.DRW", 2},
           Case{1, 2, 1, "C:\\A.DXF", 3},    Case{1, 3, 0, "C:\\A.DWG", 3},
           Case{1, 102, 0, "C:\\A.TIF", 4},  Case{1, 0, 1, "C:\\DIR.X\\A.sfc", 9},
           Case{1, 0, 0, "C:\\A.P21", 9},    Case{1, 0, 0, "C:\\A.P21\\B", 1},
           Case{10, 0, 0, "", 4},            Case{2, 0, 0, "", 5},
           Case{12, 0, 0, "", 6},            Case{4, 0, 0, "", 7},
           Case{9, 0, 0, "", 0},             Case{3, 0, 0, "", 0},
       }) {
    VekSheetRecord record;
    std::memset(&record, 0, sizeof record);
    record.print.output_code = static_cast<uint16_t>(c.kind);
    record.print.block.tail.source_kind = static_cast<uint16_t>(c.source);
    record.print.drawing_flag = static_cast<int8_t>(c.flag);
    std::strcpy(record.drawing_path, c.path);
    EXPECT_EQ(VekR3Ctl_GetObjectSheet(nullptr, &record), c.object) << c.kind << " " << c.path;
  }
  EXPECT_EQ(VekR3Ctl_GetObjectSheet(nullptr, nullptr), 0);
}

// Machine 851 gets four pens. Part 1 uses object 7 with sheet kind 4 and object 1 with kind 1,
// which the raster byte shows: 8551's default raster kind is 1 for object 7 and 0 for object 1.
// The paper is the default A.
TEST_F(PrintObject, PartsOfThePrintSheet) {
  VekMachiMachine machine;
  std::memset(&machine, 0, sizeof machine);
  machine.mid = 851;
  machine.def.pen.pen_count = 4;
  ASSERT_EQ(VekMachi_WriteFiles("C:\\vek", &machine, 1), 1);

  VekPrintCondition sheet = Sheet();
  ASSERT_EQ(VekR3Ctl_PshRep(1, 4, 851, 0, &sheet), 1);  // text: object 7
  EXPECT_EQ(+sheet.machine_id, 851);
  EXPECT_EQ(+sheet.paper.paper_kind, 2);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&sheet)[kVekPshRasterKind], 1);
  ASSERT_EQ(VekR3Ctl_PshRep(1, 1, 851, 0, &sheet), 1);  // drawing: object 1
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&sheet)[kVekPshRasterKind], 0);

  // Part 2 ignores the value and sets copies, print items and the placement fields to the fixed
  // numbers checked here.
  ASSERT_EQ(VekR3Ctl_PshRep(2, 1, 0, 0, &sheet), 1);
  EXPECT_EQ(+sheet.copies, 1);
  EXPECT_EQ(+sheet.print_items, 7);
  EXPECT_EQ(+sheet.placement_state, 2);
  EXPECT_EQ(+sheet.alignment, 0);
  EXPECT_EQ(+sheet.enlarge, 2);
  EXPECT_EQ(+sheet.shrink, 2);

  // Part 3 puts 17 in the drawing kind id and numbers pen rows 1..4 after the machine's four pens.
  // Rows 5..10 must read 0.
  ASSERT_EQ(VekR3Ctl_PshRep(3, 1, 17, 0, &sheet), 1);
  EXPECT_EQ(+sheet.block.drawing_kind_id, 17);
  for (int n = 1; n <= 10; ++n) {
    int16_t pen = VekPrn_PenRow(&sheet, n)->holder_pen;
    EXPECT_EQ(pen, n <= 4 ? n : 0) << n;
  }
  // An unknown part and a null sheet both return 0.
  EXPECT_EQ(VekR3Ctl_PshRep(4, 1, 0, 0, &sheet), 0);
  EXPECT_EQ(VekR3Ctl_PshRep(1, 1, 851, 0, nullptr), 0);
}

// The default pens carry a colour and a width the plot driver can print:
// in the ISO holder where the machine has one, else in its pen holder, else
// (no holder the defaults know) the holder's pen number alone.
TEST_F(PrintObject, DefaultPensHaveAColourAndAWidthOfTheMachinesHolder) {
  // Three ten-pen machines: one with the ISO holder (20, here alongside holder 1), one with
  // plotter holder 1 only, and one with no holder. Pens 1..3 must get the listed holder kind and
  // thickness code.
  struct Case {
    int holder;                 // the machine's holder, 0 none
    int16_t kind, thickness[3]; // pens 1..3
  } cases[] = {
      {20, 20, {3, 5, 7}},  // ISO 0.25, 0.5, 0.7 mm
      {1, 1, {4, 7, 9}},    // plotter pens 0.25, 0.5, 0.7 mm
      {0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    VekMachiMachine machine;
    std::memset(&machine, 0, sizeof machine);
    machine.mid = 860;
    machine.def.pen.pen_count = 10;
    if (c.holder) { ASSERT_EQ(VekDevDef_SetHolder(&machine.def, c.holder), 1); }
    if (c.holder == 20) { ASSERT_EQ(VekDevDef_SetHolder(&machine.def, 1), 1); }  // the ISO holder comes first
    ASSERT_EQ(VekMachi_WriteFiles("C:\\vek", &machine, 1), 1);
    VekPrintCondition sheet = Sheet();
    sheet.machine_id = 860;
    ASSERT_EQ(VekR3Ctl_PshRep(3, 1, 9, 0, &sheet), 1);
    for (int n = 1; n <= 10; ++n) {
      // The row is packed: its fields are read as values, never bound to
      // the references the checks take.
      const VekPenAttrRow* row = VekPrn_PenRow(&sheet, n);
      // The pen number is written in every case, even without a holder, where kind and thickness
      // stay 0.
      EXPECT_EQ(+row->holder_pen, n);
      EXPECT_EQ(+row->holder_kind, c.kind) << n;
      if (n <= 3) { EXPECT_EQ(+row->thickness, c.thickness[n - 1]) << n; }
      // With any holder set, all ten pens must get a positive thickness, not only the three
      // listed.
      if (c.holder) { EXPECT_GT(+row->thickness, 0) << n; }
    }
    const int colours[3] = {VekPrn_PenRow(&sheet, 1)->colour, VekPrn_PenRow(&sheet, 2)->colour,
                            VekPrn_PenRow(&sheet, 10)->colour};
    // ISO pens take their own number as colour, so pen 10 gets 10. Holder-1 pens give pen 10
    // colour 2, and without a holder no colour is set.
    if (c.holder == 20) { EXPECT_EQ((std::vector<int>(colours, colours + 3)), (std::vector<int>{1, 2, 10})); }
    if (c.holder == 1) { EXPECT_EQ((std::vector<int>(colours, colours + 3)), (std::vector<int>{1, 2, 2})); }
    if (c.holder == 0) { EXPECT_EQ((std::vector<int>(colours, colours + 3)), (std::vector<int>{0, 0, 0})); }
  }
}

// Raster kind 1 gives dither 1, back layer 1 and transparency 15 * 256 + 128 = 3968, at the block
// offsets 4, 12 and 13. Kind 2 gives dither 3. Kind 3 returns 0 with the block cleared.
TEST(PrintObjectEngine, OneBlockPerRasterKind) {
  unsigned char block[kVekEngineBlockSize];
  ASSERT_EQ(VekR3Ctl_Object_GetEngineDefault(1, 851, 1, block), 1);
  int32_t dither;
  std::memcpy(&dither, block + 4, 4);
  uint16_t transparency;
  std::memcpy(&transparency, block + 13, 2);
  EXPECT_EQ(dither, 1);
  EXPECT_EQ(block[12], 1);
  EXPECT_EQ(transparency, 15 * 256 + 128);
  ASSERT_EQ(VekR3Ctl_Object_GetEngineDefault(1, 851, 2, block), 1);
  std::memcpy(&dither, block + 4, 4);
  EXPECT_EQ(dither, 3);
  EXPECT_EQ(VekR3Ctl_Object_GetEngineDefault(1, 851, 3, block), 0);
  EXPECT_EQ(block[0], 0);
}

}  // namespace
