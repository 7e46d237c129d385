/*
 * Exercises the monitor view through its flat calls and the window glue. Each fixture test sizes
 * the view and saves a small drawing with its frame and diagonals. It shows the drawing fitted
 * with margin ratio 0.1, then checks the scale, the pixel and drawing-unit conversions, menu
 * commands, mouse input, rubber bands and unloading. The two MonitorGlue tests use no fixture, so
 * no monitor exists and every glue call must give its failure value. Pixel rows are written as
 * Bar() plus an offset because the area below the status bar starts at the bar's height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/user/commctrl.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/paint.h"
#include "platform/user/shell.h"
#include "tools/monitor/tests/monitor_fixture.h"

using montest::MonitorTest;
using montest::SaveDrawing;

TEST_F(MonitorTest, ScaleIsWholePixelsPerThousandUnitsOfTheAreaWithItsMargin) {
  SizeView(1000, 500);
  Show(SaveDrawing("scale.DRW", 100, 50));
  // m = 5, W = 111, H = 61: min(9009, 8196).
  EXPECT_EQ(Mon_GetScale(mon_), 8196);
  // The area is centred: the drawing's centre lands in the view's centre.
  int px = 0, py = 0;
  // The area's width and height count one unit more than the drawing and
  // its margins: the centre of the view is half a unit beyond the drawing's.
  ASSERT_EQ(Mon_WorldToClient(mon_, 50.5, 25.5, &px, &py), 0);
  // With scale 8196 the origin x is -(122.0107 - 111) / 2 - 5 ≈ -10.505, so 50.5 maps to (50.5 +
  // 10.505) * 8.196 ≈ 500.
  EXPECT_NEAR(px, 500, 1);
  EXPECT_NEAR(py, Bar() + 250, 1);
}

// Zooming to an area is setting the view to it: the older systems' limit on
// the bitmap's size does not apply here.
TEST_F(MonitorTest, ZoomingToAnAreaSetsTheViewToIt) {
  SizeView(1000, 500);
  Show(SaveDrawing("zoom.DRW", 100, 50));
  // Each width is set directly and then again by ZoomArea after a ZoomAll in between; equal scale
  // and pixels show that ZoomArea keeps nothing the ZoomAll left behind.
  for (double w : {40.0, 0.01}) {
    ASSERT_EQ(Mon_SetViewArea(mon_, 10, 10, w, w / 2, 0.05), 0);
    const int set = Mon_GetScale(mon_);
    int sx = 0, sy = 0;
    ASSERT_EQ(Mon_WorldToClient(mon_, 12, 11, &sx, &sy), 0);
    Mon_ZoomAll(mon_, 0.05);
    ASSERT_EQ(Mon_ZoomArea(mon_, 10, 10, w, w / 2, 0.05), 0);
    EXPECT_EQ(Mon_GetScale(mon_), set) << w;
    int zx = 0, zy = 0;
    ASSERT_EQ(Mon_WorldToClient(mon_, 12, 11, &zx, &zy), 0);
    EXPECT_EQ(zx, sx);
    EXPECT_EQ(zy, sy);
  }
  // A zero width is refused with -5 before anything is rendered.
  EXPECT_EQ(Mon_ZoomArea(mon_, 0, 0, 0, 10, 0.05), -5);
}

TEST_F(MonitorTest, MoreThanAThousandUnitsPerPixelKeepScaleOne) {
  SizeView(1000, 800);
  Show(SaveDrawing("huge.DRW", 1e7, 1e7));
  EXPECT_EQ(Mon_GetScale(mon_), 1);
  double x = 0, y = 0, length = 0;
  ASSERT_EQ(Mon_ClientToWorld(mon_, 10, Bar() + 10, &x, &y), 0);
  ASSERT_EQ(Mon_PixelsToWorld(mon_, 1, &length), 0);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  EXPECT_DOUBLE_EQ(length, 1000);
}

TEST_F(MonitorTest, ConversionsInvertEachOtherBelowTheStatusBar) {
  SizeView(800, 600);
  Show(SaveDrawing("invert.DRW", 420, 297));
  // The first two points are the top-left and bottom-right pixels below the bar; WorldToClient
  // rounds the exact inverse of ClientToWorld, so each round trip must land on the same pixel.
  for (POINT p : {POINT{0, Bar()}, POINT{799, Bar() + 599}, POINT{123, Bar() + 321}}) {
    double x = 0, y = 0;
    int px = 0, py = 0;
    Mon_ClientToWorld(mon_, p.x, p.y, &x, &y);
    Mon_WorldToClient(mon_, x, y, &px, &py);
    EXPECT_EQ(px, p.x);
    EXPECT_EQ(py, p.y);
  }
}

// The view starts with kind 1, small. Each command then sets a kind and size and must check its
// own menu item.
TEST_F(MonitorTest, PointerStartsFreeAndMenuCommandsChooseKindAndSize) {
  int kind = 0, large = 1;
  ASSERT_EQ(Mon_GetPointer(mon_, &kind, &large), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(large, 0);
  struct Case { UINT command; int kind, large; };
  for (Case c : {Case{4526, 1, 0}, Case{4527, 4, 0}, Case{4528, 2, 1}, Case{4529, 2, 0}, Case{4530, 3, 1},
                 Case{4531, 3, 0}, Case{4532, 6, 1}, Case{4533, 6, 0}}) {
    SendMessageA(view_, WM_COMMAND, c.command, 0);
    EXPECT_EQ(WndMon_GetPointerKind(), c.kind) << c.command;
    EXPECT_EQ(WndMon_IsLargePointer(), c.large) << c.command;
    EXPECT_NE(GetMenuState(Mon_GetMenu(mon_), c.command, MF_BYCOMMAND) & MF_CHECKED, 0u) << c.command;
  }
}

// The host of a monitor that has no "モニタ" menu of its own: the pointer
// commands the glue sends it go on to the view.
LRESULT ForwardingHost(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) return SendMessageA(WndMon_GetHwnd(), msg, wp, lp);
  return DefWindowProcA(window, msg, wp, lp);
}

TEST_F(MonitorTest, SetPointerKeepsTheSizeAndSendPointerCommandTheKind) {
  // The glue sends pointer commands to the view's parent, which is this static window; it gets the
  // forwarding procedure for this test and its own one back at the end.
  const LONG_PTR static_proc = SetWindowLongPtrA(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForwardingHost));
  struct Case { int before; int kind; int large; int expect_kind; int expect_large; };
  // SetPointer(kind) with the size of the pointer before it.
  for (Case c : {Case{4528, 3, -1, 3, 1}, Case{4529, 6, -1, 6, 0}, Case{4529, 4, -1, 4, 0},
                 Case{4530, 1, -1, 1, 0}}) {
    // After 4528 the pointer is large, so SetPointer(3) sends kind 3's large command; kinds 4 and
    // 1 come out small even after the large 4530.
    SendMessageA(view_, WM_COMMAND, c.before, 0);
    EXPECT_EQ(WndMon_SetPointer(c.kind), 0);
    EXPECT_EQ(WndMon_GetPointerKind(), c.expect_kind);
    EXPECT_EQ(WndMon_IsLargePointer(), c.expect_large);
  }
  // Kind 5 has no command, so nothing is sent and -2 comes back.
  EXPECT_EQ(WndMon_SetPointer(5), -2);
  // SendPointerCommand(large) keeps the kind: figure pick small is 4531.
  SendMessageA(view_, WM_COMMAND, 4530, 0);
  EXPECT_EQ(WndMon_SendPointerCommand(0), 0);
  EXPECT_NE(GetMenuState(Mon_GetMenu(mon_), 4531, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(WndMon_GetPointerKind(), 3);
  EXPECT_EQ(WndMon_IsLargePointer(), 0);
  SetWindowLongPtrA(parent_, GWLP_WNDPROC, static_proc);
}

TEST_F(MonitorTest, ZoomCommandsShowTheirViewAreas) {
  SizeView(1000, 800);
  Show(SaveDrawing("zoom.DRW", 400, 300));
  const int bar = Bar();
  auto world = [&](int px, int py) {
    double x = 0, y = 0;
    Mon_ClientToWorld(mon_, px, py, &x, &y);
    return std::pair<double, double>(x, y);
  };
  auto area = [&] {
    double v[5] = {};
    Mon_GetViewArea(mon_, &v[0], &v[1], &v[2], &v[3], &v[4]);
    return std::vector<double>(v, v + 5);
  };
  // 4517: the rectangle 50 pixels inside, margin 0.
  auto lo = world(50, bar + 1000 - 1000 + 50), hi = world(1000 - 50, bar + 800 - 50);
  SendMessageA(view_, WM_COMMAND, 4517, 0);
  std::vector<double> a = area();
  // The area's corner takes lo's x and hi's y, and its height is lo's y minus hi's.
  EXPECT_NEAR(a[0], lo.first, 1e-6);
  EXPECT_NEAR(a[1], hi.second, 1e-6);
  EXPECT_NEAR(a[2], hi.first - lo.first, 1e-6);
  EXPECT_NEAR(a[3], lo.second - hi.second, 1e-6);
  EXPECT_EQ(a[4], 0);
  // 4518: the rectangle reflected about the client's corners.
  lo = world(-50, bar - 50);
  hi = world(1000 + 50, bar + 800 + 50);
  SendMessageA(view_, WM_COMMAND, 4518, 0);
  a = area();
  EXPECT_NEAR(a[0], lo.first, 1e-6);
  EXPECT_NEAR(a[1], hi.second, 1e-6);
  EXPECT_NEAR(a[2], hi.first - lo.first, 1e-6);
  // 4519: the whole drawing with the current margin ratio (0 now).
  SendMessageA(view_, WM_COMMAND, 4519, 0);
  a = area();
  // With margin 0 the frame comes back exactly, with no pixel conversion in between.
  EXPECT_EQ(a, (std::vector<double>{0, 0, 400, 300, 0}));
  // 4520 and 4521: the next two clicks span the rectangle; no click notice.
  for (UINT command : {4520u, 4521u}) {
    const bool out = command == 4521;
    SendMessageA(view_, WM_COMMAND, command, 0);
    // For 4521 each clicked pixel is reflected about the nearer client edge. x 100 becomes -100
    // and 700 becomes 2000 - 700 = 1300. Row bar + 200 becomes bar - 200 and bar + 600 becomes bar
    // + 1000.
    lo = world(out ? -100 : 100, out ? 2 * bar - (bar + 200) : bar + 200);
    hi = world(out ? 2 * 1000 - 700 : 700, out ? 2 * (bar + 800) - (bar + 600) : bar + 600);
    // The corners are clicked bottom-right first; the expected area is the same rectangle either
    // way.
    ASSERT_TRUE(Ui_MouseDown(view_, 700, bar + 600));
    ASSERT_TRUE(Ui_MouseUp(view_, 700, bar + 600));
    ASSERT_TRUE(Ui_MouseDown(view_, 100, bar + 200));
    ASSERT_TRUE(Ui_MouseUp(view_, 100, bar + 200));
    a = area();
    EXPECT_NEAR(a[0], lo.first, 1e-6) << command;
    EXPECT_NEAR(a[1], hi.second, 1e-6) << command;
    EXPECT_NEAR(a[2], hi.first - lo.first, 1e-6) << command;
    EXPECT_NEAR(a[3], lo.second - hi.second, 1e-6) << command;
  }
}

TEST_F(MonitorTest, ScrollMessagesAndTheFitMessageChangeNothing) {
  SizeView(600, 400);
  Show(SaveDrawing("still.DRW", 200, 100));
  int px = 0, py = 0;
  Mon_WorldToClient(mon_, 10, 10, &px, &py);
  const int scale = Mon_GetScale(mon_);
  SendMessageA(view_, WM_HSCROLL, SB_LINEDOWN, 0);
  SendMessageA(view_, WM_VSCROLL, SB_PAGEDOWN, 0);
  // Two scroll messages and message 6822 must leave a point's pixel and the scale as they were.
  SendMessageA(view_, 6822, 0, 0);
  int qx = 0, qy = 0;
  Mon_WorldToClient(mon_, 10, 10, &qx, &qy);
  EXPECT_EQ(qx, px);
  EXPECT_EQ(qy, py);
  EXPECT_EQ(Mon_GetScale(mon_), scale);
}

TEST_F(MonitorTest, MouseMoveShowsTheDrawingPointInTheStatusBar) {
  SizeView(600, 400);
  Show(SaveDrawing("status.DRW", 200, 100));
  ASSERT_TRUE(Ui_MouseMove(view_, 300, Bar() + 200));
  double x = 0, y = 0;
  Mon_ClientToWorld(mon_, 300, Bar() + 200, &x, &y);
  char expected[64], text[64] = "";
  // The expectation uses the same conversion and is compared with pane 1 of the status bar: three
  // decimals, two spaces apart.
  std::snprintf(expected, sizeof expected, "X=%.3lf  Y=%.3lf", x, y);
  SendMessageA(GetDlgItem(view_, kMonStatusBarId), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, expected);
}

namespace {
// The globals keep the last WM_MON_CLICK the dialog receives; g_msg is reset before the click so a
// stale value cannot pass.
UINT g_msg = 0;
WPARAM g_wp = 0;
LPARAM g_lp = 0;
LRESULT Recorder(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MON_CLICK) {
    g_msg = msg;
    g_wp = wp;
    g_lp = lp;
    return 0;
  }
  return DefWindowProcA(window, msg, wp, lp);
}
}  // namespace

TEST_F(MonitorTest, ClickReachesTheAttachedDialogAndPicksWithinOnePixel) {
  SizeView(800, 600);
  Show(SaveDrawing("click.DRW", 300, 200));
  HWND dialog = CreateWindowExA(0, "STATIC", "dialog", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  const LONG_PTR static_proc = SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder));
  ASSERT_EQ(WndMon_AttachDialog(dialog), 0);
  int px = 0, py = 0;
  // The click goes where drawing point (120, 80) lands, so picks can be checked against it within
  // one pixel of rounding.
  Mon_WorldToClient(mon_, 120, 80, &px, &py);
  g_msg = 0;
  ASSERT_TRUE(Ui_MouseDown(view_, px, py));
  Ui_Pump();
  ASSERT_EQ(g_msg, WM_MON_CLICK);
  EXPECT_EQ(GET_X_LPARAM(g_lp), px);
  EXPECT_EQ(GET_Y_LPARAM(g_lp), py);
  EXPECT_NE(g_wp & MK_LBUTTON, 0u);
  // One pixel in drawing units, the same 1000 / scale that Mon_PixelsToWorld gives.
  const double pixel = 1000.0 / Mon_GetScale(mon_);
  struct Case { UINT command; double pixels; };
  // Apertures follow WndMon_PickPoint: 4529 picks with 3 pixels, 4530 and 4532 with 7, and 4526
  // and 4527 are single-pixel kinds.
  for (Case c : {Case{4526, 1}, Case{4529, 3}, Case{4530, 7}, Case{4532, 7}, Case{4527, 1}}) {
    SendMessageA(view_, WM_COMMAND, c.command, 0);
    double x = 0, y = 0, aperture = 0;
    ASSERT_EQ(WndMon_PickPoint(g_lp, &x, &y, &aperture), 0);
    EXPECT_NEAR(x, 120, pixel);
    EXPECT_NEAR(y, 80, pixel);
    EXPECT_DOUBLE_EQ(aperture, c.pixels * pixel) << c.command;
  }
  WndMon_AttachDialog(0);
  SetWindowLongPtrA(dialog, GWLP_WNDPROC, static_proc);  // the control frees its state itself
  DestroyWindow(dialog);
}

TEST_F(MonitorTest, DroppedDrawingIsShownAndFitted) {
  SizeView(600, 400);
  const std::string path = SaveDrawing("dropped.DRW", 300, 100);
  // Dropping the file at client (10, 10) opens it; the expected area is its frame with margin
  // ratio 0.1, the ratio WndMon_LoadDraft also passes to Mon_ZoomAll.
  ASSERT_TRUE(Ui_DropFiles(view_, {path}, POINT{10, 10}));
  Ui_Pump();
  EXPECT_NE(Mon_GetDrawing(mon_), nullptr);
  double v[5] = {};
  ASSERT_EQ(Mon_GetViewArea(mon_, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
  EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{0, 0, 300, 100, 0.1}));
}

TEST_F(MonitorTest, RubberBandsLeaveThePixelsAsBeforeAndBackStepNeedsABand) {
  SizeView(400, 300);
  Show(SaveDrawing("rubber.DRW", 100, 100));
  HDC dc = GetDC(view_);
  // Reads every pixel of the 400 x 300 area below the bar through a window DC.
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = Bar(); y < Bar() + 300; ++y)
      for (int x = 0; x < 400; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  };
  const std::vector<COLORREF> before = pixels();
  EXPECT_EQ(Mon_RubberRemoveLast(mon_), -2);
  // ShowRubberRect starts a band, so a second RubberBegin is refused with -2 while it lasts.
  EXPECT_EQ(WndMon_ShowRubberRect(10, 10), 1);
  EXPECT_EQ(Mon_RubberBegin(mon_, 101), -2);
  ASSERT_TRUE(Ui_MouseMove(view_, 200, Bar() + 100));
  EXPECT_NE(pixels(), before);
  // Ending the band repaints the view, which must restore every pixel.
  EXPECT_EQ(WndMon_HideMarker(), 0);
  EXPECT_EQ(pixels(), before);
  // A polygon stepped back point by point, then ended.
  ASSERT_EQ(Mon_RubberBegin(mon_, 103), 0);
  Mon_RubberAddPoint(mon_, 10, 10);
  Mon_RubberAddPoint(mon_, 90, 10);
  Mon_RubberAddPoint(mon_, 90, 90);
  ASSERT_TRUE(Ui_MouseMove(view_, 50, Bar() + 50));
  // The back step removes the third point and RemoveLast the second; ending then leaves the pixels
  // as before.
  EXPECT_EQ(WndMon_RubberBackStep(), 1);
  EXPECT_EQ(Mon_RubberRemoveLast(mon_), 0);
  EXPECT_EQ(Mon_RubberEnd(mon_), 0);
  EXPECT_EQ(pixels(), before);
  // RubberEnd cleared the marker, so stepping back again finds no band.
  EXPECT_EQ(Mon_RubberRemoveLast(mon_), -2);
  ReleaseDC(view_, dc);
}

TEST_F(MonitorTest, UnloadRefreshesOnlyWhenAsked) {
  SizeView(300, 200);
  Show(SaveDrawing("unload.DRW", 100, 100));
  EXPECT_EQ(WndMon_UnloadDraft(), 0);
  EXPECT_EQ(Mon_GetDrawing(mon_), nullptr);
  EXPECT_EQ(WndMon_SetRefreshOnUnload(1), 0);
  Show(SaveDrawing("unload.DRW", 100, 100));
  HDC dc = GetDC(view_);
  // The 100 x 100 drawing's diagonals cross at its centre, which lands at the centre of the 300 x
  // 200 area: pixel (150, Bar() + 100).
  EXPECT_EQ(GetPixel(dc, 150, Bar() + 100), RGB(255, 255, 255));  // the diagonals cross
  EXPECT_EQ(WndMon_UnloadDraft(), 0);
  Ui_Pump();  // the view paints the cleared bitmap
  // Mon_Refresh filled the bitmap with black and told the view, so after the pump the centre is
  // black.
  EXPECT_EQ(GetPixel(dc, 150, Bar() + 100), RGB(0, 0, 0));
  ReleaseDC(view_, dc);
}

// With no fixture, no monitor has been created.
TEST(MonitorGlue, EveryCallWithoutAMonitorGivesItsFailureValue) {
  ASSERT_EQ(WndMon_Exists(), 0);
  double x = 0, y = 0, a = 0;
  EXPECT_EQ(WndMon_Destroy(), -1);
  EXPECT_EQ(WndMon_GetHwnd(), 0u);
  EXPECT_EQ(WndMon_GetMenu(), 0u);
  EXPECT_EQ(WndMon_SetTitle("t"), -1);
  EXPECT_EQ(WndMon_Redraw(), -1);
  EXPECT_EQ(WndMon_Show(1), -1);
  EXPECT_EQ(WndMon_SetNotifyWnd(0), -1);
  EXPECT_EQ(WndMon_AttachDialog(0), -1);
  // Loading and unloading fail with 0xFFFF, the same as -1 & 0xFFFF; the other calls here fail
  // with -1.
  EXPECT_EQ(WndMon_LoadDraft("x", 0, 0), 0xFFFF);
  EXPECT_EQ(WndMon_UnloadDraft(), 0xFFFF);
  EXPECT_EQ(WndMon_SetRefreshOnUnload(1), -1);
  EXPECT_EQ(WndMon_ClientToDraft(0, &x, &y), -1);
  EXPECT_EQ(WndMon_PickPoint(0, &x, &y, &a), -1);
  EXPECT_EQ(WndMon_SetPointer(1), -1);
  EXPECT_EQ(WndMon_SendPointerCommand(1), -1);
  EXPECT_EQ(WndMon_GetPointerKind(), -1);
  EXPECT_EQ(WndMon_IsLargePointer(), -1);
  EXPECT_EQ(WndMon_ShowMarker(1, 2, 3, 4), -1);
  EXPECT_EQ(WndMon_HideMarker(), -1);
  // The rubber calls answer 0 as failure because they return 1 when a band was started or stepped
  // back.
  EXPECT_EQ(WndMon_ShowRubberRect(1, 2), 0);
  EXPECT_EQ(WndMon_ShowRubberCircle(1, 2, 3), 0);
  EXPECT_EQ(WndMon_RubberBackStep(), 0);
  // A pointer that is no monitor block is refused, never read.
  int block[64] = {};
  EXPECT_EQ(Mon_GetScale(reinterpret_cast<HMONITORVIEW>(block)), -1);
  EXPECT_EQ(Mon_RubberRemoveLast(reinterpret_cast<HMONITORVIEW>(block)), -1);
}

TEST(MonitorGlue, NoValuesAreNaNsTellApartByTheirBits) {
  const double a = WndMon_NoValueA(), b = WndMon_NoValueB(), c = WndMon_NoValueC();
  uint64_t bits = 0;
  std::memcpy(&bits, &c, 8);
  // Only c's bits are checked exactly. a, b and c are told apart by WndMon_IsNoValue, which
  // compares bits, since == is false for any NaN.
  EXPECT_EQ(bits, 0xFFFFFFFFFFFFFFFEull);
  EXPECT_TRUE(std::isnan(a) && std::isnan(b) && std::isnan(c));
  EXPECT_TRUE(WndMon_IsNoValue(a, WndMon_NoValueA()));
  EXPECT_FALSE(WndMon_IsNoValue(a, b));
  EXPECT_FALSE(WndMon_IsNoValue(c, b));
}
