// The simple print settings dialog 400 with its print-object control group,
// answered through the dialog hook from the main dialog's button 126.
#include <functional>

#include "spooler/printobj/print_object.h"
#include "platform/user/input.h"
#include "spooler/dialogs/print_object_ctl.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "spooler/maindialog/tests/print_object_testing.h"

using spooltest::IndexOf;
using spooltest::Items;

namespace {

// Sets how the test answers the dialog.
void DriveSettings(std::function<void(HWND)> drive) { spooltest::DriveDialog("簡易印刷設定", std::move(drive)); }

// Machine 101 of the fixture under a raster or printer model.
class SimpleSettings : public spooltest::PrintObjectDialog {
 protected:
  // Adds nothing to the print-object fixture's setup; each test picks its machine model with
  // UseModel before queueing a job.
  void SetUp() override {
    PrintObjectDialog::SetUp();
  }
  // Clears the answer set by DriveSettings before the fixture's teardown, so a lambda that
  // captured this test's locals is not run by a later dialog.
  void TearDown() override {
    spooltest::DriveDialog(nullptr, nullptr);
    PrintObjectDialog::TearDown();
  }
  // Reads the standard input values out of the record's print block; the tests check the stored
  // choices through it, not through raw fields.
  VekStdInput InputOf(const VekSheetRecord* record) {
    VekStdInput input;
    VekR3Ctl_Object_GetPshtoStanderdInput(&record->print, &input);
    return input;
  }
};

// The whole record is copied before the dialog so that a Cancel after clicking Fast can be checked
// byte for byte with memcmp over sizeof the record.
TEST_F(SimpleSettings, CancelKeepsEveryByte) {
  UseModel(8501);
  VekSheetRecord* head = Queue("PLAN.DWG");
  const VekSheetRecord before = *head;
  bool shown = false;
  DriveSettings([&](HWND dialog) {
    shown = true;
    Ui_ClickItem(dialog, kPrnObjQualityFast);
    Ui_ClickItem(dialog, IDCANCEL);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolSimple, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(std::memcmp(&before, VekQueue_SheetRecord(1, 0), sizeof before), 0);
}

TEST_F(SimpleSettings, ConfirmStoresTheChoiceAndTheNamesSourceKind) {
  struct Case {
    const char* name;
    int source_kind;
  } cases[] = {{"PLAN.DWG", 3}, {"photo.tif", 102}, {"PLAN", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(VekPrnObj_SourceKindOfName(c.name), c.source_kind) << c.name;
  }
  UseModel(8501);
  Queue("PLAN.DWG");
  DriveSettings([](HWND dialog) {
    Ui_ClickItem(dialog, kPrnObjQualityFast);
    Ui_ClickItem(dialog, kPrnObjMono);
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolSimple, 0);
  Ui_Pump();
  const VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
  // The unary plus prints a narrow field as a number; "PLAN.DWG" must have stored 3, as checked in
  // the cases above.
  EXPECT_EQ(+head->print.block.tail.source_kind, 3);
  VekStdInput input = InputOf(head);
  // Fast quality is stored as 1 and mono colour as 2.
  EXPECT_EQ(VekStdInput_Get(&input, kStdQuality), 1);
  EXPECT_EQ(VekStdInput_Get(&input, kStdColour), 2);
}

TEST_F(SimpleSettings, CutSheetsOfModel8501FitTheDocumentOnB5) {
  UseModel(8501);
  Queue("SMALL");
  std::vector<std::string> papers;
  DriveSettings([&](HWND dialog) {
    // The feed item is chosen by its data value 3 through IndexOf, because its index in the list
    // need not be 3; the paper list is read after that change.
    Ui_SelectItem(GetDlgItem(dialog, kPrnObjFeed), IndexOf(dialog, kPrnObjFeed, 3));
    papers = Items(dialog, kPrnObjPaper);
    Ui_ClickItem(dialog, kPrnObjFitDocument);
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolSimple, 0);
  Ui_Pump();
  // With feed 3 on model 8501 the paper list ends at B5, and fitting the 100 x 100 mm document set
  // by Queue picks series B, number 5, at scale -1.
  EXPECT_EQ(papers, (std::vector<std::string>{"Ａ０", "Ａ１", "Ａ２", "Ａ３", "Ａ４", "Ｂ１", "Ｂ２", "Ｂ３", "Ｂ４", "Ｂ５"}));
  VekStdInput input = InputOf(VekQueue_SheetRecord(1, 0));
  EXPECT_EQ(VekStdInput_Get(&input, kStdFeed), 3);
  EXPECT_EQ(VekStdInput_Get(&input, kStdSeries), kVekPaperKindB);
  EXPECT_EQ(VekStdInput_Get(&input, kStdNumber), 5);
  EXPECT_EQ(VekStdInput_Get(&input, kStdScale), -1);  // 等倍
}

TEST_F(SimpleSettings, FitTheFrameGivesScaleMinusThreeWithTheFlag) {
  UseModel(8021);
  Queue("FRAME");
  DriveSettings([](HWND dialog) {
    // The scale item is found by its data kPrnObjScaleFitFrame; confirming it stores scale
    // selection -3 together with the fit-frame flag 1.
    Ui_SelectItem(GetDlgItem(dialog, kPrnObjScale), IndexOf(dialog, kPrnObjScale, kPrnObjScaleFitFrame));
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolSimple, 0);
  Ui_Pump();
  const VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
  EXPECT_EQ(+head->print.scale_selection, -3);
  VekStdInput input = InputOf(head);
  EXPECT_EQ(VekStdInput_Get(&input, kStdFitFrame), 1);
}

TEST_F(SimpleSettings, TheRipEngineOfModel8551PrintsInColour) {
  UseModel(8551);
  Queue("RIP");
  std::string engine_label;
  DriveSettings([&](HWND dialog) {
    char text[32] = "";
    GetDlgItemTextA(dialog, kPrnObjRaster1, text, sizeof text);
    engine_label = text;
    Ui_ClickItem(dialog, kPrnObjRaster1);  // 使用する
    // With the engine on, this click has no effect, so colour stays 1 where the mono click in the
    // confirm test stored 2.
    Ui_ClickItem(dialog, kPrnObjMono);      // disabled with the engine
    Ui_ClickItem(dialog, IDOK);
  });
  SendMessageA(dialog_, WM_COMMAND, kSpoolSimple, 0);
  Ui_Pump();
  EXPECT_EQ(engine_label, "使用する");
  VekStdInput input = InputOf(VekQueue_SheetRecord(1, 0));
  EXPECT_EQ(VekStdInput_Get(&input, kStdRasterKind), 1);
  EXPECT_EQ(VekStdInput_Get(&input, kStdColour), 1);
}

}  // namespace
