/*
 * Tests the bitmap view window and its scroll helpers inside the fixture's owner window. A child
 * view takes ownership of a memory DC and bitmap through ViewWindow_SetBitmap. It sets its scroll
 * ranges from the bitmap's size, centres bitmaps smaller than itself, scrolls when dragged with
 * the left button, loads dropped BMP files, deletes replaced pairs and passes messages to a caller
 * procedure first. ViewWindow_GetState exposes the placement offset and the drag flag that the
 * tests check. The Scroll_* helpers are tested separately on a plain view, including their error
 * codes.
 */
#include <gtest/gtest.h>

#include "drawlib/tests/bmp_builder.h"
#include "drawlib/tests/window_fixture.h"
#include "drawlib/view_scroll.h"
#include "drawlib/view_window.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/paint.h"
#include "platform/user/shell.h"

namespace {

class ViewWindow : public WindowTest {
 protected:
  // A child view of 500 x 500 in the owner.
  HWND childView() {
    // A 500 x 500 client area makes every page size and centring offset below easy to compute.
    HWND view = ViewWindow_Create(owner_, 0, nullptr, VIEWWINDOW_CHILD, nullptr);
    EXPECT_NE(view, 0u);
    MoveWindow(view, 0, 0, 500, 500, FALSE);
    return view;
  }
  // Fills a new bitmap with red so the paint test can find it, then hands the DC and bitmap to the
  // view, which deletes them later.
  static void giveBitmap(HWND view, int width, int height) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    SelectObject(dc, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, red);
    DeleteObject(red);
    ASSERT_EQ(ViewWindow_SetBitmap(view, dc, bitmap), 0);
  }
  static SCROLLINFO bar(HWND view, int which) {
    // SIF_ALL returns range, page and position together.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, which, &info);
    return info;
  }
};

TEST_F(ViewWindow, LargeBitmapGetsRangesOfItsSizeAndDraggingScrolls) {
  HWND view = childView();
  giveBitmap(view, 2000, 1000);
  SCROLLINFO h = bar(view, SB_HORZ);
  SCROLLINFO v = bar(view, SB_VERT);
  EXPECT_EQ(h.nMin, 0);
  // Ranges run from 0 to size - 1, and the page equals the 500-pixel client.
  EXPECT_EQ(h.nMax, 1999);
  EXPECT_EQ(h.nPage, 500u);
  EXPECT_EQ(v.nMin, 0);
  EXPECT_EQ(v.nMax, 999);
  EXPECT_EQ(v.nPage, 500u);
  RECT client{};
  GetClientRect(view, &client);
  EXPECT_EQ(client.right, 500);  // a child view keeps its size
  EXPECT_EQ(client.bottom, 500);

  // Ten pixels to the left scrolls ten to the right.
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 100));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(90, 100));
  EXPECT_EQ(GetScrollPos(view, SB_HORZ), 10);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 0);
  // The bitmap's offset is the negative of the scroll position.
  EXPECT_EQ(ViewWindow_GetState(view)->x, -10);

  // Dragging never leaves the range.
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
  SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3000, -3000));
  SendMessageA(view, WM_LBUTTONUP, 0, 0);
  // Positions stop at size minus page: 2000 - 500 = 1500 and 1000 - 500 = 500.
  EXPECT_EQ(GetScrollPos(view, SB_HORZ), 1500);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 500);
  EXPECT_EQ(ViewWindow_Destroy(view), 0);
  EXPECT_FALSE(IsWindow(view));
}

TEST_F(ViewWindow, SmallerBitmapIsCentred) {
  HWND view = childView();
  giveBitmap(view, 200, 100);
  const ViewWindowState* state = ViewWindow_GetState(view);
  // Centring gives (500 - 200) / 2 = 150 and (500 - 100) / 2 = 200.
  EXPECT_EQ(state->x, 150);
  EXPECT_EQ(state->y, 200);

  // Painted where it is placed.
  HDC screen = GetDC(0);
  HDC canvas = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, 500, 500);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(canvas, surface);
  ShowWindow(view, SW_SHOW);
  ASSERT_TRUE(Ui_PaintTree(view, canvas));
  // The bitmap covers pixels 150 to 349 across and 200 to 299 down, and nothing outside that.
  EXPECT_EQ(GetPixel(canvas, 150, 200), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(canvas, 349, 299), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(canvas, 149, 200), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(canvas, 350, 300), RGB(255, 0, 0));
  SelectObject(canvas, old);
  DeleteObject(surface);
  DeleteDC(canvas);
  DestroyWindow(view);
}

