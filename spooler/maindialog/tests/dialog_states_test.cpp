// The main dialog's answers to the device states, to tool end codes it
// does not own and to a changed printer configuration.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/print/printers.h"
#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "tools/devlink/dev_records.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

namespace {

class SpoolStates : public SpoolDialog {
 protected:
  void SetUp() override {
    // An earlier test's dialog may have run the shut-down in this process.
    VekSpool_Ctx().shutting_down = false;
    SpoolDialog::SetUp();
  }
  // The head handed out and printing, as after a dispatch.
  void PrintingHead(const char* name) {
    PostJob(name);
    Ui_Pump();
    ASSERT_GE(VekQueue_Count(), 1);
    VekSpool_ShowHead(dialog_, kVekJobPrinting);
    VekSpool_Ctx().dispatched = true;
  }
  void Status(int state, int sub_state = 0) {
    DevStatusMsg message{};
    message.kind = kDevStatusKind;
    message.state = static_cast<int16_t>(state);
    message.sub_state = static_cast<int16_t>(sub_state);
    SendMessageA(dialog_, kSpoolMsgStatus, 0, reinterpret_cast<LPARAM>(&message.lead));
  }
  int SaveFiles() const {
    int count = 0;
    for (const std::string& name : FilesIn("/spool/101"))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".CTL") == 0) ++count;
    return count;
  }
};

// The colours 109 showed, in order: recorded as its text changes (the
// colour is set just before).
std::vector<int>& Colours() {
  static std::vector<int> colours;
  return colours;
}
WNDPROC g_static_proc = nullptr;
LRESULT RecordColour(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) Colours().push_back(VekSpool_StatusColour());
  return CallWindowProcA(g_static_proc, window, msg, wp, lp);
}

TEST_F(SpoolStates, TheEndOfASheetByItsDetailWordStopAndSpoolMode) {
  struct Case {
    int mode;
    int detail;
    bool stop_asked;
    bool finished;
    bool box;
  } cases[] = {
      {3, kSpoolEndDone, false, true, false},   {3, kSpoolEndFailed, false, false, true},
      {3, kSpoolEndFailed, true, true, false},  {2, kSpoolEndDone, false, false, false},
      {2, kSpoolEndFailed, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " detail " + std::to_string(c.detail) +
                 (c.stop_asked ? " stop" : ""));
    Boxes().clear();
    SetMode(2);
    PrintingHead("ENDS");
    SetMode(c.mode);
    VekSpool_Ctx().stop_asked = c.stop_asked;
    Status(3, c.detail);
    VekSpool_Ctx().stop_asked = false;
    EXPECT_FALSE(VekSpool_Ctx().dispatched);
    EXPECT_EQ(VekQueue_Count(), c.finished ? 0 : 1);
    if (!c.finished) {
      EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
      EXPECT_EQ(VekSpool_StatusColour(), kSpoolColourYellow);
    }
    EXPECT_EQ(Boxes().size(), c.box ? 1u : 0u);
    if (c.box && !Boxes().empty()) {
      EXPECT_EQ(Boxes()[0], "出力できませんでした");
    }
    // A second report of the same end changes nothing.
    int before = VekQueue_Count();
    Status(3, kSpoolEndDone);
    EXPECT_EQ(VekQueue_Count(), before);
    VekQueue_Free();
    VekSpool_FillList(dialog_);
  }
}

TEST_F(SpoolStates, ADeviceErrorShowsRedThenGreenUnlessAConfirmationIsOpen) {
  SetMode(2);
  PrintingHead("ERRS");
  HWND text = GetDlgItem(dialog_, kSpoolStateText);
  g_static_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordColour)));
  Colours().clear();
  Status(5);
  EXPECT_EQ(Colours(), (std::vector<int>{kSpoolColourRed, kSpoolColourGreen}));
  EXPECT_EQ(VekQueue_HeadState(), kVekJobPrinting);
  EXPECT_EQ(VekQueue_Count(), 1);
  // While the stop's confirmation is open the error is not shown.
  Colours().clear();
  VekSpool_Ctx().no_confirm_open = false;
  Status(5);
  VekSpool_Ctx().no_confirm_open = true;
  EXPECT_TRUE(Colours().empty());
  SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_static_proc));
  EXPECT_TRUE(Boxes().empty());
  VekSpool_Ctx().dispatched = false;
}

