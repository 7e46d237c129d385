// Machine 101 as a printer-driver machine: the printer property file a
// received job gets, the start rule's and the manual start's questions
// while the head has none, and the printer selection that answers them.
#include <cups/cups.h>

#include "maker/devinfo/devinfo_writer.h"
#include "maker/resources/resources.h"
#include "platform/kernel/config.h"
#include "platform/print/printer_dc.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

// The printer selection (template 4100): picks the entry or cancels.
struct PrinterPick {
  std::string entry;  // empty: Cancel
  int shown = 0;
};
PrinterPick& Pick() {
  static PrinterPick pick;
  return pick;
}

void DrivePrinterSelect(HWND dialog, int, void*) {
  Pick().shown++;
  HWND list = GetDlgItem(dialog, 4101);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && !Pick().entry.empty(); ++i) {
    char text[256] = "";
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    if (Pick().entry != text) continue;
    SendMessageA(list, LB_SETCURSEL, i, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(4101, LBN_SELCHANGE), static_cast<LPARAM>(list));
  }
  SendMessageA(dialog, WM_COMMAND, Pick().entry.empty() ? IDCANCEL : IDOK, 0);
}

// Answers of the message boxes in order (then OK), and the texts seen.
struct Answers {
  std::vector<int> script;
  std::vector<std::string> texts;
};
Answers& BoxAnswers() {
  static Answers answers;
  return answers;
}

class PrinterProps : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    UsePdfPrinters(
        "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4 A3\n"
        "[printer Office Laser]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4\n");
    VekRes_Register();
    DevInfRow row{};
    row.mid = kMid;
    row.printdriver = 1;
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), &row, 1), 1);
    VekSpool_Ctx().def.common.connection_kind = 10;
    BoxAnswers() = Answers{};
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) -> int {
      BoxAnswers().texts.push_back(text);
      if (BoxAnswers().script.empty()) return IDOK;
      int answer = BoxAnswers().script.front();
      BoxAnswers().script.erase(BoxAnswers().script.begin());
      return answer;
    });
    Pick() = PrinterPick{};
    Ui_SetDialogHook(DrivePrinterSelect, nullptr);
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    SpoolDialog::TearDown();
    VekSpool_Ctx().def.common.connection_kind = 0;
    unsetenv("CUPS_SERVER");
  }
  // A waiting job whose ".PPT" is gone; its path.
  std::string QueueWithoutPpt(const char* name) {
    SetMode(2);
    PostJob(name);
    Ui_Pump();
    char drawing[96] = "";
    VekSheet_DrawingPath(VekQueue_SheetRecord(1, 0), drawing, sizeof drawing);
    std::string ppt = std::string(drawing).substr(0, std::string(drawing).rfind('.')) + ".PPT";
    std::filesystem::remove(root_.dir() + "/spool/101/" + ppt.substr(ppt.rfind('\\') + 1));
    VekQueue_SheetRecord(1, 0)->print.file_flags = 0;
    return ppt;
  }
  static const char* const kAskStart;
  static const char* const kAskManual;
  static const char* const kAskDrop;
};
const char* const PrinterProps::kAskStart = "このデータは出力先のプリンタドライバが未設定です。\nドライバを選択してください";
const char* const PrinterProps::kAskManual = "このデータは出力先のプリンタドライバが未設定です。\n今すぐ、ドライバを選択しますか？";
const char* const PrinterProps::kAskDrop = "このデータの印刷を取りやめますか？";

TEST_F(PrinterProps, AReceivedJobGetsTheDefaultPrinterAndPrintsWithIt) {
  SetMode(3);
  PostJob("DEFAULTS");
  WaitIdle();
  EXPECT_EQ(VekQueue_Count(), 0);
  const std::string log = Log();
  // The driver parameter file names the job's ".PPT", which held the default
  // printer's settings.
  size_t at = log.find("  > PPTFILE = [C:\\spool\\101\\");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.substr(log.find(']', at) - 4, 4), ".PPT") << log;
  EXPECT_TRUE(BoxAnswers().texts.empty());
  EXPECT_EQ(Pick().shown, 0);
}

TEST_F(PrinterProps, TheStartRuleAsksUntilAPrinterIsChosenOrTheJobDropped) {
  // Cancel, then keep it (Cancel), then choose: the selection writes the
  // file and the job prints with it.
  std::string ppt = QueueWithoutPpt("CHOOSE");
  BoxAnswers().script = {IDCANCEL, IDCANCEL, IDOK};
  Pick().entry = "Office Laser";
  SetMode(3);
  SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE), 0);
  WaitIdle();
  EXPECT_EQ((BoxAnswers().texts), (std::vector<std::string>{kAskStart, kAskDrop, kAskStart}));
  EXPECT_EQ(Pick().shown, 1);
  EXPECT_EQ(VekQueue_Count(), 0);
  EXPECT_NE(Log().find("  > PPTFILE = [C:\\spool\\101\\"), std::string::npos) << Log();

  // A selection closed without a printer asks again; dropping finishes the
  // job unprinted.
  std::filesystem::remove(log_);
  QueueWithoutPpt("DROP");
  BoxAnswers() = Answers{{IDOK, IDCANCEL, IDOK}, {}};
  Pick() = PrinterPick{};
  SetMode(3);
  SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE), 0);
  WaitIdle();
  EXPECT_EQ((BoxAnswers().texts), (std::vector<std::string>{kAskStart, kAskStart, kAskDrop}));
  EXPECT_EQ(Pick().shown, 1);
  EXPECT_EQ(VekQueue_Count(), 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(PrinterProps, AManualStartWithoutPrinterAsksAndStartsAgainAfterTheChoice) {
  const std::string ppt = QueueWithoutPpt("MANUAL");
  BoxAnswers().script = {IDCANCEL};
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  Ui_Pump();
  EXPECT_EQ((BoxAnswers().texts), (std::vector<std::string>{kAskManual}));
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);

  BoxAnswers() = Answers{};
  Pick().entry = "VEK PDF";
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  EXPECT_EQ((BoxAnswers().texts), (std::vector<std::string>{kAskManual}));
  EXPECT_EQ(Pick().shown, 1);
  EXPECT_NE(Log().find("  > PPTFILE = [C:\\spool\\101\\"), std::string::npos) << Log();
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_TRUE(VekQueue_SheetRecord(1, 0)->print.file_flags & kVekFileFlagPrinterProperties);
}

}  // namespace
