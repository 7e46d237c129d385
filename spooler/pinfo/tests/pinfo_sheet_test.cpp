// Built-in information through the drawing reader, and through a library
// whose entries a test replaces.
#include "spooler/pinfo/pinfo_sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "spooler/spinfo/spinfo.h"
#include "platform/kernel/modules.h"
#include "spooler/pinfo/draw_kind_id.h"
#include "spooler/pinfo/pinfo_reader.h"
#include "spooler/pinfo/tests/pinfo_fixture.h"

namespace {

using namespace pinfotest;

class PInfoSheet : public PInfoRoot {};

// Slots 1..3 hold conditions of series 8021, 8551 and 8026; each key gets the slot of its own
// series.
TEST_F(PInfoSheet, TheConditionOfTheMachinesSeriesIsTaken) {
  const VekPrintCondition a = Condition(kMachine8021), b = Condition(kMachine8551), c = Condition(kMachine8026);
  WriteDrawing("d.drw", {&a, &b, &c});
  VekPrintCondition out;
  std::memset(&out, 0, sizeof out);
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8026, &out), 3);
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8551, &out), 2);
  // A machine of no listed series.
  VekPrintCondition untouched;
  // Filled with 0x5A so that any write to out shows up when it is checked afterwards.
  std::memset(&untouched, 0x5A, sizeof untouched);
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8111, &untouched), 0);
  EXPECT_EQ(+untouched.machine_id, 0x5A5A5A5A);
  // A drawing that cannot be opened gives 0.
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\missing.drw", 8026, &out), 0);
}

TEST_F(PInfoSheet, AConditionWithoutMachineEndsTheSearch) {
  const VekPrintCondition a = Condition(kMachine8021), none = Condition(0), c = Condition(kMachine8026);
  // Both drawings hold the matching condition in slot 3, after a slot 2 with no machine id.
  WriteDrawing("zero.drw", {&a, &none, &c});
  WriteDrawing("gap.drw", {&a, nullptr, &c});  // slot 2 not stored: read as zeros
  VekPrintCondition out;
  // The scan stops at slot 2 in both drawings, so slot 3 is never reached.
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\zero.drw", 8026, &out), 0);
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\gap.drw", 8026, &out), 0);
}

TEST_F(PInfoSheet, AVersion200ConditionBecomesTheSheet) {
  // The stored condition carries file flags, a background mark, no kind id and a dot-holder pen,
  // and is converted to version 200 before it is saved.
  VekPrintCondition stored = Condition(kMachine8026);
  stored.file_flags = 1;
  stored.background_marks[0] = 1;
  stored.block.drawing_kind_id = 0;
  stored.block.body.pens.rows[0].holder_kind = 16;
  stored.block.body.pens.rows[0].thickness = 3;
  stored.block.body.pens.rows[0].holder_pen = 1;
  VekPrn_PrintSheetToVer200(0, &stored);
  ASSERT_EQ(+stored.version_second, 200);
  WriteDrawing("d.drw", {&stored});

  VekPrintCondition sheet = Condition(101);  // a model-8026 machine: key 8026
  sheet.several_names = 1;
  // Machine 101 gives key 8026, which matches slot 1.
  ASSERT_EQ(VekPInfo_ReadPrintSheet("C:\\d.drw", &sheet), 1);
  EXPECT_EQ(+sheet.version_first, 300);
  EXPECT_EQ(+sheet.version_second, 300);
  EXPECT_STREQ(sheet.name, "ABC");  // zero-terminated again
  EXPECT_EQ(+sheet.machine_id, 8026);
  EXPECT_EQ(+sheet.block.second_machine_id, 8026);
  // several_names comes from the caller's sheet, not from the stored condition.
  EXPECT_EQ(+sheet.several_names, 1);
  EXPECT_EQ(+sheet.block.tail.pen_mode, 2);
  // The kind id is missing, so it comes from the header's "SURVEY" text via DRAWKIND.INI.
  EXPECT_EQ(+sheet.block.drawing_kind_id, 3);  // SURVEY
  for (const char* text : {sheet.info1, sheet.info2, sheet.info3}) EXPECT_STREQ(text, "ｼｰﾄ内蔵情報");
  EXPECT_EQ(+sheet.file_flags, 0);
  EXPECT_EQ(+sheet.background_marks[0], 0);
  EXPECT_EQ(+sheet.extent_x, 130.0 - 10.0);
  EXPECT_EQ(+sheet.extent_y, 170.0 - 20.0);
  // The machine is of model 8026: its dot-holder pen went to the ISO holder.
  EXPECT_EQ(+sheet.block.body.pens.rows[0].holder_kind, 20);
  EXPECT_EQ(+sheet.block.body.pens.rows[0].thickness, 18);
}

