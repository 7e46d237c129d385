// The launchers of the settings tools and the other programs the dialog
// starts: arguments, end codes, one pending launch at a time, and which
// programs are waited for.
#include "platform/kernel/crt.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/wait_until.h"
#include "spooler/dispatch/dispatch_files.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "spooler/launch/tool_launch.h"

using spooltest::SpoolDialog;

namespace {

class ToolLaunchTest : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    for (const char* program : kPrograms) VekSpool_SetProgram(program, "spooltest-prog");
  }
  void TearDown() override {
    for (const char* variable : {"SPOOLTEST_SLEEP_MS", "SPOOLTEST_SLEEP_MS_VEKHARD", "SPOOLTEST_SLEEP_MS_PREVIMG"})
      unsetenv(variable);
    for (const char* program : kPrograms) VekSpool_SetProgram(program, nullptr);
    SpoolDialog::TearDown();
  }

  // The next end code posted to the dialog, taken off its queue before the
  // dialog sees it; -1 when none came within `ms`.
  int NextEndCode(int ms) {
    MSG msg;
    const auto ended = [&] {
      return PeekMessageA(&msg, dialog_, kSpoolMsgToolEnd, kSpoolMsgToolEnd, PM_REMOVE) != FALSE;
    };
    return testwait::Until(ended, ms) ? static_cast<int>(msg.lParam) : -1;
  }
  // A frame file of one byte at a path with a blank in its name.
  std::string MakeFrame() {
    FILE* file = crt_fopen(kFrame, "wb");
    EXPECT_NE(file, nullptr);
    if (file) {
      std::fputc('x', file);
      std::fclose(file);
    }
    return kFrame;
  }
  static bool FrameExists() { return crt_access(kFrame, 0) == 0; }

  static constexpr const char* kFrame = "C:\\tmp\\101\\frame one.WF";
  static constexpr const char* kPrograms[] = {"VEKYOSHI.EXE", "VEKPEN.EXE",  "VEKPENAU.EXE", "VEKDEF.EXE",
                                              "KZM_100.EXE",  "PREVIMG.EXE", "VEKMETRA.EXE"};
};

TEST_F(ToolLaunchTest, ALaunchWhileOneIsPendingEndsAtOnceAndTheNextIsAcceptedAfterTheEnd) {
  MakeFrame();
  setenv("SPOOLTEST_SLEEP_MS_VEKHARD", "800", 1);
  EXPECT_EQ(VekTool_LaunchHard(dialog_, 77, 5, 2, kFrame), 1);
  // Another kind while the first is pending: its own end code, at once.
  EXPECT_EQ(VekTool_LaunchYoshi(dialog_, 77, 5, 2, kFrame), 0);
  EXPECT_EQ(NextEndCode(300), kToolPaperSettings);
  EXPECT_EQ(NextEndCode(5000), kToolHardware);
  // Exit 0: the frame stays for the dialog to read back.
  EXPECT_TRUE(FrameExists());
  // The arguments as the tool sees them; the blank stays inside one.
  EXPECT_EQ(Log(), "VEKHARD.EXE|C:\\tmp\\101\\frame one.WF|2|/Hp:77|/Ho:5\n  > x");

  // Free again: the print-condition pen tool, which fails.
  std::filesystem::remove(log_);
  setenv("SPOOLTEST_EXIT", "1", 1);
  EXPECT_EQ(VekTool_LaunchPenAu(dialog_, 77, 0, 1, kFrame, "C:\\tmp\\101\\list.ini"), 1);
  EXPECT_EQ(NextEndCode(5000), kToolPenGroup);
  EXPECT_EQ(Log().substr(0, Log().find('\n')),
            "VEKPENAU.EXE|C:\\tmp\\101\\frame one.WF|1|/Hp:77|/Ho:0|/P2:C:\\tmp\\101\\list.ini");
  // A non-zero exit takes the frame away.
  EXPECT_FALSE(FrameExists());

  // A program that does not start counts as a non-zero exit.
  MakeFrame();
  VekSpool_SetProgram("VEKPEN.EXE", "no-such-program");
  EXPECT_EQ(VekTool_LaunchPen(dialog_, 77, 0, 1, kFrame, nullptr), 1);
  EXPECT_EQ(NextEndCode(5000), kToolPenGroup);
  EXPECT_FALSE(FrameExists());
}

TEST_F(ToolLaunchTest, EachKindPostsItsEndCode) {
  const struct {
    int kind;
    int code;
  } cases[] = {{kToolLaunchHard, 35}, {kToolLaunchYoshi, 33}, {kToolLaunchPen, 34}, {0, 9}, {4, 9}, {7, 9}};
  for (const auto& c : cases) {
    VekTool_PostEnd(dialog_, c.kind);
    EXPECT_EQ(NextEndCode(0), c.code) << "kind " << c.kind;
  }
}

