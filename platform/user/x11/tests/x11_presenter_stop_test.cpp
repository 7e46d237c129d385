// The presenter thread parked for the program's exit: exit tears libX11
// down after the exit handlers, so the thread must have left Xlib by then,
// and nothing may wait for it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/user/present.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"
#include "platform/user/x11/x11_presenter.h"

namespace {

class X11PresenterStopTest : public usertest::UserTest {
 protected:
  X11PresenterStopTest() : UserTest("x11stop") {}
  void TearDown() override {
    Ui_SetPresenter(nullptr);
    UserTest::TearDown();
  }
};

TEST_F(X11PresenterStopTest, StopParksTheThreadAndNothingWaitsForItAfter) {
  // No display: the thread starts with the first shown window, finds no
  // server and waits for work, as a headless program's does.
  ::unsetenv("DISPLAY");
  auto* presenter = new x11::Presenter();  // lives as long as the process, as installed
  EXPECT_TRUE(presenter->Stop(100)) << "a presenter that never started has nothing to stop";
  Ui_SetPresenter(presenter);
  usertest::RegisterTestClass("X11StopTest", usertest::PlainProc);
  HWND top = keep(CreateWindowExA(0, "X11StopTest", "stop", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0, 0, nullptr));
  ASSERT_NE(top, 0u);
  ShowWindow(top, SW_SHOW);

  EXPECT_TRUE(presenter->Stop(5000)) << "the thread answers the stop";
  EXPECT_FALSE(presenter->Presenting());
  EXPECT_TRUE(presenter->Stop(0)) << "a parked thread stays parked";
  // Reports after the stop are taken without the thread and wait for nothing.
  SetWindowTextA(top, "after");
  Ui_PresentSync(top);
  ShowWindow(top, SW_HIDE);
}

}  // namespace
