// Surfaces, paint messages, snapshots and the drawing helpers.
#include <cstdio>
#include <vector>

#include "platform/kernel/threads.h"

#include "platform/user/controls.h"
#include "platform/user/tests/win_fixture.h"
#include "platform/user/win_core.h"

using namespace wintest;

namespace {

LRESULT LabelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{10, 10, 150, 30};
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "ラベル Label", -1, &r, DT_SINGLELINE | DT_LEFT);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST_F(WinTest, OnlyWindowsWithASurfaceGetPaintMessages) {
  HWND h = Make("paint", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 50, 40);
  DWORD me = GetCurrentThreadId();
  InvalidateRect(h, nullptr, TRUE);
  EXPECT_EQ(user::NextPaintWindow(me), 0u);  // headless: no surface, no paint
  HDC dc = GetDC(h);
  ASSERT_NE(dc, 0u);
  ReleaseDC(h, dc);
  EXPECT_EQ(user::NextPaintWindow(me), h);
  user::CallLocalProc(h, WM_PAINT, 0, 0);  // DefWindowProc validates
  EXPECT_EQ(user::NextPaintWindow(me), 0u);
  RECT part{0, 0, 5, 5};
  InvalidateRect(h, &part, FALSE);
  RECT upd;
  EXPECT_TRUE(GetUpdateRect(h, &upd, FALSE));
  EXPECT_EQ(upd.right, 5);
  ShowWindow(h, SW_HIDE);
  EXPECT_EQ(user::NextPaintWindow(me), 0u);  // hidden windows wait
}

// A headless tree keeps what is pending: the part of a child that a
// parent's rectangle covers, the whole window after a whole invalidation,
// and nothing for a validated child a later rectangle misses.
TEST_F(WinTest, HeadlessWindowsKeepTheirPendingRectangles) {
  HWND top = Make("pending", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 100, 60);
  HWND kid = Make("pending-kid", WS_CHILD | WS_VISIBLE, top, 1, 10, 10, 30, 20);
  ASSERT_TRUE(top && kid);
  ValidateRect(top, nullptr);
  ValidateRect(kid, nullptr);
  using Box = std::vector<LONG>;
  auto pending = [](HWND h) {
    RECT r{};
    return GetUpdateRect(h, &r, FALSE) ? Box{r.left, r.top, r.right, r.bottom} : Box{};
  };
  RECT part{0, 0, 20, 20};
  InvalidateRect(top, &part, FALSE);
  EXPECT_EQ(pending(top), (Box{0, 0, 20, 20}));
  EXPECT_EQ(pending(kid), (Box{0, 0, 10, 10}));
  InvalidateRect(top, nullptr, TRUE);
  InvalidateRect(top, &part, FALSE);
  EXPECT_EQ(pending(top), (Box{0, 0, 100, 60}));
  EXPECT_EQ(pending(kid), (Box{0, 0, 30, 20}));
  ValidateRect(kid, nullptr);
  RECT corner{0, 0, 5, 5};
  InvalidateRect(top, &corner, FALSE);
  EXPECT_EQ(pending(kid), Box{});
  EXPECT_EQ(pending(top), (Box{0, 0, 100, 60}));
}

// A window draws its enabled state itself on WM_ENABLE: a button repaints
// its face, a window with its own scroll bars its frame (greyed bars), and
// neither a plain window's client area nor the children of a disabled
// parent are repainted.
TEST_F(WinTest, EnablingRepaintsWhatDrawsTheStateOnly) {
  HWND top = Make("enabling", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 200, 100);
  HWND kid = Make("enabling-kid", WS_CHILD | WS_VISIBLE, top, 1, 10, 10, 30, 20);
  HWND button = CreateWindowExA(0, "Button", "b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 50, 10, 60, 20, top,
                                static_cast<HMENU>(2), 0, nullptr);
  HWND bars = Make("enabling-bars", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 0, 300, 50, 50);
  ASSERT_TRUE(top && kid && button && bars);
  auto pending = [](HWND h) {
    RECT r{};
    return GetUpdateRect(h, &r, FALSE) != FALSE;
  };
  auto settle = [&] {
    for (HWND h : {top, kid, button, bars}) {
      ValidateRect(h, nullptr);
      win::Local(h)->ncInvalid = false;
    }
  };
  settle();
  EXPECT_FALSE(EnableWindow(button, FALSE));
  EXPECT_TRUE(pending(button));
  EXPECT_FALSE(pending(top));
  EXPECT_FALSE(pending(kid));
  settle();
  EXPECT_FALSE(EnableWindow(top, FALSE));
  EXPECT_FALSE(pending(top));
  EXPECT_FALSE(pending(kid));
  EXPECT_FALSE(pending(button));
  EXPECT_FALSE(win::Local(top)->ncInvalid);
  EXPECT_FALSE(EnableWindow(bars, FALSE));
  EXPECT_FALSE(pending(bars));
  EXPECT_TRUE(win::Local(bars)->ncInvalid);
  // No change, no repaint.
  settle();
  EXPECT_TRUE(EnableWindow(button, FALSE));
  EXPECT_FALSE(pending(button));
  EXPECT_TRUE(EnableWindow(button, TRUE));
  EXPECT_TRUE(pending(button));
}

