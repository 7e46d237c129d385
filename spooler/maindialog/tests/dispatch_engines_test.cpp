// What the dispatch hands the plot driver and the engines, line by line:
// the driver's parameter file, the text and calculation-sheet engines'
// parameter files, the sheet kinds and images it refuses.
#include <cmath>
#include <regex>

#include "platform/kernel/crt.h"
#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

namespace {

class DispatchEngines : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    for (const char* program : {"CSHTPRN.EXE", "DRVVKFTF.EXE"}) VekSpool_SetProgram(program, "spooltest-prog");
    SetMode(2);
  }
  void TearDown() override {
    for (const char* program : {"CSHTPRN.EXE", "DRVVKFTF.EXE"}) VekSpool_SetProgram(program, nullptr);
    SpoolDialog::TearDown();
  }

  // Started by hand, printed, then ended by the operator.
  void PrintHead() {
    SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    WaitIdle();
    SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
  }
  static std::string DrawingOf(int sheet) {
    char path[MAX_PATH] = "";
    VekSheet_DrawingPath(VekQueue_SheetRecord(1, sheet), path, sizeof path);
    return path;
  }
  // The log with the temporary names the run made shown by their kind.
  std::string NamedLog() const {
    std::string log = Log();
    log = std::regex_replace(log, std::regex(R"(C:\\tmp\\101\\[0-9A-Fa-f-]+\.WF)"), "<WF>");
    return std::regex_replace(log, std::regex(R"(C:\\tmp\\101\\[0-9A-Fa-f-]+\.PMP)"), "<PMP>");
  }
};

TEST_F(DispatchEngines, TheDriversParameterFileLineByLine) {
  PostJob("PM", 2);
  Ui_Pump();
  VekQueue_SheetRecord(1, 0)->print.file_flags |= kVekFileFlagPrinterProperties;
  const std::string first = DrawingOf(0), second = DrawingOf(1);
  PrintHead();
  const std::string ppt = first.substr(0, first.rfind('.')) + ".PPT";
  EXPECT_EQ(NamedLog(), "DRVVK.EXE|C:\\tmp\\0\\101.PM\n"
                        "  > ALLCOUNT = 2\n"
                        "  > JOB = [" + first + "]\n"
                        "  > DESTINATION = [<PMP>]\n"
                        "  > PPTFILE = [" + ppt + "]\n"
                        "  > DRAFTFILE = [" + first + "]\n"
                        "  > SHEETFILE = [<WF>]\n"
                        "  > DRAFTFILE = [" + second + "]\n"
                        "  > SHEETFILE = [<WF>]\n");
  EXPECT_TRUE(FilesIn("/tmp/101").empty());
  // Only the operator's end was asked.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"印刷を終了します"});
}

