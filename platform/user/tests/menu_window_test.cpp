// The popup menu window as a user sees it: shown while the menu is tracked,
// where the point and alignment put it, painted with mnemonics underlined,
// accelerator texts, check marks, greyed items, separators and arrows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/tests/png_read.h"
#include "platform/user/menu.h"
#include "platform/user/paint.h"
#include "platform/user/tests/menu_test_window.h"

namespace {

// What the popup hook saw of the window while the menu was tracked.
struct MenuWindowSeen {
  HWND window = 0;
  bool visible = false;
  std::string className;
  LRESULT menuAnswer = 0;
  HWND active = 0;
  RECT rect{};                // screen
  std::vector<RECT> items;    // window coordinates, by position
  TestPng png;
  bool shot = false;
};

MenuWindowSeen gSeen;
std::string gPngPath;
UINT gMenuChoice = 0;
std::function<void()> gInHook;

UINT observer(HMENU menu, HWND, UINT, POINT) {
  gSeen = MenuWindowSeen{};
  gSeen.window = Ui_PopupMenuWindow(menu);
  gSeen.visible = IsWindowVisible(gSeen.window) != 0;
  char name[32] = "";
  GetClassNameA(gSeen.window, name, sizeof name);
  gSeen.className = name;
  gSeen.menuAnswer = SendMessageA(gSeen.window, MN_GETHMENU, 0, 0);
  gSeen.active = GetActiveWindow();
  GetWindowRect(gSeen.window, &gSeen.rect);
  RECT item{};
  for (UINT i = 0; GetMenuItemRect(0, menu, i, &item); ++i) {
    OffsetRect(&item, -gSeen.rect.left, -gSeen.rect.top);
    gSeen.items.push_back(item);
  }
  gSeen.shot = Ui_Snapshot(gSeen.window, gPngPath) && ReadTestPng(gPngPath, &gSeen.png, TestPngRows::Rgb);
  if (gInHook) gInHook();
  return gMenuChoice;
}

COLORREF pixel(const TestPng& png, int x, int y) {
  const uint8_t* p = &png.rows[static_cast<size_t>(y)][static_cast<size_t>(x) * 3];
  return RGB(p[0], p[1], p[2]);
}

struct Spot {
  int x, y;
};

// Pixels that differ between two pictures of the same size.
std::vector<Spot> differences(const TestPng& a, const TestPng& b) {
  std::vector<Spot> out;
  if (a.width != b.width || a.height != b.height) return out;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (pixel(a, x, y) != pixel(b, x, y)) out.push_back(Spot{x, y});
  return out;
}

int count(const TestPng& png, const RECT& area, COLORREF colour) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += pixel(png, x, y) == colour;
  return n;
}

bool inside(const RECT& r, Spot s) { return s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom; }

class MenuWindowTest : public menutest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    gPngPath = dir_ + "/popup.png";
    gMenuChoice = 0;
    gInHook = nullptr;
    Ui_SetPopupMenuHook(observer);
    owner_ = makeWindow();
    ASSERT_NE(owner_, 0u);
  }
  void TearDown() override {
    Ui_SetPopupMenuHook(nullptr);
    gInHook = nullptr;
    WindowTest::TearDown();
  }
  // The menu built by fill, tracked at (100, 100); what the hook saw.
  MenuWindowSeen track(const std::function<void(HMENU)>& fill, UINT flags = 0, POINT at = {100, 100}) {
    HMENU menu = CreatePopupMenu();
    fill(menu);
    TrackPopupMenu(menu, flags, at.x, at.y, 0, owner_, nullptr);
    DestroyMenu(menu);
    return gSeen;
  }
  HWND owner_ = 0;
};