TEST_F(WinTest, SnapshotHasTheWindowSizeAndTheLabelLeavesDarkPixels) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = LabelProc;
  wc.hbrBackground = COLOR_BTNFACE + 1;
  wc.lpszClassName = "WinLabel";
  RegisterClassExA(&wc);
  HWND top = Make("snap", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 30, 40, 240, 120);
  HWND label = CreateWindowExA(0, "WinLabel", "", WS_CHILD | WS_VISIBLE, 5, 5, 180, 50, top,
                               static_cast<HMENU>(9), 0, nullptr);
  ASSERT_TRUE(top && label);
  char tmpl[] = "/tmp/vek-winsnap-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string png = dir + "/s.png";
  ASSERT_TRUE(Ui_Snapshot(top, png));
  // PNG header: width and height big-endian at 16 and 20, 8-bit RGB.
  FILE* f = std::fopen(png.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[26];
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be(16), 240);
  EXPECT_EQ(be(20), 120);
  EXPECT_EQ(head[24], 8);
  EXPECT_EQ(head[25], 2);  // colour type RGB: 24 bits
  std::remove(png.c_str());
  rmdir(dir.c_str());

  // The same tree painted into a bitmap: the label's text is dark, the
  // caption is the active caption colour.
  HDC mem = CreateCompatibleDC(0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 240;
  bi.bmiHeader.biHeight = -120;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  ASSERT_TRUE(Ui_PaintTree(top, mem));
  RECT lr;
  GetWindowRect(label, &lr);
  RECT tr;
  GetWindowRect(top, &tr);
  int dark = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 150; ++x) {
      COLORREF c = GetPixel(mem, lr.left - tr.left + x, lr.top - tr.top + y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
    }
  EXPECT_GT(dark, 20);
  EXPECT_EQ(GetPixel(mem, 60, 10), GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(GetPixel(mem, 120, 110), GetSysColor(COLOR_BTNFACE));  // erased with the class brush
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(WinTest, DrawTextMeasuresWrapsAndShortens) {
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(0), 10, 10);
  (void)bmp;
  SIZE one;
  GetTextExtentPoint32A(mem, "Save", 4, &one);
  RECT r{0, 0, 1000, 0};
  int h = DrawTextA(mem, "&Save", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, one.cx);  // the prefix takes no room
  EXPECT_GT(h, 0);
  RECT narrow{0, 0, one.cx + 2, 0};
  int h2 = DrawTextA(mem, "Save Save Save", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(h2, 3 * h);
  RECT jp{0, 0, 40, 0};
  int h3 = DrawTextA(mem, "日本語の長い文章です", -1, &jp, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h3, h);  // double-byte text breaks between characters
  EXPECT_LE(jp.right, 40);
  RECT el{0, 0, one.cx * 2, 20};
  RECT calc = el;
  DrawTextA(mem, "Save Save Save Save", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(calc.right, el.right);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(WinTest, ScreenMetricsFollowTheDisplaySetting) {
  Ui_SetScreen(1024, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1024);
  DeleteDC(ic);
  RECT wa = Ui_GetWorkArea();
  EXPECT_EQ(wa.bottom, 768 - 40);
  Ui_SetWorkArea(RECT{0, 0, 800, 600});
  RECT got;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &got, 0);
  EXPECT_EQ(got.right, 800);
  Ui_SetScreen(0, 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(Ui_GetWorkArea().bottom, 1024 - 40);
  SetCursorPos(100, 200);
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 100);
  EXPECT_EQ(pt.y, 200);
}

}  // namespace
