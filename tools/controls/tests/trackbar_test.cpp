// Trackbars a tool makes and moves.
#include "tools/controls/trackbar.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

// Tests the trackbar helpers on a hidden popup parent that is created for each test, and checks
// how they behave with null handles.
class Trackbar : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 100, 0, 0, 0, nullptr);
    ASSERT_NE(parent_, 0u);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    UiTest::TearDown();
  }
  HWND parent_ = 0;
};

TEST_F(Trackbar, AChildSliderThatTicksPagesAndMovesInItsRange) {
  HWND bar = Ctl_TrackbarCreate(0, parent_, 120);
  ASSERT_NE(bar, 0u);
  char name[40] = "";
  GetClassNameA(bar, name, sizeof name);
  EXPECT_STREQ(name, TRACKBAR_CLASSA);
  EXPECT_EQ(GetParent(bar), parent_);
  EXPECT_EQ(GetDlgCtrlID(bar), 120);
  EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);

  SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  EXPECT_EQ(Ctl_TrackbarTicks(bar, 25), 0);
  // Ctl_TrackbarTicks adds the auto-ticks style after creation; with range 0..100 and step 25 the
  // control counts five ticks, and the page equals the step.
  EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & TBS_AUTOTICKS);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPAGESIZE, 0, 0), 25);
  EXPECT_EQ(SendMessageA(bar, TBM_GETNUMTICS, 0, 0), 5);  // 0, 25, 50, 75, 100

  EXPECT_EQ(Ctl_TrackbarSetPos(bar, 40), 0);
  EXPECT_EQ(Ctl_TrackbarGetPos(bar), 40);
  // The helper does not clamp; the control itself holds the thumb at the upper end of the range,
  // 100.
  Ctl_TrackbarSetPos(bar, 250);  // past the end: the control keeps it in
  EXPECT_EQ(Ctl_TrackbarGetPos(bar), 100);
}

TEST_F(Trackbar, NoParentOrNoControlDoesNothing) {
  // Without a parent nothing is created, and every other helper returns 0 for a null control.
  EXPECT_EQ(Ctl_TrackbarCreate(0, 0, 120), 0u);
  EXPECT_EQ(Ctl_TrackbarTicks(0, 10), 0);
  EXPECT_EQ(Ctl_TrackbarSetPos(0, 5), 0);
  EXPECT_EQ(Ctl_TrackbarGetPos(0), 0);
}

}  // namespace
