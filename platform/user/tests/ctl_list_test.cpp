#include <cstring>

#include "platform/user/ctl_controls.h"
#include "platform/user/paint.h"
#include "platform/user/tests/ctl_fixture.h"

namespace ctltest {
namespace {

using CtlListTest = ControlTest;

std::vector<std::string> Entries(HWND list, UINT countMsg, UINT textMsg) {
  std::vector<std::string> out;
  LRESULT n = SendMessageA(list, countMsg, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buffer[64] = {};
    SendMessageA(list, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.push_back(buffer);
  }
  return out;
}

void Add(HWND w, UINT msg, const char* text) { SendMessageA(w, msg, 0, reinterpret_cast<LPARAM>(text)); }

TEST_F(CtlListTest, SortedListsIgnoreAsciiCaseAndKeepPointerData) {
  HWND list = make("ListBox", "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 10, 10, 10, 150, 100);
  for (const char* t : {"beta", "Alpha", "ア", "_under", "alpha2", "Zed"}) Add(list, LB_ADDSTRING, t);
  // Upper-cased bytes: "ALPHA" < "ALPHA2" < "BETA" < "ZED" < "_" < 0x83 (ア).
  EXPECT_EQ(Entries(list, LB_GETCOUNT, LB_GETTEXT),
            (std::vector<std::string>{"Alpha", "alpha2", "beta", "Zed", "_under", "ア"}));
  LPARAM big = static_cast<LPARAM>(0x123456789ABCll);
  EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 2, big), TRUE);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), big);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("ALP")), 0);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("alp")), 1);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("ALPHA2")), 1);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("alp")), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 5, 0), 2);
}

TEST_F(CtlListTest, OnlyAUsersSelectionNotifies) {
  HWND list = make("ListBox", "", LBS_NOTIFY | WS_VSCROLL, 10, 10, 10, 150, 60);
  for (int i = 0; i < 20; ++i) Add(list, LB_ADDSTRING, ("item " + std::to_string(i)).c_str());
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_TRUE(notes().empty());
  ASSERT_TRUE(Ui_SelectItem(list, 15));  // scrolled into view, then clicked
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 15);
  EXPECT_EQ(codesOf(10), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
  EXPECT_FALSE(Ui_SelectItem(list, 20));
  // Deleting before the selection moves it; deleting it clears it.
  SendMessageA(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 14);
  SendMessageA(list, LB_DELETESTRING, 14, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
}

// WM_SETREDRAW off: lines come and go without a scroll-bar recompute or a
// repaint each; switching it on does both once, and only when something
// changed meanwhile.
TEST_F(CtlListTest, RedrawOffDefersTheScrollBarAndTheRepaintToTheSwitchOn) {
  HWND list = make("ListBox", "", WS_VSCROLL, 10, 10, 10, 150, 60);
  const auto bar = [list] {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &info);
    return info;
  };
  RECT dirty{};
  for (const char* t : {"a", "b", "c"}) Add(list, LB_ADDSTRING, t);
  ValidateRect(list, nullptr);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 30; ++i) Add(list, LB_ADDSTRING, ("line " + std::to_string(i)).c_str());
  SendMessageA(list, LB_DELETESTRING, 0, 0);
  EXPECT_FALSE(GetUpdateRect(list, &dirty, FALSE));
  EXPECT_EQ(bar().nMax, 2);
  EXPECT_EQ(Entries(list, LB_GETCOUNT, LB_GETTEXT).front(), "line 1");
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(GetUpdateRect(list, &dirty, FALSE));
  EXPECT_EQ(bar().nMax, 28);
  EXPECT_EQ(bar().nPage, static_cast<UINT>(60 / SendMessageA(list, LB_GETITEMHEIGHT, 0, 0)));
  // Nothing changed while it was off: nothing to repaint.
  ValidateRect(list, nullptr);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 29);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  EXPECT_FALSE(GetUpdateRect(list, &dirty, FALSE));
}