TEST_F(MenuWindowTest, ShownWhileTrackedWithoutTakingActivation) {
  SetActiveWindow(owner_);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 4516, "リフレッシュ");
  gMenuChoice = 4516;
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 120, 0, owner_, nullptr), 4516);
  ASSERT_NE(gSeen.window, 0u);
  EXPECT_TRUE(gSeen.visible);
  EXPECT_EQ(gSeen.className, "#32768");
  EXPECT_EQ(static_cast<HMENU>(gSeen.menuAnswer), menu);
  EXPECT_EQ(gSeen.active, owner_);
  EXPECT_EQ(gSeen.rect.left, 100);
  EXPECT_EQ(gSeen.rect.top, 120);
  EXPECT_TRUE(gSeen.shot);
  EXPECT_EQ(gSeen.png.width, gSeen.rect.right - gSeen.rect.left);
  // Gone once the choice is made.
  EXPECT_FALSE(IsWindow(gSeen.window));
  EXPECT_EQ(Ui_PopupMenuWindow(menu), 0u);
  RECT r{};
  EXPECT_FALSE(GetMenuItemRect(0, menu, 0, &r));

  // The owner destroyed while its menu is open takes the window with it;
  // tracking ends cleanly and chooses nothing for the dead owner.
  HWND doomed = makeWindow();
  gInHook = [doomed] { DestroyWindow(doomed); };
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 10, 10, 0, doomed, nullptr));
  EXPECT_FALSE(IsWindow(gSeen.window));
  EXPECT_EQ(Ui_PopupMenuWindow(menu), 0u);
  DestroyMenu(menu);
}

TEST_F(MenuWindowTest, PlacedAsTheAlignmentAsksAndKeptOnTheScreen) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  auto fill = [](HMENU m) {
    AppendMenuA(m, MF_STRING, 1, "&Open\tCtrl+O");
    AppendMenuA(m, MF_STRING, 2, "&Close");
  };
  const MenuWindowSeen plain = track(fill);
  const int w = plain.rect.right - plain.rect.left, h = plain.rect.bottom - plain.rect.top;
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 20);
  struct Case {
    UINT flags;
    POINT at;
    POINT topLeft;
  } cases[] = {
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {400, 300}, {400 - w, 300 - h}},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, {400, 300}, {400 - w / 2, 300 - h / 2}},
      {0, {sw - 5, sh - 5}, {sw - 5 - w, sh - 5 - h}},    // opens left of and above the point
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {5, 5}, {5, 5}},  // and right of and below it
      {TPM_CENTERALIGN, {sw - 2, 0}, {sw - 2 - w, 0}},
  };
  for (const Case& c : cases) {
    const MenuWindowSeen seen = track(fill, c.flags, c.at);
    EXPECT_EQ(seen.rect.left, c.topLeft.x) << c.flags << " at " << c.at.x;
    EXPECT_EQ(seen.rect.top, c.topLeft.y) << c.flags << " at " << c.at.y;
    EXPECT_EQ(seen.rect.right - seen.rect.left, w);
  }
}

