// The dispatch's printer check: a machine whose substitute printers
// (PRNDRV.INI) are none of them installed warns the operator, who may let
// the job go out or stop it.
#include <cups/cups.h>

#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/config.h"
#include "platform/print/printer_dc.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

// The boxes shown ("caption|text") and the answer every box gets.
struct Asked {
  std::vector<std::string> boxes;
  int answer = IDOK;
};
Asked& Asks() {
  static Asked asked;
  return asked;
}

class DispatchPrinterCheck : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    std::filesystem::create_directories(root_.dir() + "/sheets");
    UsePdfPrinters("[printer Office Laser]\ntype = pdf\nfolder = C:\\print\\pdf\nmedia = A4\n");
    Asks() = Asked{};
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char* caption, UINT) -> int {
      Asks().boxes.push_back(std::string(caption) + "|" + text);
      return Asks().answer;
    });
  }
};

TEST_F(DispatchPrinterCheck, NoInstalledSubstitutePrinterAsksAndCancelKeepsTheJob) {
  const std::string warning =
      "ＶＥＫ　TESTPLOT|プリンタ[nowhere]がインストールされていません。\n"
      "現在の状態では、ＶＥＫは最高のパフォーマンスを発揮する事ができません。\n"
      "プリンタドライバ[nowhere]をインストールしてください。\n\n"
      "印刷を続行する場合は[OK]、中断する場合は[ｷｬﾝｾﾙ]をｸﾘｯｸしてください。";
  struct Case {
    const char* what;
    const char* list;  // the machine's SUBSTITUTE_PRNDRV line; null: none
    int answer;
    bool asked, printed;
  } cases[] = {
      {"no list", nullptr, IDOK, false, true},
      {"a list of blanks", " ,\t, ", IDCANCEL, false, true},
      {"the second entry installed (part of its name, any case)", "nowhere, office", IDCANCEL, false, true},
      {"none installed, OK", " , nowhere , elsewhere", IDOK, true, true},
      {"none installed, Cancel", "nowhere, elsewhere", IDCANCEL, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(root_.dir() + "/sheets/PRNDRV.INI")
        << "[SUBSTITUTE_PRNDRV]\r\n102 = nowhere\r\n" << (c.list ? "101 = " + std::string(c.list) + "\r\n" : "");
    std::filesystem::remove(log_);
    Asks() = Asked{};
    Asks().answer = c.answer;
    SetMode(2);
    PostJob("CHECKED");
    Ui_Pump();
    // The start rule hands the head out (continuous mode).
    SetMode(3);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE), 0);
    WaitIdle();
    EXPECT_EQ(Asks().boxes, c.asked ? std::vector<std::string>{warning} : std::vector<std::string>{});
    EXPECT_EQ(Log().rfind("DRVVK.EXE|", 0) == 0, c.printed) << Log();
    EXPECT_EQ(VekQueue_Count(), c.printed ? 0 : 1);
    if (!c.printed) {
      // Stopped before anything went out: the head awaits an instruction.
      EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
      EXPECT_FALSE(VekSpool_Ctx().dispatched);
    }
    VekQueue_Free();
    VekSpool_FillList(dialog_);
  }
}

TEST_F(DispatchPrinterCheck, ACancelledPrinterMachinesHeadAwaitsAnInstructionAgain) {
  // A machine printing through a printer queue: the start rule shows its
  // head as printing before the dispatch asks.
  DevInfRow row{};
  row.mid = kMid;
  row.printdriver = 1;
  ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), &row, 1), 1);
  VekSpool_Ctx().def.common.connection_kind = 10;
  std::ofstream(root_.dir() + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n101 = nowhere\r\n";
  Asks().answer = IDCANCEL;
  SetMode(3);
  PostJob("HELD");
  WaitIdle();
  VekSpool_Ctx().def.common.connection_kind = 0;
  ASSERT_EQ(Asks().boxes.size(), 1u);
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStart)));
}

}  // namespace