TEST_F(CtlListTest, MultipleSelectionAndKeysToTheParent) {
  HWND list = make("ListBox", "", LBS_MULTIPLESEL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, 10, 10, 10, 150, 100);
  for (const char* t : {"a", "b", "c", "d"}) Add(list, LB_ADDSTRING, t);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), LB_ERR);
  SendMessageA(list, LB_SETSEL, TRUE, 1);
  SendMessageA(list, LB_SETSEL, TRUE, 3);
  ASSERT_TRUE(Ui_SelectItem(list, 2));
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 3);
  int items[8] = {};
  ASSERT_EQ(SendMessageA(list, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(std::vector<int>(items, items + 3), (std::vector<int>{1, 2, 3}));
  notes().clear();
  vkeyAnswer() = -2;  // the parent handles the key itself
  ASSERT_TRUE(Ui_PressKey(list, VK_DOWN));
  std::vector<Note> expected{{10, kVKeyToItem | VK_DOWN}};
  EXPECT_EQ(notes(), expected);
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 0);
}

// The client area of a list painted into a 32-bit bitmap, one COLORREF per
// pixel, row by row.
std::vector<COLORREF> Pixels(HWND list) {
  RECT w{};
  GetWindowRect(list, &w);
  RECT c{};
  GetClientRect(list, &c);
  HDC dc = CreateCompatibleDC(0);
  void* bits = nullptr;
  HBITMAP bitmap = usertest::TopDownDib(dc, w.right - w.left, w.bottom - w.top, &bits);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<COLORREF> out;
  if (Ui_PaintTree(list, dc)) {
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x) out.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

// LB_SETHORIZONTALEXTENT: the horizontal bar shows while the extent is wider
// than the client area, and scrolling it shifts the drawn lines left.
TEST_F(CtlListTest, TheHorizontalExtentScrollsWideLinesSideways) {
  HWND list = make("ListBox", "", WS_HSCROLL, 10, 10, 10, 150, 70);
  for (const char* t : {"WWWW wide line one that goes on", "second line", "third"}) Add(list, LB_ADDSTRING, t);
  const auto hasBar = [list] { return (GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL) != 0; };
  const auto bar = [list] {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_HORZ, &info);
    return info;
  };
  const auto scroll = [list](int code, int pos = 0) {
    SendMessageA(list, WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
  };
  EXPECT_FALSE(hasBar());  // no extent yet
  SendMessageA(list, LB_SETHORIZONTALEXTENT, 140, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 140);
  EXPECT_FALSE(hasBar());  // fits the client width
  std::vector<COLORREF> before = Pixels(list);

  SendMessageA(list, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 400);
  ASSERT_TRUE(hasBar());
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, 150);
  EXPECT_LT(client.bottom, 70);  // the bar takes its row
  EXPECT_EQ(bar().nMax, 399);
  EXPECT_EQ(bar().nPage, 150u);
  EXPECT_EQ(bar().nPos, 0);

  // A scroll by 40 pixels: every drawn pixel of the first line moves 40 left.
  const int shift = 40, lineHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  scroll(SB_THUMBPOSITION, shift);
  EXPECT_EQ(bar().nPos, shift);
  std::vector<COLORREF> after = Pixels(list);
  ASSERT_EQ(after.size(), static_cast<size_t>(client.right * client.bottom));
  ASSERT_GE(before.size(), after.size());
  int moved = 0, differing = 0, inked = 0;
  for (int y = 0; y < lineHeight; ++y) {
    for (int x = 0; x + shift < client.right - 1; ++x) {
      COLORREF was = before[y * client.right + x + shift], now = after[y * client.right + x];
      moved += now == was ? 1 : 0;
      differing += before[y * client.right + x] != now ? 1 : 0;
      inked += was != GetSysColor(COLOR_WINDOW) ? 1 : 0;
    }
  }
  EXPECT_EQ(moved, lineHeight * (client.right - 1 - shift));
  EXPECT_GT(inked, 0);      // the line's text was in the compared part
  EXPECT_GT(differing, 0);  // and it did move

  // Lines and pages stay within 0 .. extent - client width.
  scroll(SB_LINELEFT);
  EXPECT_LT(bar().nPos, shift);
  scroll(SB_PAGERIGHT);
  scroll(SB_PAGERIGHT);
  EXPECT_EQ(bar().nPos, 400 - 150);
  scroll(SB_LEFT);
  EXPECT_EQ(bar().nPos, 0);
  scroll(SB_RIGHT);
  // A narrower extent takes the offset back inside it; one that fits hides the bar.
  SendMessageA(list, LB_SETHORIZONTALEXTENT, 200, 0);
  EXPECT_EQ(bar().nPos, 50);
  SendMessageA(list, LB_SETHORIZONTALEXTENT, 100, 0);
  EXPECT_FALSE(hasBar());
  EXPECT_EQ(Pixels(list), before);

  // Without WS_HSCROLL the extent is kept but nothing scrolls.
  HWND plain = make("ListBox", "", 0, 11, 10, 90, 150, 70);
  Add(plain, LB_ADDSTRING, "WWWW wide line one that goes on");
  SendMessageA(plain, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessageA(plain, LB_GETHORIZONTALEXTENT, 0, 0), 400);
  std::vector<COLORREF> unscrolled = Pixels(plain);
  SendMessageA(plain, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, shift), 0);
  EXPECT_FALSE(GetWindowLongA(plain, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(Pixels(plain), unscrolled);
}

TEST_F(CtlListTest, DropDownListPicksWithNotificationsOnlyForTheUser) {
  HWND combo = make("ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT, 20, 10, 10, 150, 120);
  RECT r{};
  GetWindowRect(combo, &r);
  EXPECT_LT(r.bottom - r.top, 40);  // the field only while closed
  for (const char* t : {"pear", "Apple", "fig"}) Add(combo, CB_ADDSTRING, t);
  EXPECT_EQ(Entries(combo, CB_GETCOUNT, CB_GETLBTEXT), (std::vector<std::string>{"Apple", "fig", "pear"}));
  for (int i = 0; i < 3; ++i) SendMessageA(combo, CB_SETITEMDATA, i, (i + 1) * 65536);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(textOf(combo), "fig");
  EXPECT_TRUE(notes().empty());
  ASSERT_TRUE(Ui_SelectItem(combo, 2));
  EXPECT_EQ(codesOf(20), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  EXPECT_EQ(sel, 2);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, sel, 0), 3 * 65536);
  EXPECT_EQ(textOf(combo), "pear");
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  notes().clear();
  ASSERT_TRUE(Ui_SelectItem(combo, 2));  // the same entry again: no change
  EXPECT_EQ(codesOf(20), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("APPLE")), 0);
  EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>("f")), 1);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(textOf(combo), "");
}

