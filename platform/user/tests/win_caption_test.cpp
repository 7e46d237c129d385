// The caption as a display shows it: the window's or the class's icon in
// its slot, the boxes the style asks for, active in a snapshot; and menu
// bar items with their mnemonic underlined.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/tests/png_read.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "platform/user/tests/win_fixture.h"

using namespace wintest;

namespace {

constexpr int kW = 240, kH = 120;

// The window tree painted into a 32-bit bitmap of the window's size.
class Painted {
 public:
  explicit Painted(HWND top) {
    dc_ = CreateCompatibleDC(0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    old_ = SelectObject(dc_, bmp_);
    ok_ = Ui_PaintTree(top, dc_);
  }
  ~Painted() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  bool ok() const { return ok_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_ = 0;
  HBITMAP bmp_ = 0;
  HGDIOBJ old_ = 0;
  bool ok_ = false;
};

// Where the caption's parts lie: the frame's width from the client's offset.
struct CaptionPlaces {
  RECT cap, close, max, min;
};
CaptionPlaces Places(HWND top) {
  RECT wr{};
  GetWindowRect(top, &wr);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  const int frame = origin.x - wr.left;
  CaptionPlaces p;
  p.cap = RECT{frame, frame, kW - frame, frame + 18};
  p.close = RECT{p.cap.right - 18, p.cap.top + 2, p.cap.right - 2, p.cap.bottom - 2};
  p.max = RECT{p.close.left - 18, p.close.top, p.close.left - 2, p.close.bottom};
  p.min = RECT{p.max.left - 16, p.close.top, p.max.left, p.close.bottom};
  return p;
}
// A pixel of each glyph: the minimize bar and the maximize box's thick top.
POINT MinGlyph(const RECT& box) { return {(box.left + box.right) / 2 - 1, (box.top + box.bottom) / 2 + 3}; }
POINT MaxGlyph(const RECT& box) { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2 - 4}; }

HICON SolidIcon(uint32_t argb) {
  UiPixelImage image;
  image.width = image.height = 16;
  image.pixels.assign(16 * 16, argb);
  return Ui_CreateIconFromImage(image, true, POINT{0, 0});
}

}  // namespace

TEST_F(WinTest, CaptionDrawsTheBoxesTheStyleAsksFor) {
  struct Case {
    DWORD boxes;
    bool minShown, minEnabled, maxShown, maxEnabled;
  } cases[] = {
      {0, false, false, false, false},
      {WS_MINIMIZEBOX, true, true, true, false},
      {WS_MAXIMIZEBOX, true, false, true, true},
      {WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true, true, true},
  };
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT),
                 face = GetSysColor(COLOR_BTNFACE);
  for (const Case& c : cases) {
    HWND top = Make("boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU | c.boxes, 0, 0, 30, 40, kW, kH);
    ASSERT_NE(top, 0u);
    Painted p(top);
    ASSERT_TRUE(p.ok());
    const CaptionPlaces at = Places(top);
    const POINT close{(at.close.left + at.close.right) / 2, (at.close.top + at.close.bottom) / 2};
    EXPECT_EQ(p.At(close.x, close.y), text) << c.boxes;  // the cross's middle
    const POINT mn = MinGlyph(at.min), mx = MaxGlyph(at.max);
    if (!c.minShown) {
      EXPECT_EQ(p.At(mn.x, mn.y), GetSysColor(COLOR_INACTIVECAPTION)) << c.boxes;
      EXPECT_EQ(p.At(mx.x, mx.y), GetSysColor(COLOR_INACTIVECAPTION)) << c.boxes;
    } else {
      EXPECT_EQ(p.At(at.min.left + 4, at.min.top + 3), face) << c.boxes;  // a raised box
      EXPECT_EQ(p.At(mn.x, mn.y), c.minEnabled ? text : grey) << c.boxes;
      EXPECT_EQ(p.At(mx.x, mx.y), c.maxEnabled ? text : grey) << c.boxes;
    }
    DestroyWindow(top);
  }
}

TEST_F(WinTest, CaptionIconComesFromTheWindowThenTheClassAndSnapshotsAreActive) {
  const HICON red = SolidIcon(0xFFFF0000u), blue = SolidIcon(0xFF0000FFu);
  HWND top = Make("icon", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 30, 40, kW, kH);
  ASSERT_NE(top, 0u);
  const CaptionPlaces at = Places(top);
  const int ix = at.cap.left + 2 + 8, iy = at.cap.top + 9;
  {
    Painted p(top);  // no icon of its own or of its class: the application icon
    EXPECT_NE(p.At(ix, iy), GetSysColor(COLOR_INACTIVECAPTION));
  }
  const ULONG_PTR classIcon = GetClassLongPtrA(top, GCLP_HICON);
  SetClassLongPtrA(top, GCLP_HICON, static_cast<LONG_PTR>(blue));
  {
    Painted p(top);
    EXPECT_EQ(p.At(ix, iy), RGB(0, 0, 255));
  }
  EXPECT_EQ(SendMessageA(top, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(red)), 0);
  EXPECT_EQ(static_cast<HICON>(SendMessageA(top, WM_GETICON, ICON_SMALL, 0)), red);
  EXPECT_EQ(static_cast<HICON>(SendMessageA(top, WM_GETICON, ICON_SMALL2, 0)), red);
  EXPECT_EQ(SendMessageA(top, WM_GETICON, ICON_BIG, 0), 0);
  {
    Painted p(top);
    EXPECT_EQ(p.At(ix, iy), RGB(255, 0, 0));
    EXPECT_EQ(p.At(at.cap.left + 40, at.cap.top + 1), GetSysColor(COLOR_INACTIVECAPTION));
  }
  SetClassLongPtrA(top, GCLP_HICON, static_cast<LONG_PTR>(classIcon));

  // The snapshot shows the window in use: an active caption.
  char tmpl[] = "/tmp/vek-wincap-XXXXXX";
  const std::string dir = mkdtemp(tmpl), png = dir + "/s.png";
  ASSERT_TRUE(Ui_Snapshot(top, png));
  TestPng shot;
  ASSERT_TRUE(ReadTestPng(png, &shot, TestPngRows::Rgb));
  const uint8_t* px = &shot.rows[at.cap.top + 1][(at.cap.left + 40) * 3];
  EXPECT_EQ(RGB(px[0], px[1], px[2]), GetSysColor(COLOR_ACTIVECAPTION));
  px = &shot.rows[iy][ix * 3];
  EXPECT_EQ(RGB(px[0], px[1], px[2]), RGB(255, 0, 0));
  std::remove(png.c_str());
  rmdir(dir.c_str());
  DestroyWindow(top);
  DestroyIcon(red);
  DestroyIcon(blue);
}

// "&F" underlines F: the bar drawn with and without the mark differs only
// in one short row of text-coloured pixels under the letter.
TEST_F(WinTest, MenuBarUnderlinesMnemonics) {
  std::vector<COLORREF> bars[2];
  int barTop = 0;
  for (int marked = 0; marked < 2; ++marked) {
    HWND top = Make("menu", WS_POPUP | WS_CAPTION, 0, 0, 30, 40, kW, kH);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 101, marked ? "&File" : "File");
    AppendMenuA(bar, MF_STRING, 102, marked ? "E&dit" : "Edit");
    ASSERT_TRUE(SetMenu(top, bar));
    RECT wr{};
    GetWindowRect(top, &wr);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    barTop = origin.y - wr.top - GetSystemMetrics(SM_CYMENU);
    Painted p(top);
    ASSERT_TRUE(p.ok());
    for (int y = barTop; y < origin.y - wr.top; ++y)
      for (int x = 0; x < kW; ++x) bars[marked].push_back(p.At(x, y));
    DestroyWindow(top);
  }
  std::vector<int> rows, columns;
  for (size_t i = 0; i < bars[0].size(); ++i)
    if (bars[0][i] != bars[1][i]) {
      EXPECT_EQ(bars[1][i], GetSysColor(COLOR_MENUTEXT));
      rows.push_back(static_cast<int>(i / kW));
      columns.push_back(static_cast<int>(i % kW));
    }
  ASSERT_GE(rows.size(), 6u);  // two letters' underlines
  for (int r : rows) EXPECT_EQ(r, rows.front());
  EXPECT_GT(rows.front(), GetSystemMetrics(SM_CYMENU) / 2);  // under the text, not through it
  EXPECT_LT(columns.front(), 20);                            // F starts the bar
}