// VEKDEF does not hold the monitor lock or disable anything; its end gives
// the controls back, but not to a tool started meanwhile that still works
// on its frame.
TEST_F(ToolLaunchTest, TheDefaultsProgramsEndLeavesARunningToolsControlsDisabled) {
  SetMode(2);
  PostJob("DEF");
  Ui_Pump();
  SendMessageA(dialog_, WM_SYSCOMMAND, 0x84, 0);
  ASSERT_TRUE(Ui_PumpUntil([](void* log) { return progrun::ReadFile(*static_cast<std::string*>(log)) != ""; },
                           &log_, 5000));
  Ui_Pump();
  EXPECT_EQ(Log(), "VEKDEF.EXE|101\n");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));

  // VEKHARD runs long; VEKDEF, started after it, ends first.
  std::filesystem::remove(log_);
  setenv("SPOOLTEST_SLEEP_MS_VEKHARD", "1500", 1);
  SendMessageA(dialog_, WM_COMMAND, kSpoolHardware, 0);
  ASSERT_TRUE(VekSpool_Ctx().tool_running);
  SendMessageA(dialog_, WM_SYSCOMMAND, 0x84, 0);
  ASSERT_TRUE(Ui_PumpUntil([](void* log) { return progrun::ReadFile(*static_cast<std::string*>(log)) != ""; },
                           &log_, 5000));
  Ui_PumpUntil([](void*) { return false; }, nullptr, 200);
  ASSERT_EQ(Log(), "VEKDEF.EXE|101\n");
  EXPECT_TRUE(VekSpool_Ctx().tool_running);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolDelete)));
  ASSERT_TRUE(Ui_PumpUntil([](void*) { return !VekSpool_Ctx().tool_running; }, nullptr, 10000));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolList)));
}

TEST_F(ToolLaunchTest, ThePrintSheetProgramGetsTheMachineAndNetworkIds) {
  VekSpool_Ctx().net_id = 7;
  SendMessageA(dialog_, WM_COMMAND, kSpoolSheetTool, 0);
  ASSERT_TRUE(Ui_PumpUntil([](void* log) { return progrun::ReadFile(*static_cast<std::string*>(log)) != ""; },
                           &log_, 5000));
  EXPECT_EQ(Log(), "KZM_100.EXE|101|7\n");
  VekSpool_Ctx().net_id = 0;
  VekSpool_SetProgram("KZM_100.EXE", "no-such-program");
  EXPECT_EQ(VekTool_StartKzm100(0, 101, 0), 0);
}

TEST_F(ToolLaunchTest, TheSubmissionWaitsForVekmetraAndAnswersItsExitCode) {
  const struct {
    const char* exit_code;  // null: VEKMETRA missing
    int sent;
  } cases[] = {{"0", 1}, {"3", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_code ? c.exit_code : "missing");
    std::filesystem::remove(log_);
    if (c.exit_code) setenv("SPOOLTEST_EXIT", c.exit_code, 1);
    VekSpool_SetProgram("VEKMETRA.EXE", c.exit_code ? "spooltest-prog" : "no-such-program");
    EXPECT_EQ(VekMetra_Exec("C:\\data\\A B.TXT"), c.sent);
    if (c.exit_code) {
      const std::string log = Log();
      EXPECT_EQ(log.find("VEKMETRA.EXE|C:\\tmp\\101\\"), 0u) << log;
      EXPECT_NE(log.find("  > MID 101\n  > TEXT C:\\data\\A B.TXT\n  > CONTINUE 1\n"), std::string::npos) << log;
    }
    // The parameter file goes either way.
    EXPECT_TRUE(FilesIn("/tmp/101").empty());
  }
}

// The preview image maker reads the image-print list that the next sheet
// writes anew: the end of a sheet waits for it.
TEST_F(ToolLaunchTest, ThePreviewImageMakerIsWaitedForAtTheSheetsEnd) {
  std::filesystem::create_directories(root_.dir() + "/tmp/8501");
  setenv("SPOOLTEST_EXIT", "6", 1);
  EXPECT_EQ(VekTool_RunPrevImg("C:\\tmp\\0\\x y.PIM"), 6);
  EXPECT_EQ(Log(), "PREVIMG.EXE|C:\\tmp\\0\\x y.PIM\n");
  VekSpool_SetProgram("PREVIMG.EXE", "no-such-program");
  EXPECT_EQ(VekTool_RunPrevImg("C:\\tmp\\0\\x.PIM"), -1);
  VekSpool_SetProgram("PREVIMG.EXE", "spooltest-prog");

  std::filesystem::remove(log_);
  setenv("SPOOLTEST_SLEEP_MS_PREVIMG", "300", 1);
  VekSheetRecord record{};
  VekSheet_SetSheetName(&record, "IMAGE");
  VekSpool_Ctx().mid = 8501;
  ImagePrintFinish(dialog_, &record);
  VekSpool_Ctx().mid = kMid;
  // PREVIMG ran to its end, and read the list, before the sheet's end
  // returned.
  const std::string log = Log();
  EXPECT_EQ(log.find("PREVIMG.EXE|C:\\tmp\\0\\8501.PIM\n  > C:\\tmp\\8501\\"), 0u) << log;
}

}  // namespace