// A press at a screen point, as a presenter gives it: the layer finds the
// window under the point.
void PressAt(HWND top, HWND child, POINT client) {
  ClientToScreen(child, &client);
  ASSERT_TRUE(Ui_RawMouseButton(top, client, UI_LEFT, true));
  ASSERT_TRUE(Ui_RawMouseButton(top, client, UI_LEFT, false));
  Ui_Pump();
}

// The frame of a group box and a plain label lie above the controls they
// frame (made first, as a dialog template lists them): a press inside goes
// through them to the control beneath.
TEST_F(CtlListTest, PressesInsideAGroupBoxReachTheControlsItFrames) {
  make("Button", "group", BS_GROUPBOX, 40, 5, 5, 300, 200);
  make("Static", "label", SS_LEFT, 41, 20, 30, 150, 40);
  HWND list = make("ListBox", "", LBS_NOTIFY, 10, 20, 30, 150, 80);
  HWND combo = make("ComboBox", "", CBS_DROPDOWNLIST, 20, 20, 130, 150, 120);
  for (const char* t : {"zero", "one", "two"}) {
    Add(list, LB_ADDSTRING, t);
    Add(combo, CB_ADDSTRING, t);
  }
  int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  PressAt(parent_, list, POINT{30, h / 2});  // under the label too
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  PressAt(parent_, list, POINT{30, 2 * h + h / 2});
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(codesOf(10), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE}));

  RECT field{};
  GetClientRect(combo, &field);
  PressAt(parent_, combo, POINT{field.right - 8, field.bottom / 2});
  ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  POINT item{};
  ASSERT_TRUE(ctl::ComboItemPoint(combo, 1, &item));
  PressAt(parent_, combo, item);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // On the frame itself, away from every control, the press is the parent's.
  RECT frame{};
  GetWindowRect(GetDlgItem(parent_, 40), &frame);
  EXPECT_EQ(WindowFromPoint(POINT{frame.left + 2, frame.bottom - 3}), parent_);
}

TEST_F(CtlListTest, DropDownEditTypesWithLimitAndEditChange) {
  HWND combo = make("ComboBox", "", CBS_DROPDOWN, 30, 10, 10, 150, 120);
  Add(combo, CB_ADDSTRING, "one");
  SendMessageA(combo, CB_LIMITTEXT, 4, 0);
  ASSERT_TRUE(Ui_TypeText(combo, "abcdef"));
  EXPECT_EQ(textOf(combo), "abcd");
  std::vector<UINT> codes = codesOf(30);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 4);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(textOf(combo), "one");
}

}  // namespace
}  // namespace ctltest