TEST_F(WinTest, AMinimisedWindowShowsItsCaptionAndNothingOfItsChildren) {
  HWND top = Make("min", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0, 30, 40, kW, kH);
  ASSERT_NE(top, 0u);
  // A black child over the whole client area, as a dialog's controls are.
  HWND black = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, kW, kH, top, 0, 0, nullptr);
  ASSERT_NE(black, 0u);
  ShowWindow(top, SW_MINIMIZE);
  RECT wr{}, client{};
  GetWindowRect(top, &wr);
  GetClientRect(top, &client);
  EXPECT_TRUE(IsRectEmpty(&client)) << "a minimised window has no client area";
  Painted p(top);
  ASSERT_TRUE(p.ok());
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Below the caption (its frame and its height) down to the frame's edge.
  const int frame = GetSystemMetrics(SM_CXFRAME), below = frame + GetSystemMetrics(SM_CYCAPTION);
  int stray = 0;
  for (int y = below; y < h - frame; ++y)
    for (int x = frame; x < w - frame; ++x)
      if (p.At(x, y) != face) ++stray;
  EXPECT_EQ(stray, 0) << "pixels other than the frame's face under the minimised caption";
  // Restored, the child shows again.
  ShowWindow(top, SW_RESTORE);
  Painted restored(top);
  POINT inside{10, 10};
  ClientToScreen(top, &inside);
  GetWindowRect(top, &wr);
  EXPECT_EQ(restored.At(inside.x - wr.left, inside.y - wr.top), RGB(0, 0, 0));
}