TEST_F(DispatchEngines, TextAndCalculationSheetParameterFilesLineByLine) {
  // {data} is the sheet's own file, {ppt} that path with ".PPT".
  struct Case {
    const char* what;
    int kind;
    const char* spool_folder;  // null: the fixture's
    bool printer_properties;
    const char* log;
  } cases[] = {
      {"text", kVekSheetText, nullptr, false,
       "TXTPRN.EXE|{data}|<WF>\n  > TEXT LINE\n  > OUTPUT_ID PRINTER\n  > SHEETFILE <WF>\n  > TERMINATE\n"},
      {"text with a printer", kVekSheetText, nullptr, true,
       "TXTPRN.EXE|{data}|<WF>\n  > TEXT LINE\n  > OUTPUT_ID PRINTER\n  > SHEETFILE <WF>\n"
       "  > PROPERTYFILE {ppt}\n  > TERMINATE\n"},
      // A folder with a blank: the text's path is still one argument.
      {"text in a folder with a blank", kVekSheetText, "C:\\spool dir\\101", false,
       "TXTPRN.EXE|{data}|<WF>\n  > TEXT LINE\n  > OUTPUT_ID PRINTER\n  > SHEETFILE <WF>\n  > TERMINATE\n"},
      {"calculation sheet", kVekSheetCalc, nullptr, false,
       "CSHTPRN.EXE|<WF>\n  > PRINTFLG PRINTER\n  > SHEETID 2\n  > K3S {data}\n  > SHEETREC <WF>\n  > EOF\n"},
      {"calculation sheet with a printer", kVekSheetCalc, nullptr, true,
       "CSHTPRN.EXE|<WF>\n  > PRINTFLG PRINTER\n  > SHEETID 2\n  > K3S {data}\n  > SHEETREC <WF>\n"
       "  > PROPERTYFILE {ppt}\n  > EOF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(log_);
    if (c.spool_folder) {
      std::filesystem::create_directories(root_.dir() + "/spool dir/101");
      VekQueue_Configure(kMid, c.spool_folder, 0, "TEST");
    }
    PostJob("ENGINE", 1, c.kind);
    Ui_Pump();
    ASSERT_EQ(VekQueue_Count(), 1);
    if (c.printer_properties) VekQueue_SheetRecord(1, 0)->print.file_flags |= kVekFileFlagPrinterProperties;
    const std::string data = DrawingOf(0);
    if (c.spool_folder) {
      EXPECT_EQ(data.rfind(c.spool_folder, 0), 0u) << data;
    }
    FILE* file = crt_fopen(data.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("TEXT LINE\n", file);
    std::fclose(file);
    PrintHead();
    std::string expected = c.log;
    for (auto [key, value] : {std::pair<std::string, std::string>{"{data}", data},
                              {"{ppt}", data.substr(0, data.rfind('.')) + ".PPT"}})
      for (size_t at; (at = expected.find(key)) != std::string::npos;) expected.replace(at, key.size(), value);
    EXPECT_EQ(NamedLog(), expected);
    // The engine's parameter and print-sheet files are gone.
    EXPECT_TRUE(FilesIn("/tmp/101").empty());
    EXPECT_EQ(VekQueue_Count(), 0);
    if (c.spool_folder) VekQueue_Configure(kMid, "C:\\spool\\101", 0, "TEST");
  }
}

TEST_F(DispatchEngines, AnFtfSheetGoesWholeToItsEngine) {
  PostJob("FTF", 1, kVekSheetFtf);
  Ui_Pump();
  VekQueue_SheetRecord(1, 0)->print.file_flags |= kVekFileFlagPrinterProperties;
  const VekSheetRecord head = *VekQueue_SheetRecord(1, 0);
  const std::string data = DrawingOf(0);
  // The engine takes its time: its parameter file is read while it runs.
  setenv("SPOOLTEST_SLEEP_MS", "500", 1);
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  std::string param;
  for (int i = 0; i < 100 && param.empty(); ++i) {
    Ui_PumpUntil([](void*) { return false; }, nullptr, 10);
    for (const std::string& name : FilesIn("/tmp/101")) param = progrun::ReadFile(root_.dir() + "/tmp/101/" + name);
  }
  unsetenv("SPOOLTEST_SLEEP_MS");
  WaitIdle();
  SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
  // The whole record, as it stood in the list.
  ASSERT_EQ(param.size(), sizeof head);
  EXPECT_EQ(std::memcmp(param.data(), &head, sizeof head), 0);
  const std::string log = NamedLog();
  EXPECT_EQ(log.substr(0, log.find('\n') + 1),
            "DRVVKFTF.EXE|<WF>|" + data.substr(0, data.rfind('.')) + ".PPT\n");
  EXPECT_TRUE(FilesIn("/tmp/101").empty());
}

// An engine's exit code is read: only 0 puts the sheet out. Its input
// refused (1), nothing printed (2) or a missing engine fail the sheet, which
// stays at the head; a crash or a kill shows as an error in the list.
TEST_F(DispatchEngines, AnEnginesExitCodeDecidesTheSheetsEnd) {
  struct Case {
    const char* exit_code;  // null: the engine is missing
    const char* box;        // null: printed
    int state;
  } cases[] = {
      {"0", nullptr, 0},
      {"1", "出力できませんでした", kVekJobInstruction},
      {"2", "出力できませんでした", kVekJobInstruction},
      {"kill", "出力できませんでした", kVekJobError},
      {nullptr, "出力できませんでした", kVekJobInstruction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code ? c.exit_code : "missing");
    Boxes().clear();
    if (c.exit_code) setenv("SPOOLTEST_EXIT_DRVVKFTF", c.exit_code, 1);
    else VekSpool_SetProgram("DRVVKFTF.EXE", "no-such-program");
    PostJob("ENGINE", 1, kVekSheetFtf);
    Ui_Pump();
    SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    WaitIdle();
    unsetenv("SPOOLTEST_EXIT_DRVVKFTF");
    VekSpool_SetProgram("DRVVKFTF.EXE", "spooltest-prog");
    if (c.box) {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], c.box);
      EXPECT_EQ(VekQueue_HeadState(), c.state);
    } else {
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    }
    SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
    ASSERT_EQ(VekQueue_Count(), 0);
  }
}