// "&x" draws x with a one-pixel line under it, in the text colour, and
// nothing else changes: the same menu without marks differs only there.
TEST_F(MenuWindowTest, MnemonicsUnderlinedUnderTheirLetterOnly) {
  const char* marked[] = {"&File\tCtrl+F", "E&dit", "印刷(&P)\tF5", "R&&D"};
  const char* bare[] = {"File\tCtrl+F", "Edit", "印刷(P)\tF5", "R&&D"};
  struct Underline {
    const char* before;  // shown before the underlined letter
    const char* letter;  // null: nothing underlined
  } underlines[] = {{"", "F"}, {"E", "d"}, {"印刷(", "P"}, {"", nullptr}};
  auto build = [](const char* const* texts) {
    return [texts](HMENU m) {
      for (UINT i = 0; i < 4; ++i) AppendMenuA(m, MF_STRING, 10 + i, texts[i]);
    };
  };
  const MenuWindowSeen with = track(build(marked));
  const MenuWindowSeen without = track(build(bare));
  ASSERT_TRUE(with.shot && without.shot);
  ASSERT_EQ(with.items.size(), 4u);
  const std::vector<Spot> diff = differences(with.png, without.png);
  ASSERT_FALSE(diff.empty());

  // Measure the letters as the menu font draws them.
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectA(&metrics.lfMenuFont);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  auto width = [&](const char* s) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, s, static_cast<int>(std::strlen(s)), &size);
    return static_cast<int>(size.cx);
  };
  int textLeft = with.png.width;  // where the labels start: the leftmost changed pixel is F's line
  for (const Spot& s : diff) textLeft = std::min(textLeft, s.x);
  for (size_t i = 0; i < 4; ++i) {
    const RECT& row = with.items[i];
    std::vector<Spot> mine;
    for (const Spot& s : diff)
      if (inside(row, s)) mine.push_back(s);
    if (!underlines[i].letter) {
      EXPECT_TRUE(mine.empty()) << "\"&&\" underlines nothing";
      continue;
    }
    ASSERT_FALSE(mine.empty()) << i;
    // One row of text-coloured pixels under the letter and nowhere else.
    const int from = textLeft + width(underlines[i].before), to = from + width(underlines[i].letter);
    for (const Spot& s : mine) {
      EXPECT_EQ(s.y, mine.front().y) << i;
      EXPECT_GE(s.x, from) << i;
      EXPECT_LT(s.x, to) << i;
      EXPECT_EQ(pixel(with.png, s.x, s.y), GetSysColor(COLOR_MENUTEXT)) << i;
    }
    EXPECT_EQ(static_cast<int>(mine.size()), to - from) << i;
    // Under the letter, not through it: no text pixel of the bare picture
    // in those columns lies lower.
    for (int y = mine.front().y; y < row.bottom; ++y)
      for (int x = from; x < to; ++x) EXPECT_NE(pixel(without.png, x, y), GetSysColor(COLOR_MENUTEXT)) << i;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
}