// Checks through VekPInfo_FindForMachine alone, so VekPInfo_AdoptSheet does not set pen mode 2
// here.
TEST_F(PInfoSheet, OnlyAPenOutputConditionIsBoundToTheMachinesPens) {
  struct Case {
    uint16_t output_code;
    int second_machine_id, pen_mode, drawing_kind_id;
  };
  // Output class 1 (pens) takes the machine as its second machine, pen mode
  // 2 and the header's drawing kind; class 2 keeps what was stored.
  const Case cases[] = {{1, 8026, 2, 3}, {2, 4242, 1, 0}};
  for (const Case& c : cases) {
    VekPrintCondition stored = Condition(kMachine8026, c.output_code);
    stored.block.second_machine_id = 4242;
    stored.block.tail.pen_mode = 1;
    stored.block.drawing_kind_id = 0;
    stored.file_flags = 1;
    WriteDrawing("d.drw", {&stored});
    VekPrintCondition out;
    std::memset(&out, 0, sizeof out);
    ASSERT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8026, &out), 1) << c.output_code;
    EXPECT_EQ(+out.machine_id, 8026);
    EXPECT_EQ(+out.block.second_machine_id, c.second_machine_id) << c.output_code;
    EXPECT_EQ(+out.block.tail.pen_mode, c.pen_mode) << c.output_code;
    EXPECT_EQ(+out.block.drawing_kind_id, c.drawing_kind_id) << c.output_code;
    // The drawing's size and the label whatever the class.
    EXPECT_EQ(+out.extent_x, 120.0);
    EXPECT_EQ(+out.extent_y, 150.0);
    EXPECT_STREQ(out.info3, "ｼｰﾄ内蔵情報");
    EXPECT_EQ(+out.file_flags, 0);
  }
}

TEST_F(PInfoSheet, AMachineWithoutModelHasKeyZero) {
  // Slot 2's machine, 604, has no series row.
  const VekPrintCondition a = Condition(kMachine8021), b = Condition(kMachineNoSeries);
  WriteDrawing("d.drw", {&a, &b});
  VekPrintCondition sheet = Condition(777);
  // Machine 777 has no model, so its key is 0. Key 0 and machine 604 give the same series while
  // 8021 does not, so slot 2 is taken and the machine id becomes the key 0.
  ASSERT_EQ(VekPInfo_ReadPrintSheet("C:\\d.drw", &sheet), 1);  // series 0 on both sides
  EXPECT_EQ(+sheet.machine_id, 0);
  VekPrintCondition other = Condition(102);
  const VekPrintCondition before = other;
  // Key 8551 matches neither slot, and the sheet must stay byte for byte as it was.
  EXPECT_EQ(VekPInfo_ReadPrintSheet("C:\\d.drw", &other), 0);
  EXPECT_EQ(std::memcmp(&other, &before, sizeof other), 0);
}

TEST_F(PInfoSheet, DrawingKindIds) {
  // Padded "SURVEY" maps to 3 through DRAWKIND.INI; an unknown name gives 9.
  EXPECT_EQ(VekImg_DrawIdOfName("SURVEY          "), 3);
  EXPECT_EQ(VekImg_DrawIdOfName("CASTLE"), 9);
  WriteDrawing("d.drw", {});
  int id = 5;
  // Kind 2 gives 9 without looking at the drawing.
  VekPInfo_DrawKindOf(2, "C:\\d.drw", &id);
  EXPECT_EQ(id, 9);
  VekPInfo_DrawKindOf(1, "C:\\d.drw", &id);
  EXPECT_EQ(id, 3);
  id = 5;
  // When the drawing is missing, id keeps the caller's 5.
  VekPInfo_DrawKindOf(1, "C:\\missing.drw", &id);
  EXPECT_EQ(id, 5);
}