// A sheet kind no engine takes, and images the driver cannot turn: refused
// with their messages, nothing run, the head kept for the operator.
TEST_F(DispatchEngines, RefusedSheetsRunNothing) {
  struct Case {
    const char* what;
    int kind;
    double angle;
    uint8_t print_items;
    const char* box;  // null: printed
  } cases[] = {
      {"kind 3", 3, 0, 1, "VekDrv_K3S_Print sheet_id Error"},
      {"an image at 0.3 rad", kVekSheetDrawing, 0.3, 0x05,
       "ｲﾒｰｼﾞは回転角が0ﾟ/90ﾟ/180ﾟ/270ﾟでないと印刷できません"},
      {"an image at a right angle", kVekSheetDrawing, M_PI / 2, 0x05, nullptr},
      {"no image printed at 0.3 rad", kVekSheetDrawing, 0.3, 0x01, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(log_);
    Boxes().clear();
    PostJob("REFUSED", 1, c.kind);
    Ui_Pump();
    VekPrintCondition& sheet = VekQueue_SheetRecord(1, 0)->print;
    sheet.drawing_flag = 1;
    sheet.committed_angle = c.angle;
    sheet.print_items = c.print_items;
    SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    WaitIdle();
    if (c.box) {
      EXPECT_EQ(Log(), "");
      ASSERT_GE(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], c.box);
      EXPECT_EQ(Boxes().back(), "出力できませんでした");
      EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
    } else {
      EXPECT_EQ(Log().rfind("DRVVK.EXE|", 0), 0u) << Log();
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    }
    SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
    ASSERT_EQ(VekQueue_Count(), 0);
  }
}

// F8 frees the spool mode list that the PDF maker's machine keeps fixed.
TEST_F(DispatchEngines, F8EnablesTheSpoolModeListOfThePdfMaker) {
  SetWindowLongPtrA(dialog_, DWLP_DLGPROC, 0);
  DestroyWindow(dialog_);
  VekSpool_Ctx().mid = 12003;
  dialog_ = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, VekSpool_DialogProc);
  ASSERT_NE(dialog_, 0u);
  HWND modes = GetDlgItem(dialog_, kSpoolModeList);
  EXPECT_FALSE(IsWindowEnabled(modes));
  EXPECT_EQ(SendMessageA(modes, CB_GETITEMDATA, SendMessageA(modes, CB_GETCURSEL, 0, 0), 0), 3);
  SendMessageA(dialog_, WM_COMMAND, kSpoolF8Command, 0);
  EXPECT_TRUE(IsWindowEnabled(modes));
  VekSpool_Ctx().mid = kMid;
}

}  // namespace