// Each mark changes its own item only, in its own place: the check column
// on the left, the arrow column on the right, the text colour for greyed
// items; a separator is an etched line.
TEST_F(MenuWindowTest, MarksDrawnInTheirItemAndColumn) {
  auto fill = [](HMENU m) {
    AppendMenuA(m, MF_STRING, 1, "&Open\tCtrl+O");
    AppendMenuA(m, MF_STRING, 2, "Save &As...\tF12");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, 3, "ポインタ形状");
  };
  const MenuWindowSeen base = track(fill);
  ASSERT_TRUE(base.shot);
  ASSERT_EQ(base.items.size(), 4u);
  const int width = base.png.width;
  enum Column { Left, Text, Right };
  struct Case {
    const char* name;
    void (*change)(HMENU);
    size_t item;
    Column column;
    COLORREF colour;  // every changed pixel, or (for a greyed item) the new text colour
  } cases[] = {
      {"check", [](HMENU m) { CheckMenuItem(m, 2, MF_CHECKED); }, 1, Left, GetSysColor(COLOR_MENUTEXT)},
      {"radio", [](HMENU m) { CheckMenuRadioItem(m, 1, 2, 1, MF_BYCOMMAND); }, 0, Left, GetSysColor(COLOR_MENUTEXT)},
      {"arrow",
       [](HMENU m) {
         HMENU sub = CreatePopupMenu();
         AppendMenuA(sub, MF_STRING, 5, "フリー");
         ModifyMenuA(m, 3, MF_BYCOMMAND | MF_POPUP, sub, "ポインタ形状");
       },
       3, Right, GetSysColor(COLOR_MENUTEXT)},
      {"greyed", [](HMENU m) { EnableMenuItem(m, 2, MF_BYCOMMAND | MF_GRAYED); }, 1, Text, GetSysColor(COLOR_GRAYTEXT)},
  };
  for (const Case& c : cases) {
    const MenuWindowSeen seen = track([&](HMENU m) {
      fill(m);
      c.change(m);
    });
    ASSERT_TRUE(seen.shot) << c.name;
    ASSERT_EQ(seen.png.width, width) << c.name;
    const RECT& row = seen.items[c.item];
    const std::vector<Spot> diff = differences(base.png, seen.png);
    ASSERT_FALSE(diff.empty()) << c.name;
    int leftmost = width, rightmost = 0;
    for (const Spot& s : diff) {
      EXPECT_TRUE(inside(row, s)) << c.name << " changed " << s.x << "," << s.y;
      leftmost = std::min(leftmost, s.x);
      rightmost = std::max(rightmost, s.x);
      if (c.column != Text) { EXPECT_EQ(pixel(seen.png, s.x, s.y), c.colour) << c.name; }
    }
    const int third = (row.right - row.left) / 3;
    if (c.column == Left) { EXPECT_LT(rightmost, row.left + 20) << c.name; }
    if (c.column == Right) { EXPECT_GT(leftmost, row.right - 20) << c.name; }
    if (c.column == Text) {
      // Drawn grey through the label and the accelerator text, with no
      // pixel of the ordinary text colour left.
      EXPECT_EQ(count(seen.png, row, GetSysColor(COLOR_MENUTEXT)), 0) << c.name;
      EXPECT_GT(count(seen.png, RECT{row.left, row.top, row.left + third, row.bottom}, c.colour), 10);
      EXPECT_GT(count(seen.png, RECT{row.right - third, row.top, row.right, row.bottom}, c.colour), 5);
    }
  }

  // The separator: a shadow line over a highlight line across the item.
  const RECT& separator = base.items[2];
  std::vector<int> shadowRows, lightRows;
  for (int y = separator.top; y < separator.bottom; ++y) {
    const RECT line{separator.left + 2, y, separator.right - 2, y + 1};
    const int span = line.right - line.left;
    if (count(base.png, line, GetSysColor(COLOR_BTNSHADOW)) == span) shadowRows.push_back(y);
    if (count(base.png, line, GetSysColor(COLOR_BTNHIGHLIGHT)) == span) lightRows.push_back(y);
  }
  ASSERT_EQ(shadowRows.size(), 1u);
  EXPECT_EQ(lightRows, std::vector<int>{shadowRows[0] + 1});

  // Accelerator texts end at one column, whatever their length.
  auto lastTextColumn = [&](const RECT& row) {
    for (int x = row.right - 1; x >= row.left; --x)
      if (count(base.png, RECT{x, row.top, x + 1, row.bottom}, GetSysColor(COLOR_MENUTEXT))) return x;
    return -1;
  };
  const int end0 = lastTextColumn(base.items[0]), end1 = lastTextColumn(base.items[1]);
  EXPECT_GT(end0, width / 2);
  EXPECT_NEAR(end0, end1, 1);
  EXPECT_LT(lastTextColumn(base.items[3]), end0 - 10);  // a label alone stays on the left
}

// A click on the bar opens the popup's window under its bar item.
TEST_F(MenuWindowTest, BarPopupOpensUnderItsItem) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 4516, "リフレッシュ(&R)");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 4000, "&File");
  AppendMenuA(bar, MF_POPUP, popup, "モニタ(&M)");
  ASSERT_TRUE(SetMenu(owner_, bar));
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(owner_, bar, 1, &item));
  const LPARAM at = MAKELPARAM(static_cast<WORD>(item.left + 3), static_cast<WORD>(item.top + 3));
  gMenuChoice = 4516;
  SendMessageA(owner_, WM_NCLBUTTONDOWN, HTMENU, at);
  EXPECT_TRUE(gSeen.shot);
  EXPECT_EQ(gSeen.rect.left, item.left);
  EXPECT_EQ(gSeen.rect.top, item.bottom);
  EXPECT_FALSE(IsWindow(gSeen.window));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 4516u);
  RECT none{};
  EXPECT_FALSE(GetMenuItemRect(owner_, bar, 2, &none));
  EXPECT_FALSE(GetMenuItemRect(owner_, popup, 0, &none));  // not shown now
}

}  // namespace
