// Popups placed at the cursor, spin controls, button pictures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
#include "tools/controls/spin.h"
#include "tools/controls/wnd_place_cursor.h"

namespace {

// Tests cursor placement, spin controls and button pictures on popups from UiPopupTest, whose area
// here runs from 0,0 to 1000,800. A 200 by 100 window with the cursor at 500,400 keeps every
// expected corner easy to work out.
class CursorPlaceTest : public UiPopupTest {
 protected:
  CursorPlaceTest() : UiPopupTest(RECT{0, 0, 1000, 800}) {}
};

TEST_F(CursorPlaceTest, CodesPutTheWindowAroundTheCursor) {
  HWND w = Popup(200, 100);
  SetCursorPos(500, 400);
  // The expected top-left for each code: code 1 centres the window at (500 - 100, 400 - 50) =
  // (400, 350), and code 2 puts it wholly above and to the left at (500 - 200, 400 - 100).
  struct Case { int code; LONG left, top; } cases[] = {
      {1, 400, 350}, {2, 300, 300}, {3, 500, 300}, {4, 300, 400}, {5, 500, 400},
      {6, 300, 350}, {7, 500, 350}, {8, 400, 300}, {9, 400, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(VekPaper_SetCornerPos(w, c.code), 0);
    EXPECT_EQ(Rect(w).left, c.left);
    EXPECT_EQ(Rect(w).top, c.top);
  }
}

TEST_F(CursorPlaceTest, PulledBackInsideAndRefusals) {
  HWND w = Popup(200, 100);
  SetCursorPos(990, 795);  // near the right and bottom edges
  // Centred on 990,795, the window would end at 1090,845, so it is pulled back until its right and
  // bottom edges lie on 1000 and 800.
  EXPECT_EQ(VekPaper_SetCornerPos(w, 1), 0);
  EXPECT_EQ(Rect(w).right, 1000);
  EXPECT_EQ(Rect(w).bottom, 800);
  SetCursorPos(5, 5);
  // Above left of 5,5, the window would start at -195,-95, so its left and top edges are pulled to
  // 0.
  Wnd_PlaceAtCursorCode(w, 2);  // above left: pulled to the top-left corner
  EXPECT_EQ(Rect(w).left, 0);
  EXPECT_EQ(Rect(w).top, 0);

  RECT before = Rect(w);
  // Codes 0 and 10 and place 0 are refused with -9722 and leave the window where it was; a null
  // window gives -9297.
  EXPECT_EQ(VekPaper_SetCornerPos(w, 0), -9722);
  EXPECT_EQ(VekPaper_SetCornerPos(w, 10), -9722);
  EXPECT_EQ(Wnd_PlaceAtCursor(w, 0), -9722);
  EXPECT_EQ(Rect(w).left, before.left);
  EXPECT_EQ(VekPaper_SetCornerPos(0, 1), -9297);
}

TEST_F(CursorPlaceTest, SpinWithoutBuddyIsNone) {
  EXPECT_EQ(Ctl_SpinCreate(0, 0, 300), 0u);
  EXPECT_EQ(Ctl_SpinSetRange(0, 0, 10), 0);
  EXPECT_EQ(Ctl_SpinSetPos(0, 5), 0);
  EXPECT_EQ(Ctl_SpinGetPos(0), 0);
}

TEST_F(CursorPlaceTest, SpinAttachesToItsBuddy) {
  HWND parent = Popup(300, 200);
  HWND edit = CreateWindowExA(0, "EDIT", "0", WS_CHILD | WS_VISIBLE, 20, 20, 60, 21, parent, 0, 0, nullptr);
  ASSERT_NE(edit, 0u);
  HWND spin = Ctl_SpinCreate(0, edit, 301);
  ASSERT_NE(spin, 0u);
  EXPECT_EQ(GetParent(spin), parent);
  EXPECT_EQ(GetDlgCtrlID(spin), 301);
  RECT rc = Rect(spin);
  EXPECT_EQ(rc.bottom - rc.top, 21);
  // The spin is as high as the 21-pixel buddy and 21 * 2 / 3 = 14 wide.
  EXPECT_EQ(rc.right - rc.left, 14);
  EXPECT_EQ(static_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), edit);
  EXPECT_EQ(Ctl_SpinGetPos(spin), 0);

  EXPECT_EQ(Ctl_SpinSetRange(spin, -5, 50), 0);
  LRESULT range = SendMessageA(spin, UDM_GETRANGE, 0, 0);
  // The upper limit sits in the low word and the lower limit in the high word, each a signed
  // 16-bit value.
  EXPECT_EQ(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(range))), 50);
  EXPECT_EQ(static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(range))), -5);
  EXPECT_EQ(Ctl_SpinSetPos(spin, 30), 0);
  EXPECT_EQ(Ctl_SpinGetPos(spin), 30);
  Ctl_SpinSetPos(spin, -3);
  EXPECT_EQ(Ctl_SpinGetPos(spin), 0);  // negative positions read as 0
}

TEST_F(CursorPlaceTest, ButtonBitmapSetsAndClearsTheStyle) {
  HWND parent = Popup(300, 200);
  HWND button = CreateWindowExA(0, "BUTTON", "印刷", WS_CHILD | WS_VISIBLE, 0, 0, 80, 30, parent, 0, 0, nullptr);
  ASSERT_NE(button, 0u);
  HBITMAP picture = CreateBitmap(16, 16, 1, 32, nullptr);
  EXPECT_EQ(Ctl_SetButtonBitmap(button, picture), 0);
  // A picture sets BS_BITMAP, and the button hands back the same bitmap; clearing with 0 removes
  // the bit again.
  EXPECT_NE(static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_BITMAP, 0u);
  EXPECT_EQ(static_cast<HBITMAP>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0)), picture);
  EXPECT_EQ(Ctl_SetButtonBitmap(button, 0), 0);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_BITMAP, 0u);
  DestroyWindow(button);
  DeleteObject(picture);
}

}  // namespace
