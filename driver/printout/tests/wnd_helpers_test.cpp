// Window style and control helpers of the stage: bits change as asked on a
// real window, a handle that is no window gives each call's own code, and
// the controls come visible with the styles their modes ask for.
#include <gtest/gtest.h>

#include "driver/printout/prn_controls.h"
#include "driver/printout/prn_util.h"
#include "driver/printout/tests/stage_root.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// Each test gets a fresh top-level STATIC window made after the stage root's own setup and
// destroyed before the root tears down; the ASSERT in SetUp keeps the test body from running with
// a null handle.
class StageWindows : public StageRoot {
 protected:
  void SetUp() override {
    StageRoot::SetUp();
    window_ = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    DestroyWindow(window_);
    StageRoot::TearDown();
  }
  // Style and ExStyle read the bits straight from the window, so the tests check what actually
  // changed and not only the helpers' return codes.
  DWORD Style() { return DWORD(GetWindowLongA(window_, GWL_STYLE)); }
  DWORD ExStyle() { return DWORD(GetWindowLongA(window_, GWL_EXSTYLE)); }
  HWND window_ = 0;
};

TEST_F(StageWindows, StyleBitsChangeAndAGoneWindowGivesEachCode) {
  ASSERT_EQ(VekWnd_RemoveStyle(window_, 0x00CF0000, 0), 0);
  ASSERT_EQ(VekWnd_AddStyle(window_, WS_DLGFRAME, 1), 0);
  // Only WS_DLGFRAME may remain inside the mask, which shows that the remove cleared every mask
  // bit and the add set just the one asked for.
  EXPECT_EQ(Style() & 0x00CF0000, DWORD(WS_DLGFRAME));
  ASSERT_EQ(VekWnd_AddExStyle(window_, 0x210 | WS_EX_TOOLWINDOW, 0), 0);
  ASSERT_EQ(VekWnd_RemoveExStyle(window_, 0x210, 1), 0);
  // The remove takes 0x210 away again while WS_EX_TOOLWINDOW, added in the same call, stays.
  EXPECT_EQ(ExStyle() & (0x210 | WS_EX_TOOLWINDOW), DWORD(WS_EX_TOOLWINDOW));
  ASSERT_EQ(VekWnd_SetTopmost(window_, 1), 0);
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
  ASSERT_EQ(VekWnd_SetTopmost(window_, 0), 0);
  EXPECT_FALSE(ExStyle() & WS_EX_TOPMOST);

  // A window created and destroyed at once leaves a handle that names no window; each helper
  // answers it with its own negative code, so a caller can tell which call failed.
  HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(VekWnd_AddStyle(gone, 1, 0), -9466);
  EXPECT_EQ(VekWnd_RemoveStyle(gone, 1, 0), -9468);
  EXPECT_EQ(VekWnd_AddExStyle(gone, 1, 0), -9516);
  EXPECT_EQ(VekWnd_RemoveExStyle(gone, 1, 0), -9518);
  EXPECT_EQ(VekWnd_ApplyFrameChange(gone), -9477);
  EXPECT_EQ(VekWnd_SetTopmost(gone, 1), -9388);
}

TEST_F(StageWindows, ControlsComeVisibleWithTheirModes) {
  struct Static {
    int mode;
    DWORD align;
  } statics[] = {{1, SS_LEFT}, {2, SS_CENTER}, {3, SS_RIGHT}};
  for (const Static& s : statics) {
    HWND text = DrvWnd_CreateStatic(window_, 10 + s.mode, "テキスト", s.mode, 0, 0, 80, 20);
    ASSERT_TRUE(text) << s.mode;
    DWORD style = DWORD(GetWindowLongA(text, GWL_STYLE));
    // The low two style bits hold a static's alignment: modes 1, 2 and 3 must give SS_LEFT,
    // SS_CENTER and SS_RIGHT.
    EXPECT_EQ(style & 0x3, s.align) << s.mode;
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(GetDlgItem(window_, 10 + s.mode), text);
    char caption[32] = {};
    GetWindowTextA(text, caption, sizeof caption);
    EXPECT_STREQ(caption, "テキスト");
  }
  HWND plain = DrvWnd_CreateButton(window_, 20, "ｷｬﾝｾﾙ", 0, 0, 0, 60, 20);
  HWND deflt = DrvWnd_CreateButton(window_, 21, "OK", 1, 0, 0, 60, 20);
  ASSERT_TRUE(plain && deflt);
  // The low four bits hold the button type: mode 0 gives a plain push button and mode 1 the
  // default one.
  EXPECT_EQ(DWORD(GetWindowLongA(plain, GWL_STYLE)) & 0xF, DWORD(BS_PUSHBUTTON));
  EXPECT_EQ(DWORD(GetWindowLongA(deflt, GWL_STYLE)) & 0xF, DWORD(BS_DEFPUSHBUTTON));

  HWND bar = DrvWnd_CreateProgressBar(window_, 30, 1, 0, 0, 100, 10);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(DWORD(GetWindowLongA(bar, GWL_STYLE)) & PBS_SMOOTH);
  DrvWnd_SetProgressRange(bar, 10);
  DrvWnd_SetProgressPos(bar, 4);
  // PBM_GETRANGE with FALSE answers the upper limit and with TRUE the lower one.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 10);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 4);
  DrvWnd_SetProgressRange(bar, -5);
  // A maximum of -5 leaves both limits at 0.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 0) << "a negative maximum counts as 0";
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
}
