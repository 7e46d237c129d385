// Window geometry and placement against a set work area.
#include <gtest/gtest.h>

#include "platform/user/window.h"
#include "toolframe/tests/ui_test_env.h"
#include "toolframe/wnd_geometry.h"
#include "toolframe/wnd_misc.h"
#include "toolframe/wnd_place.h"
#include "platform/gdi/gdi.h"

namespace {

// The work area is 1000 by 900 pixels starting at (100, 50), so each placement below can be worked
// out by hand.
class WndPlaceTest : public UiPopupTest {
 protected:
  WndPlaceTest() : UiPopupTest(RECT{100, 50, 1100, 950}) {}
};

TEST_F(WndPlaceTest, PlaceOnWorkAreaPutsTheCorners) {
  HWND w = Popup(300, 200);
  ASSERT_NE(w, 0u);
  // Place 0 centres a 300 by 200 window: left 100 + (1000 - 300) / 2 = 450, top 50 + (900 - 200) /
  // 2 = 400. Places 1 to 4 are the bottom-left, bottom-right, top-right and top-left corners, for
  // example a right edge of 1100 gives 1100 - 300 = 800. Place 7 puts the window at (0, 0).
  struct Case { int place; LONG left, top; } cases[] = {
      {0, 450, 400}, {1, 100, 750}, {2, 800, 750}, {3, 800, 50}, {4, 100, 50}, {7, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_EQ(Wnd_PlaceOnWorkArea(w, c.place), 0);
    RECT rc = Rect(w);
    EXPECT_EQ(rc.left, c.left);
    EXPECT_EQ(rc.top, c.top);
    EXPECT_EQ(rc.right - rc.left, 300);  // size kept
  }
  // Place 1: the bottom-left corners meet.
  Wnd_PlaceOnWorkArea(w, 1);
  EXPECT_EQ(Rect(w).left, 100);
  EXPECT_EQ(Rect(w).bottom, 950);
  // A null window gives -9293.
  EXPECT_EQ(Wnd_PlaceOnWorkArea(0, 1), -9293);
}

TEST_F(WndPlaceTest, PlaceAtPosCodeMapsCodesAndRefusesOthers) {
  HWND w = Popup(200, 100);
  // Codes for a 200 by 100 window: 1 is the centre (500, 450), 2 to 5 are the corners starting at
  // top-left, 6 and 7 are the middles of the left and right edges, 8 and 9 are the middles of the
  // top and bottom edges.
  struct Case { int code; LONG left, top; } cases[] = {
      {1, 500, 450}, {2, 100, 50}, {3, 900, 50}, {4, 100, 850}, {5, 900, 850},
      {6, 100, 450}, {7, 900, 450}, {8, 500, 50}, {9, 500, 850}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Wnd_PlaceAtPosCode(w, c.code), 0);
    EXPECT_EQ(Rect(w).left, c.left);
    EXPECT_EQ(Rect(w).top, c.top);
  }
  RECT before = Rect(w);
  // Codes outside 1 to 9 give -9762 and leave the window where it was.
  EXPECT_EQ(Wnd_PlaceAtPosCode(w, 0), -9762);
  EXPECT_EQ(Wnd_PlaceAtPosCode(w, 10), -9762);
  EXPECT_EQ(Rect(w).left, before.left);
  EXPECT_EQ(Wnd_PlaceAtPosCode(0, 1), -9293);
}

TEST_F(WndPlaceTest, PlaceInAreaUsesParentOrReferenceAndKeepsInside) {
  HWND parent = Popup(400, 300, 200, 100);
  // The child is placed against its parent's client area, not against the work area.
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 50, 40, parent, 0, 0, nullptr);
  ASSERT_NE(child, 0u);
  RECT client{};
  GetClientRect(parent, &client);
  // Top-right of the parent's client area, in client coordinates.
  ASSERT_EQ(Wnd_PlaceInArea(child, 0, 0, 9, 0, 0), 0);
  POINT pos{0, 0};
  MapWindowPoints(child, parent, &pos, 1);
  EXPECT_EQ(pos.x, client.right - 50);
  EXPECT_EQ(pos.y, 0);
  // An offset that would push it out is taken back.
  ASSERT_EQ(Wnd_PlaceInArea(child, 0, 0, 9, 30, -30), 0);
  pos = POINT{0, 0};
  MapWindowPoints(child, parent, &pos, 1);
  EXPECT_EQ(pos.x, client.right - 50);
  EXPECT_EQ(pos.y, 0);

  // A top-level window centred on a reference window.
  HWND w = Popup(100, 100);
  // The 100 by 100 window is centred on the 400 by 300 parent at (200, 100): 200 + (400 - 100) / 2
  // = 350 across and 100 + (300 - 100) / 2 = 200 down.
  ASSERT_EQ(Wnd_PlaceInWorkArea(w, parent, 0, 5, 0, 0), 0);
  EXPECT_EQ(Rect(w).left, 200 + 150);
  EXPECT_EQ(Rect(w).top, 100 + 100);
  // Called on a top-level window with all other arguments zero, Wnd_PlaceInArea gives -9762.
  EXPECT_EQ(Wnd_PlaceInArea(w, 0, 0, 0, 0, 0), -9762);
}