TEST_F(SpoolStates, ADriverThatEndedAbnormallyEndsTheSpoolerWithItsListSaved) {
  for (int state : {6, 255}) {
    SCOPED_TRACE(state);
    Boxes().clear();
    SetMode(2);
    PrintingHead("FIRST");
    PostJob("SECOND");
    Ui_Pump();
    ASSERT_FALSE(VekSpool_Ctx().shutting_down);
    ASSERT_TRUE(IsWindow(dialog_));
    Status(state);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "ﾄﾞﾗｲﾊﾞが異常終了しました｡再起動して下さい｡[TESTPLOT]");
    EXPECT_FALSE(IsWindow(dialog_));
    // Both jobs saved for the next start, the head awaiting an instruction.
    EXPECT_EQ(SaveFiles(), 2);
    EXPECT_EQ(VekQueue_Count(), 0);  // saved and freed
    // A fresh dialog for the next case; the saved jobs come back with it.
    MSG quit;
    while (PeekMessageA(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    VekSpool_Ctx().shutting_down = false;
    ASSERT_GE(VekSpool_QueueRestore(), 0);
    EXPECT_EQ(VekQueue_Count(), 2);
    EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
    VekQueue_Free();
    for (const std::string& name : FilesIn("/spool/101")) std::filesystem::remove_all(root_.dir() + "/spool/101/" + name);
    dialog_ = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, VekSpool_DialogProc);
    ASSERT_NE(dialog_, 0u);
  }
}

TEST_F(SpoolStates, EndCodesOfOtherToolsAndPrinterChanges) {
  SetMode(2);
  PostJob("ONE");
  Ui_Pump();
  // Code 9 (a launch of no known kind) changes nothing; 7 and 36 enable.
  VekSpool_DisableAll(dialog_);
  SendMessageA(dialog_, kSpoolMsgToolEnd, 0, 9);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));
  for (int code : {7, 36}) {
    VekSpool_DisableAll(dialog_);
    SendMessageA(dialog_, kSpoolMsgToolEnd, 0, code);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList))) << code;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStart))) << code;
  }
  // "devices" in any case announces a printer change to the dialog itself.
  struct Case {
    const char* section;
    bool posted;
  } cases[] = {{"devices", true}, {"DEVICES", true}, {"Devices", true}, {"windows", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section ? c.section : "null");
    SendMessageA(dialog_, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(c.section));
    MSG msg;
    EXPECT_EQ(PeekMessageA(&msg, dialog_, kSpoolMsgPrinters, kSpoolMsgPrinters, PM_REMOVE) != 0, c.posted);
  }
}

TEST_F(SpoolStates, EnablingFollowsTheListAndTheHeadsState) {
  // Device class 1 and output kind 5 (the fixture's machine).
  struct Row {
    int control;
    bool empty, waiting, printing;
  } rows[] = {
      {kSpoolList, true, true, true},          {kSpoolSheetTool, true, true, true},
      {kSpoolPaperTool, false, true, false},   {kSpoolStart, false, true, false},
      {kSpoolPenCheck, false, true, false},    {kSpoolStop, false, false, true},
      {kSpoolEnd, false, true, false},         {kSpoolHardware, false, true, false},
      {kSpoolPaper, false, true, false},       {kSpoolPenGroup, false, true, false},
      {kSpoolSpecial, true, true, false},      {kSpoolPrinter, false, true, false},
      {kSpoolSimple, false, false, false},     {kSpoolMove, false, true, true},
      {kSpoolDelete, false, false, false},     {kSpoolToTop, false, false, false},
  };
  auto check = [&](const char* when, bool Row::*column) {
    for (const Row& row : rows)
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog_, row.control)) != 0, row.*column) << when << " " << row.control;
  };
  check("empty", &Row::empty);
  SetMode(2);
  PostJob("HEAD");
  PostJob("BEHIND");
  Ui_Pump();
  check("waiting", &Row::waiting);
  PrintingHead("THIRD");
  VekSpool_Enable(dialog_);
  check("printing", &Row::printing);
  // A selected line behind the head enables delete and to-top.
  SendDlgItemMessageA(dialog_, kSpoolList, LB_SETSEL, TRUE, 0);
  SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolList, LBN_SELCHANGE), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolDelete)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolToTop)));
  VekSpool_Ctx().dispatched = false;
}

TEST_F(SpoolStates, DeviceClassTwoEnablingFollowsTheSheetKindAndTheColourModeUse) {
  // A waiting head on a device class 2 machine; 126 (simple settings) only
  // where the device information offers the colour modes for the sheet's
  // machine.
  struct Row {
    int kind;
    int colour_mode;
    bool pen_check, paper, simple;
  } rows[] = {
      {kVekSheetDrawing, 1, true, true, true},
      {kVekSheetDrawing, 0, true, true, false},
      {kVekSheetText, 1, false, true, true},
      {kVekSheetFtf, 1, false, false, true},
      {kVekSheetFtf, 0, false, false, false},
  };
  VekSpool_Ctx().def.common.device_class = 2;
  SetMode(2);
  for (const Row& row : rows) {
    SCOPED_TRACE("kind " + std::to_string(row.kind) + " colour mode " + std::to_string(row.colour_mode));
    DevInfRow info{};
    info.mid = kMid;
    info.colormode = row.colour_mode;
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), &info, 1), 1);
    PostJob("CLASS2", 1, row.kind);
    Ui_Pump();
    ASSERT_EQ(VekQueue_HeadState(), kVekJobInstruction);
    VekSpool_Enable(dialog_);
    auto on = [&](int id) { return IsWindowEnabled(GetDlgItem(dialog_, id)) != 0; };
    EXPECT_TRUE(on(kSpoolStart));
    EXPECT_FALSE(on(kSpoolPaperTool));
    EXPECT_FALSE(on(kSpoolSpecial));
    EXPECT_EQ(on(kSpoolPenCheck), row.pen_check);
    EXPECT_EQ(on(kSpoolPenGroup), row.pen_check);
    EXPECT_EQ(on(kSpoolPaper), row.paper);
    EXPECT_EQ(on(kSpoolSimple), row.simple);
    VekQueue_Free();
    VekSpool_FillList(dialog_);
  }
}