// The library route with entries of the test: condition 1 of series 8021,
// condition 2 unreadable (the buffer untouched), condition 3 of series 8026.
int FakeOpen(DBCB*, const char*) { return 0; }
int FakeClose(DBCB*) { return 0; }
int FakeCheck(DBCB*) { return 1; }
int FakeRead(DBCB*, int16_t n, int, void* buffer, int32_t size) {
  // Refuses buffers below 2048 bytes; the tests that read slot 1 successfully depend on the caller
  // passing at least that much.
  if (n == 2 || size < 2048) return -1;
  const VekPrintCondition c = Condition(n == 1 ? kMachine8021 : kMachine8026);
  std::memcpy(buffer, &c, sizeof c);
  return 0;
}

// The hook claims every drawing so that VekPInfo_QueryUseThis picks the library route, and the
// four entries are replaced by the fakes.
class PInfoLibrary : public PInfoRoot {
 protected:
  void SetUp() override {
    PInfoRoot::SetUp();
    module_ = VekSpInfo_Register();
    VekSpInfo_SetClaimForTests([](const char*) { return true; });
    Kernel_AddModuleProc(module_, "Q2sPInfo_DB_OPEN_forRead", reinterpret_cast<FARPROC>(&FakeOpen));
    Kernel_AddModuleProc(module_, "Q2sPInfo_DB_CLOSE", reinterpret_cast<FARPROC>(&FakeClose));
    Kernel_AddModuleProc(module_, "Q2sPInfo_PRTJKN_CHKREP", reinterpret_cast<FARPROC>(&FakeCheck));
    Kernel_AddModuleProc(module_, "Q2sPInfo_PRTJKN_INFREP", reinterpret_cast<FARPROC>(&FakeRead));
  }
  // Clears the hook and registers the module again so that the replaced entries do not reach later
  // tests.
  void TearDown() override {
    VekSpInfo_SetClaimForTests({});
    VekSpInfo_Register();
  }
  HMODULE module_ = 0;
};

TEST_F(PInfoLibrary, AnUnreadableConditionEndsTheSearch) {
  WriteDrawing("d.drw", {});
  VekPrintCondition out;
  // Condition 2's read fails: it must not pass for condition 1 again and
  // let the search run on to condition 3.
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8026, &out), 0);
  // Key 8021 matches slot 1 before the failing slot is read.
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8021, &out), 1);
  EXPECT_EQ(Kernel_ModuleLoadCount(module_), 0);  // nothing stays loaded
}

TEST_F(PInfoLibrary, AMissingEntryRefusesTheOpen) {
  WriteDrawing("d.drw", {});
  // With one entry null, the open refuses, the handle is cleared, and a search finds nothing.
  Kernel_AddModuleProc(module_, "Q2sPInfo_PRTJKN_CHKREP", nullptr);
  VekPInfoReader reader;
  reader.use_library = 1;
  EXPECT_EQ(VekPInfo_DbOpen(&reader, "C:\\d.drw"), 1);
  EXPECT_EQ(reader.library, 0u);
  VekPrintCondition out;
  EXPECT_EQ(VekPInfo_FindForMachine("C:\\d.drw", 8021, &out), 0);
  EXPECT_EQ(Kernel_ModuleLoadCount(module_), 0);
}

TEST_F(PInfoLibrary, WithoutTheLibraryNoDrawingIsClaimed) {
  EXPECT_NE(VekPInfo_QueryUseThis("C:\\d.drw"), 0);
  // With the query entry null, the library is loaded but cannot answer, which gives 0.
  Kernel_AddModuleProc(module_, "Q2sPInfo_QueryUsethisProc", nullptr);
  EXPECT_EQ(VekPInfo_QueryUseThis("C:\\d.drw"), 0);
  VekSpInfo_Register();
  // With the module gone, neither the query nor a library-route open can load the library; the
  // open returns 1.
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kSpInfoModuleName));
  EXPECT_EQ(VekPInfo_QueryUseThis("C:\\d.drw"), 0);
  VekPInfoReader reader;
  reader.use_library = 1;
  EXPECT_EQ(VekPInfo_DbOpen(&reader, "C:\\d.drw"), 1);
}

}  // namespace
