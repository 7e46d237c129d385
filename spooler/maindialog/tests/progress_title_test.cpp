// The progress window of printer machines (410) around a printing head, and
// the manual start's rewrite of a calculation sheet's title file.
#include <unistd.h>

#include "maker/settings/settings.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "tools/k3s/k3s_files.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

namespace {

std::string TextOf(HWND window) {
  char text[128] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Waits (pumping this thread) until the progress window is there or gone.
HWND WaitProgress(bool open) {
  for (int i = 0; i < 500; ++i) {
    HWND window = VekSpool_ProgressWindow();
    if ((window != 0) == open) return window;
    Ui_Pump();
    usleep(10000);
  }
  return VekSpool_ProgressWindow();
}

class ProgressWindow : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    // A printer machine whose jobs carry their printer property file.
    VekSpool_Ctx().def.common.connection_kind = 10;
  }
  void TearDown() override {
    VekSpool_ProgressClose();
    WaitProgress(false);
    unsetenv("SPOOLTEST_SLEEP_MS");
    SpoolDialog::TearDown();
    VekSpool_Ctx().def.common.connection_kind = 0;
  }
  void QueueWithPpt(const char* name) {
    SetMode(2);
    PostJob(name);
    Ui_Pump();
    char drawing[96] = "";
    VekSheet_DrawingPath(VekQueue_SheetRecord(1, 0), drawing, sizeof drawing);
    std::string native = root_.dir() + "/spool/101/" + std::string(drawing).substr(std::string(drawing).rfind('\\') + 1);
    std::ofstream(native.substr(0, native.rfind('.')) + ".PPT") << "printer";
  }
};

TEST_F(ProgressWindow, OpensWhileTheHeadPrintsAndItsButtonStopsWithoutAsking) {
  VekIni_WriteMid_Spl_ProgressBar(kMid, 1);
  setenv("SPOOLTEST_SLEEP_MS", "1500", 1);
  QueueWithPpt("PROGRESS");
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  HWND window = WaitProgress(true);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(TextOf(window), "印刷中...");
  EXPECT_EQ(TextOf(GetDlgItem(window, kProgressStopButton)), "印刷中止");
  EXPECT_EQ(TextOf(GetDlgItem(window, kProgressSheetName)), "PROGRESS");
  // Its stop button asks the main dialog to stop, with no confirmation.
  SendMessageA(window, WM_COMMAND, kProgressStopButton, 0);
  for (int i = 0; i < 100 && !VekSpool_Ctx().stop_asked; ++i) {
    Ui_Pump();
    usleep(10000);
  }
  EXPECT_TRUE(VekSpool_Ctx().stop_asked);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStop)));
  EXPECT_TRUE(Boxes().empty());
  // The sheet's end leaves the head waiting: the window goes.
  WaitIdle();
  EXPECT_EQ(WaitProgress(false), 0u);
  // Its own thread ends it.
  for (int i = 0; i < 300 && IsWindow(window); ++i) usleep(10000);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(ProgressWindow, StaysClosedWithTheSwitchOffAndNamesThePdfMakersWork) {
  VekIni_WriteMid_Spl_ProgressBar(kMid, 0);
  QueueWithPpt("QUIET");
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  Ui_Pump();
  EXPECT_EQ(VekSpool_ProgressWindow(), 0u);
  WaitIdle();
  EXPECT_EQ(VekSpool_ProgressWindow(), 0u);

  // It opens centred on the main dialog, not at the screen's corner.
  ShowWindow(dialog_, SW_RESTORE);
  VekSpool_ProgressOpen(dialog_, "BOOK", true);
  HWND window = WaitProgress(true);
  ASSERT_NE(window, 0u);
  RECT shown{}, owner{};
  GetWindowRect(window, &shown);
  GetWindowRect(dialog_, &owner);
  EXPECT_NEAR((shown.left + shown.right) / 2, (owner.left + owner.right) / 2, 1);
  EXPECT_NEAR((shown.top + shown.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
  EXPECT_EQ(TextOf(window), "ＰＤＦ作成...");
  EXPECT_EQ(TextOf(GetDlgItem(window, kProgressStopButton)), "作成中止");
  // A second open while one is there makes no second window.
  VekSpool_ProgressOpen(dialog_, "OTHER", true);
  EXPECT_EQ(WaitProgress(true), window);
  EXPECT_EQ(TextOf(GetDlgItem(window, kProgressSheetName)), "BOOK");
  VekSpool_ProgressClose();
  EXPECT_EQ(WaitProgress(false), 0u);
}

// A calculation sheet's record file naming its title file, and the title.
class CalcTitle : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    VekSpool_SetProgram("CSHTPRN.EXE", "spooltest-prog");
    std::filesystem::create_directories(root_.dir() + "/calc");
    std::vector<uint8_t> title(kK3sTitleHeadSize + kK3sTitleRecSize, 0);
    std::memcpy(title.data(), "S@*2OLD", 7);
    std::ofstream(root_.dir() + "/calc/TITLE.T", std::ios::binary)
        .write(reinterpret_cast<const char*>(title.data()), static_cast<std::streamsize>(title.size()));
  }
  void TearDown() override {
    VekSpool_SetProgram("CSHTPRN.EXE", nullptr);
    SpoolDialog::TearDown();
  }
  std::string Title() const { return progrun::ReadFile(root_.dir() + "/calc/TITLE.T"); }
  // A waiting sheet of `kind` whose data file is a calculation sheet's
  // record naming TITLE.T; the record's title field says NEWTITLE.
  void Queue(int kind) {
    SetMode(2);
    PostJob("CALC", 1, kind);
    Ui_Pump();
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    std::vector<uint8_t> record(kK3sLongSize, 0);
    const uint16_t count = 1;
    std::memcpy(&record[kK3sLongCount], &count, sizeof count);
    std::strcpy(K3s_RelatedPath(record.data(), 0), "C:\\calc\\TITLE.T");
    K3sRecStrConv(0, record.data());
    char data[96] = "";
    VekSheet_DrawingPath(head, data, sizeof data);
    std::string native = root_.dir() + "/spool/101/" + std::string(data).substr(std::string(data).rfind('\\') + 1);
    std::ofstream(native, std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    std::memcpy(reinterpret_cast<uint8_t*>(&head->print.block) + 37 + 7, "NEWTITLE", 9);
  }
};

TEST_F(CalcTitle, AManualStartRewritesTheTitleFileOnlyOfCalculationSheets) {
  const std::string before = Title();
  Queue(kVekSheetText);
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  EXPECT_NE(Log().find("TXTPRN.EXE|"), std::string::npos) << Log();
  EXPECT_EQ(Title(), before) << "a text's data file names no title file";
  SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);

  Queue(kVekSheetCalc);
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  EXPECT_NE(Log().find("CSHTPRN.EXE|"), std::string::npos) << Log();
  const std::string after = Title();
  EXPECT_EQ(after.substr(0, 4), "S@*2");
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("NEWTITLE"), std::string::npos);
}

}  // namespace