TEST_F(WndPlaceTest, MoveInAreaCutsTheSizeAndPullsInside) {
  HWND w = Popup(300, 200);
  // A 300 by 200 window placed at (1000, 900) would end at (1300, 1100), so it is pulled back
  // until its right and bottom edges meet the work area's at 1100 and 950.
  POINT pos{1000, 900};
  ASSERT_EQ(Wnd_MoveInArea(w, &pos, nullptr), 0);
  EXPECT_EQ(Rect(w).right, 1100);
  EXPECT_EQ(Rect(w).bottom, 950);
  SIZE huge{5000, 5000};
  // The 5000 by 5000 size is first cut to the area's 1000 by 900, then the position is pulled to
  // the area's top-left corner.
  ASSERT_EQ(Wnd_MoveInArea(w, nullptr, &huge), 0);
  RECT rc = Rect(w);
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 50);
  EXPECT_EQ(rc.right - rc.left, 1000);
  EXPECT_EQ(rc.bottom - rc.top, 900);

  // A missing window gives -9292 from the IsWindow check.
  EXPECT_EQ(Wnd_MoveInArea(0, &pos, nullptr), -9292);
}

// The work area starts at (0, 0) here: the normal placement of a top-level
// window is measured from the work area's origin.
TEST_F(WndPlaceTest, ClientSizeOriginAndNormalPlacement) {
  Ui_SetWorkArea(RECT{0, 0, 1280, 984});
  HWND w = Keep(CreateWindowExA(0, "STATIC", "framed", WS_OVERLAPPEDWINDOW, 120, 80, 300, 200, 0, 0, 0, nullptr));
  // The frame's border and caption are added to the wanted client size, so the outer window grows
  // past 250 by 150.
  ASSERT_EQ(Wnd_SetClientSize(w, SIZE{250, 150}), 0);
  SIZE client{};
  ASSERT_EQ(Wnd_GetClientSize(w, &client), 0);
  EXPECT_EQ(client.cx, 250);
  EXPECT_EQ(client.cy, 150);
  POINT origin{};
  ASSERT_EQ(Wnd_GetClientOrigin(w, &origin), 0);
  // The client area starts inside the frame, to the right of and below the window's corner at
  // (120, 80).
  EXPECT_GT(origin.x, 120);
  EXPECT_GT(origin.y, 80);

  RECT restored{};
  GetWindowRect(w, &restored);
  ShowWindow(w, SW_MINIMIZE);
  // While the window is minimised, its client size can be neither read (-9761) nor set (-9763).
  EXPECT_EQ(Wnd_GetClientSize(w, &client), -9761);
  EXPECT_EQ(Wnd_SetClientSize(w, SIZE{10, 10}), -9763);
  // The normal placement still answers while minimised.
  POINT pos{};
  SIZE size{};
  EXPECT_EQ(Wnd_GetPosSize(w, &pos, &size), 0);
  // Position and size come from the restored rectangle recorded before minimising.
  EXPECT_EQ(pos.x, restored.left);
  EXPECT_EQ(pos.y, restored.top);
  EXPECT_EQ(size.cx, restored.right - restored.left);
  // Without a window each getter gives its own code: -9760 for the client size, -9764 for the
  // origin.
  EXPECT_EQ(Wnd_GetClientSize(0, &client), -9760);
  EXPECT_EQ(Wnd_GetClientOrigin(0, &origin), -9764);
}

TEST_F(WndPlaceTest, BitmapStaticsTrackLimitsAndIcons) {
  HWND parent = Popup(200, 100);
  HWND picture = Wnd_CreateBitmapStatic(parent, 0);
  ASSERT_NE(picture, 0u);
  // The style is WS_CHILD | WS_VISIBLE | SS_BITMAP, as Wnd_CreateBitmapStatic builds it.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(picture, GWL_STYLE)), 0x5000000Eu);
  EXPECT_EQ(GetParent(picture), parent);
  HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
  Wnd_SetStaticBitmap(picture, first);
  // Setting a bitmap returns the one it replaces, here the first.
  EXPECT_EQ(Wnd_SetStaticBitmap(picture, second), first);
  DestroyWindow(picture);
  DeleteObject(first);
  DeleteObject(second);

  MINMAXINFO info{};
  info.ptMaxTrackSize = POINT{900, 800};
  // A negative value leaves that limit unchanged, so the minimum height stays 0 and the maximum
  // width stays 900.
  Wnd_SetMinMaxTrack(&info, 100, -1, -1, 500);
  EXPECT_EQ(info.ptMinTrackSize.x, 100);
  EXPECT_EQ(info.ptMinTrackSize.y, 0);
  EXPECT_EQ(info.ptMaxTrackSize.x, 900);
  EXPECT_EQ(info.ptMaxTrackSize.y, 500);
  // A null info does nothing.
  Wnd_SetMinMaxTrack(nullptr, 1, 1, 1, 1);

  EXPECT_EQ(Wnd_SetClassIcon(parent, 0, 7999), 0);  // no such icon in the program
  // A null window also gives 0, before any icon is loaded.
  EXPECT_EQ(Wnd_SetClassIcon(0, 0, 1), 0);
}

}  // namespace
