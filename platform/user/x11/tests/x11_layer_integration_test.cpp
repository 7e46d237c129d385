// A presented program driven through the window layer from the test
// process: changes made on another process's window reach the display, and
// a display that goes away leaves the program running headless.
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

class X11LayerIntegration : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    // This process reaches the demo's windows through the same run folder.
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
};

bool WaitMapped(TestDisplay& x, Window w, bool want) {
  long long end = NowMs() + 5000;
  while (NowMs() < end) {
    int wx, wy, ww, wh;
    bool mapped = false;
    if (x.Geometry(w, &wx, &wy, &ww, &wh, &mapped) && mapped == want) return true;
    SleepMs(50);
  }
  return false;
}

TEST_F(X11LayerIntegration, AWindowHiddenAndShownIsUnmappedAndMapped) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow top = TopLevel();
  ASSERT_TRUE(WaitMapped(x, top.xwindow, true));
  ShowWindow(static_cast<HWND>(top.hwnd), SW_HIDE);
  EXPECT_TRUE(WaitMapped(x, top.xwindow, false));
  ShowWindow(static_cast<HWND>(top.hwnd), SW_SHOW);
  EXPECT_TRUE(WaitMapped(x, top.xwindow, true));
}

TEST_F(X11LayerIntegration, ALostDisplayLeavesTheProgramRunningHeadless) {
  StartDemo();
  LoggedWindow top = TopLevel();
  server_.Stop();
  SleepMs(300);
  ASSERT_EQ(demo_.Wait(100), -1) << "the program ended with the display: " << demo_.err();
  ASSERT_TRUE(PostMessageA(static_cast<HWND>(top.hwnd), WM_COMMAND, IDOK, 0));
  EXPECT_EQ(demo_.Wait(), 1) << demo_.out() << demo_.err();
  EXPECT_NE(demo_.err().find("went away"), std::string::npos) << demo_.err();
}

}  // namespace