// The stand-in dispatch's answer: 1 the head went out (and stays printing),
// 0 it could not.
int g_dispatch_answer = 1;
int AnswerDispatch(HWND) { return g_dispatch_answer; }

TEST_F(SpoolStates, AFinishedHeadRenumbersTheLinesAndTheNextStartSetsTheControls) {
  struct Stub {
    Stub() { VekSpool_SetDispatchStub(AnswerDispatch); }
    ~Stub() { VekSpool_SetDispatchStub(nullptr); }
  } stub;
  g_dispatch_answer = 1;
  const std::vector<std::string> names = {"HEAD", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                          "A SHEET NAME OF TWENTY-FIVE", "L"};
  SetMode(3);
  for (const std::string& name : names) PostJob(name.c_str());
  Ui_Pump();
  auto lines_are = [&](size_t first_name) {
    const int count = static_cast<int>(SendDlgItemMessageA(dialog_, kSpoolList, LB_GETCOUNT, 0, 0));
    ASSERT_EQ(count, static_cast<int>(names.size() - first_name));
    for (int i = 0; i < count; ++i) {
      char display[80] = "";
      VekQueueNode_Display(VekQueue_JobNode(i + 2), display, sizeof display);
      char expected[160];
      std::snprintf(expected, sizeof expected, "%3d %-21.21s %s", i + 1, names[first_name + i].c_str(), display);
      char line[160] = "";
      SendDlgItemMessageA(dialog_, kSpoolList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
      EXPECT_STREQ(line, expected);
    }
  };
  auto enabled_as = [&](const char* when, bool waiting) {
    for (int control : {kSpoolStart, kSpoolPaperTool, kSpoolEnd, kSpoolPrinter})
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog_, control)) != 0, waiting) << when << " " << control;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStop)) != 0, !waiting) << when;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolMove))) << when;
  };
  ASSERT_EQ(VekQueue_HeadState(), kVekJobPrinting);
  lines_are(1);
  enabled_as("first head out", false);
  // Each end hands the next head out at once: the lines move up by one.
  Status(3);
  ASSERT_EQ(VekQueue_HeadState(), kVekJobPrinting);
  lines_are(2);
  enabled_as("next head out", false);
  // A start that fails leaves the head awaiting an instruction.
  g_dispatch_answer = 0;
  Status(3);
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  lines_are(3);
  enabled_as("next start failed", true);
}

// No print system answers: a machine whose sheets print to a file printer
// of vek.conf shows its sheets' own states, while sheets bound for a queue
// of the print system, or for no printer found, show the warning instead.
TEST_F(SpoolStates, NoPrintSystemWarnsOnlyWhereTheSheetsWaitForIt) {
  UsePdfPrinters("[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4\n");
  Prn_SetQueueBackend(nullptr);  // CUPS, at a socket nobody serves
  ASSERT_TRUE(testwait::Until([] { return Prn_PrintSystemState() == PrnAnswerState::kNotAnswering; }, 10000));
  std::filesystem::create_directories(root_.dir() + "/sheets");
  VekSpool_Ctx().def.common.connection_kind = 10;  // prints through a printer queue
  SetMode(2);
  const std::string warning = "印刷システムが応答しません";
  struct Case {
    const char* what;
    const char* substitute;  // PRNDRV.INI's printer of machine 101
    bool warned;
  } cases[] = {
      {"the file printer", "VEK PDF", false},
      {"a queue of the print system", "Office Queue", true},
      {"no printer named", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(root_.dir() + "/sheets/PRNDRV.INI", std::ios::trunc)
        << "[SUBSTITUTE_PRNDRV]\r\n101=" << c.substitute << "\r\n";
    for (bool listed : {false, true}) {
      if (listed) {
        PostJob("WAITS");
        Ui_Pump();
        ASSERT_EQ(VekQueue_Count(), 1);
      }
      VekSpool_ShowHead(dialog_, 4);
      char text[128] = "";
      GetDlgItemTextA(dialog_, kSpoolStateText, text, sizeof text);
      const std::string own = listed ? VekQueue_StateText(VekQueue_HeadState()) : "印刷するシートはありません";
      if (c.warned) EXPECT_EQ(text, warning) << listed;
      else EXPECT_EQ(std::string(text).rfind(own, 0), 0u) << text;
    }
    VekQueue_Free();
    VekSpool_FillList(dialog_);
  }
  VekSpool_Ctx().def.common.connection_kind = 0;
}

}  // namespace