TEST_F(ViewWindow, DroppedBmpFileBecomesTheBitmap) {
  BmpSpec spec;
  spec.width = 30;
  spec.height = 20;
  spec.bits = 24;
  const std::string path = root_.dir() + "/dropped.bmp";
  WriteBytes(path, BuildBmp(spec));
  HWND view = childView();
  ShowWindow(owner_, SW_SHOW);
  ShowWindow(view, SW_SHOW);
  // Ui_DropFiles queues the drop; Ui_Pump delivers it before the bitmap is read.
  ASSERT_TRUE(Ui_DropFiles(view, {path}, POINT{10, 10}));
  Ui_Pump();
  HBITMAP shown = 0;
  ASSERT_EQ(ViewWindow_GetBitmap(view, nullptr, &shown), 0);
  BITMAP info{};
  ASSERT_NE(GetObjectA(shown, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 30);
  EXPECT_EQ(info.bmHeight, 20);
  // (500 - 30) / 2 = 235.
  EXPECT_EQ(ViewWindow_GetState(view)->x, 235);  // centred
  DestroyWindow(view);
}

TEST_F(ViewWindow, SetBitmapKeepsThePairItHoldsAndDeletesWhatItReplaces) {
  HWND view = childView();
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 50, 50);
  HDC dc2 = CreateCompatibleDC(screen);
  HBITMAP bitmap2 = CreateCompatibleBitmap(screen, 60, 60);
  ReleaseDC(0, screen);
  SelectObject(dc, bitmap);
  SelectObject(dc2, bitmap2);
  ASSERT_EQ(ViewWindow_SetBitmap(view, dc, bitmap), 0);
  ASSERT_EQ(ViewWindow_SetBitmap(view, dc, bitmap), 0);  // its own pair again
  EXPECT_NE(GetObjectType(bitmap), 0u);
  EXPECT_NE(GetObjectType(dc), 0u);
  ASSERT_EQ(ViewWindow_SetBitmap(view, dc2, bitmap2), 0);
  // Replacing the pair deletes the previous DC and bitmap, but giving the view its own pair again
  // does not.
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_EQ(GetObjectType(dc), 0u);
  HDC held_dc = 0;
  HBITMAP held = 0;
  EXPECT_EQ(ViewWindow_GetBitmap(view, &held_dc, &held), 0);
  EXPECT_EQ(held_dc, dc2);
  EXPECT_EQ(held, bitmap2);
  // Each error has its own code: -9356 for a null DC, -9355 for a window that is not a view, and
  // -9357 for GetBitmap on such a window.
  EXPECT_EQ(ViewWindow_SetBitmap(view, 0, bitmap2), -9356);
  EXPECT_EQ(ViewWindow_SetBitmap(owner_, dc2, bitmap2), -9355);
  EXPECT_EQ(ViewWindow_GetBitmap(owner_, &held_dc, &held), -9357);
  DestroyWindow(view);
  EXPECT_EQ(GetObjectType(bitmap2), 0u);  // the view took them with it
}

// Record how many WM_CREATE messages arrived and the creation parameter passed with them.
int g_creates = 0;
void* g_create_data = nullptr;
// Returning 1 for WM_LBUTTONDOWN tells the view the caller has handled the message.
LRESULT callerProc(HWND, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_CREATE) {
    ++g_creates;
    g_create_data = reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams;
  }
  // The caller takes the left button itself.
  return msg == WM_LBUTTONDOWN ? 1 : 0;
}

TEST_F(ViewWindow, CallerProcedureGetsItsDataAndMayTakeMessages) {
  int data = 7;
  g_creates = 0;
  HWND view = ViewWindow_Create(owner_, 0, callerProc, VIEWWINDOW_CHILD, &data);
  ASSERT_NE(view, 0u);
  EXPECT_EQ(g_creates, 1);
  EXPECT_EQ(g_create_data, &data);
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The caller took the button-down, so the view never starts a drag.
  EXPECT_FALSE(ViewWindow_GetState(view)->dragging);
  // Two views of one process share the class.
  HWND second = ViewWindow_Create(owner_, 0, nullptr, VIEWWINDOW_CHILD, nullptr);
  EXPECT_NE(second, 0u);
  DestroyWindow(view);
  DestroyWindow(second);
}

// Bars other than SB_HORZ and SB_VERT are refused, as is a null offset. With a range of 1200 and a
// page of 500, the largest position is 700. So after a page down to 500, applying 1000 moves only
// 200, and an offset of -900 is clamped to -700.
TEST_F(ViewWindow, ScrollHelpers) {
  HWND view = childView();
  int offset = 0;
  EXPECT_EQ(Scroll_SetRange(view, 2, 10), -9358);
  EXPECT_EQ(Scroll_Layout(view, SB_HORZ, nullptr), -9359);
  EXPECT_EQ(Scroll_Layout(view, 3, &offset), -9361);
  ASSERT_EQ(Scroll_SetRange(view, SB_VERT, 1200), 0);
  EXPECT_EQ(Scroll_GetRange(view, SB_VERT), 1200);
  EXPECT_EQ(Scroll_Delta(view, WM_VSCROLL, SB_PAGEDOWN), 500);
  EXPECT_EQ(Scroll_Delta(view, WM_VSCROLL, SB_LINEUP), -1);
  // Thumb tracking returns the distance from the current position, 0, to the thumb's 321.
  EXPECT_EQ(Scroll_Delta(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 321)), 321);
  EXPECT_EQ(Scroll_Delta(view, WM_VSCROLL, SB_ENDSCROLL), 0);
  EXPECT_EQ(Scroll_HandleMessage(view, WM_VSCROLL, SB_PAGEDOWN, 0), 500);
  EXPECT_EQ(Scroll_Apply(view, 1000, SB_VERT), 200);  // the last page ends the range
  EXPECT_EQ(Scroll_GetPos(view, SB_VERT), 700);
  offset = -900;  // a place past the end comes back
  ASSERT_EQ(Scroll_Layout(view, SB_VERT, &offset), 0);
  EXPECT_EQ(offset, -700);
  DestroyWindow(view);
}

}  // namespace
