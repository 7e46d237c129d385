// The spooler on a private Xvfb: its main dialog is shown as the layer
// painted it (compared with the snapshot SIGUSR1 asks for through
// VEK_SNAPSHOT), and a click on one of its buttons reaches the dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/user/window.h"
#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

// "移動", logged among the dialog's controls; "閉じる" (IDOK) minimises
// the dialog again and ends nothing.
constexpr int kMoveButton = 111;
constexpr int kCloseButton = IDOK;

class X11SpoolerIntegration : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    root_ = dir_ + "/root";
    std::filesystem::create_directories(dir_ + "/run");
    // This process reaches the spooler's windows through the same run folder.
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Child init;
    ASSERT_TRUE(init.Start({ProgramFolder() + "/vekroot", "init", root_}, Env()));
    ASSERT_EQ(init.Wait(30000), 0) << init.err();
  }

  void TearDown() override {
    // The orderly shut-down also ends the device main program.
    demo_.Signal(SIGTERM);
    demo_.Wait(10000);
    DemoTest::TearDown();
    unsetenv("VEK_RUNDIR");
  }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = DemoTest::Env();
    env.push_back("VEK_ROOT=" + root_);
    env.push_back("VEK_MSGBOX=default");
    env.push_back("VEK_SNAPSHOT=" + dir_ + "/s.png");
    return env;
  }

  std::string root_;
};

TEST_F(X11SpoolerIntegration, MainDialogMatchesItsSnapshotAndTakesAClick) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekspool", "101"}, Env()));
  // The spooler starts minimised; the operator restores it, as from a task
  // bar. Its dialog is the parent of the controls it logs.
  HWND dialog = 0;
  // The layer opens the new run folder's window table on a look-up of the
  // top-level windows; GetParent alone would read the table opened before.
  EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0);
  for (long long end = NowMs() + 10000; dialog == 0 && NowMs() < end; SleepMs(50))
    for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
      if (w.id == kMoveButton) dialog = GetParent(static_cast<HWND>(w.hwnd));
  ASSERT_NE(dialog, 0u) << ReadFile(log_) << demo_.err();
  EXPECT_TRUE(IsIconic(dialog));
  ShowWindow(dialog, SW_RESTORE);
  ASSERT_TRUE(WaitShown()) << demo_.err();
  LoggedWindow top = TopLevel();
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  ExpectShownAtItsRectangle(x, top);
  const int ww = top.right - top.left, wh = top.bottom - top.top;

  demo_.Signal(SIGUSR1);
  ASSERT_TRUE(LogHas("snapshot hwnd=", 10000)) << ReadFile(log_);
  EXPECT_EQ(PixelsDifferingFromPng(x.dpy(), top.xwindow, ww, wh, dir_ + "/s.png"), 0)
      << "pixels differing from the snapshot";

  // The rectangle logged last: the controls are logged again when restored.
  LoggedWindow close;
  for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
    if (w.xwindow == 0 && w.id == kCloseButton) close = w;
  x.Click(close.centreX(), close.centreY());
  EXPECT_TRUE(LogHas("WM_COMMAND id=1 code=BN_CLICKED")) << ReadFile(log_);
  for (long long end = NowMs() + 5000; !IsIconic(dialog) && NowMs() < end;) SleepMs(50);
  EXPECT_TRUE(IsIconic(dialog)) << "the dialog took the click";
}

}  // namespace
