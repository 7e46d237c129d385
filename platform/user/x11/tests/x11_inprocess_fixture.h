// The presenter in the test's own process, on the test's private Xvfb:
// windows made by the test are presented by a presenter thread of this
// process, and the test reads and drives the display through its own
// connection.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/user/present.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/x11/tests/x11_fixture.h"
#include "platform/user/x11/x11_presenter.h"

namespace x11test {

class X11InProcessIntegration : public usertest::UserTest {
 protected:
  X11InProcessIntegration() : UserTest("x11inproc") {}
  void SetUp() override {
    UserTest::SetUp();
    ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
    const char* before = std::getenv("DISPLAY");
    if (before) displayBefore_ = before;
    setenv("DISPLAY", server_.display().c_str(), 1);
    presenter_ = new x11::Presenter();  // its thread outlives the test, parked
    Ui_SetPresenter(presenter_);
    usertest::RegisterTestClass("X11InProcess", usertest::PlainProc);
  }
  void TearDown() override {
    presenter_->Stop(2000);
    Ui_SetPresenter(nullptr);
    UserTest::TearDown();
    server_.Stop();
    if (displayBefore_.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", displayBefore_.c_str(), 1);
  }

  Xvfb server_;
  x11::Presenter* presenter_ = nullptr;
  std::string displayBefore_;
};

}  // namespace x11test
