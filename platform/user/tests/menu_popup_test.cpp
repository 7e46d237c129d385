// Popups and choosing from a window's menus, as a user would.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kernel/errors.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/present.h"
#include "platform/user/tests/menu_test_window.h"

namespace {

UINT gChoice = 0;
UINT chooser(HMENU, HWND, UINT, POINT) { return gChoice; }

class MenuPopupTest : public menutest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    popup_ = CreatePopupMenu();
    AppendMenuA(popup_, MF_STRING, 4516, "リフレッシュ");
    AppendMenuA(popup_, MF_STRING | MF_GRAYED, 4517, "拡大");
    HMENU pointer = CreatePopupMenu();
    AppendMenuA(pointer, MF_STRING, 4526, "フリー");
    AppendMenuA(popup_, MF_POPUP, pointer, "ポインタ形状");
  }
  void TearDown() override {
    Ui_SetPopupMenuHook(nullptr);
    DestroyMenu(popup_);
    WindowTest::TearDown();
  }
  std::vector<UINT> commands(HWND w, UINT kind = WM_COMMAND) {
    std::vector<UINT> out;
    for (const MSG& m : posted(w))
      if (m.message == kind) out.push_back(static_cast<UINT>(m.wParam));
    return out;
  }
  HMENU popup_ = 0;
};

TEST_F(MenuPopupTest, HookChoicePostedGreyedAndMissingChooseNothing) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  // No hook: the popup shows and nothing is chosen.
  EXPECT_TRUE(TrackPopupMenu(popup_, TPM_LEFTALIGN, 5, 5, 0, w, nullptr));
  EXPECT_TRUE(commands(w).empty());
  EXPECT_NE(std::find(sentKinds().begin(), sentKinds().end(), WM_INITMENUPOPUP), sentKinds().end());

  Ui_SetPopupMenuHook(chooser);
  gChoice = 4526;  // inside the nested popup
  EXPECT_TRUE(TrackPopupMenu(popup_, 0x12, 5, 5, 0, w, nullptr));
  EXPECT_EQ(commands(w), std::vector<UINT>{4526});

  for (UINT refused : {4517u, 9999u}) {  // greyed, not in the menu
    gChoice = refused;
    EXPECT_TRUE(TrackPopupMenu(popup_, 0, 5, 5, 0, w, nullptr));
    EXPECT_TRUE(commands(w).empty()) << refused;
  }
  gChoice = 4516;
  EXPECT_EQ(TrackPopupMenu(popup_, TPM_RETURNCMD, 5, 5, 0, w, nullptr), 4516);
  EXPECT_TRUE(commands(w).empty());
  EXPECT_FALSE(TrackPopupMenu(popup_, 0, 5, 5, 0, 0, nullptr));
  EXPECT_FALSE(Ui_EventLogLines().empty());
}

TEST_F(MenuPopupTest, ChoosingFromTheBarPreparesTheMenuFirst) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW);  // hidden at first
  ASSERT_NE(w, 0u);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, popup_, "モニタ");
  popup_ = 0;  // the bar owns it now
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_FALSE(Ui_ChooseMenuItem(w, 4516));  // hidden
  ShowWindow(w, SW_SHOW);
  menutest::seen().clear();

  ASSERT_TRUE(Ui_ChooseMenuItem(w, 4526));
  std::vector<UINT> kinds;
  for (UINT k : sentKinds())
    if (k == WM_INITMENU || k == WM_INITMENUPOPUP || k == WM_MENUSELECT) kinds.push_back(k);
  EXPECT_EQ(kinds, (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_MENUSELECT}));
  EXPECT_EQ(commands(w), std::vector<UINT>{4526});

  EXPECT_FALSE(Ui_ChooseMenuItem(w, 4517));  // greyed
  EXPECT_FALSE(Ui_ChooseMenuItem(w, 1234));  // absent
  // The owner greys the item while the popup is prepared: nothing is chosen.
  menutest::onInitMenuPopup() = [](HMENU m) { EnableMenuItem(m, 4516, MF_BYCOMMAND | MF_GRAYED); };
  EXPECT_FALSE(Ui_ChooseMenuItem(w, 4516));
  EXPECT_TRUE(commands(w).empty());
  EnableWindow(w, FALSE);
  EXPECT_FALSE(Ui_ChooseMenuItem(w, 4526));
}

TEST_F(MenuPopupTest, ClickOnTheBarOpensItsPopup) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, popup_, "モニタ");
  popup_ = 0;
  ASSERT_TRUE(SetMenu(w, bar));
  // Drawn with the frame (the painter runs).
  EXPECT_TRUE(Ui_Snapshot(w, dir_ + "/bar.png"));

  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  const POINT onBar{origin.x + 10, origin.y - GetSystemMetrics(SM_CYMENU) / 2};
  const LPARAM at = MAKELPARAM(static_cast<WORD>(onBar.x), static_cast<WORD>(onBar.y));
  ASSERT_EQ(SendMessageA(w, WM_NCHITTEST, 0, at), HTMENU);
  EXPECT_NE(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(origin.x + 10),
                                                        static_cast<WORD>(origin.y + 10))), HTMENU);
  Ui_SetPopupMenuHook(chooser);
  gChoice = 4516;
  SendMessageA(w, WM_NCLBUTTONDOWN, HTMENU, at);
  EXPECT_EQ(commands(w), std::vector<UINT>{4516});
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));  // the bar goes with its window
}

// What happened inside an open menu: a second popup asked for by the
// owner (as a view that pops its own menu up on WM_MENUSELECT does), and
// how the bar showed the open item.
struct Inside {
  HWND window = 0;
  HMENU bar = 0;
  HMENU other = 0;
  std::vector<std::pair<BOOL, DWORD>> second{};  // TrackPopupMenu's answer and error
  int hooked = 0;
  bool barItemLit = false;
  COLORREF barPixel = 0;
};
Inside gInside;

void PopOtherUp(HMENU) {
  SetLastError(0);
  BOOL ok = TrackPopupMenu(gInside.other, 0x12, 5, 5, 0, gInside.window, nullptr);
  gInside.second.push_back({ok, GetLastError()});
}

UINT LookAtTheBar(HMENU, HWND owner, UINT, POINT) {
  ++gInside.hooked;
  gInside.barItemLit = (GetMenuState(gInside.bar, 1, MF_BYPOSITION) & MF_HILITE) != 0;
  RECT wr{}, item{};
  GetWindowRect(owner, &wr);
  GetMenuItemRect(owner, gInside.bar, 1, &item);
  HDC mem = CreateCompatibleDC(0);
  void* bits = nullptr;
  HBITMAP bmp = usertest::TopDownDib(mem, wr.right - wr.left, wr.bottom - wr.top, &bits);
  HGDIOBJ old = SelectObject(mem, bmp);
  if (Ui_PaintTree(owner, mem)) gInside.barPixel = GetPixel(mem, item.left - wr.left + 2, item.top - wr.top + 2);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return 0;
}

TEST_F(MenuPopupTest, WhileAMenuIsOpenItsBarItemIsLitAndNoSecondPopupOpens) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 100, "ファイル");
  AppendMenuA(bar, MF_POPUP, popup_, "モニタ");
  popup_ = 0;
  ASSERT_TRUE(SetMenu(w, bar));
  HMENU other = CreatePopupMenu();
  AppendMenuA(other, MF_STRING, 7000, "other");
  gInside = Inside{w, bar, other};
  menutest::onInitMenuPopup() = PopOtherUp;
  Ui_SetPopupMenuHook(LookAtTheBar);

  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(w, bar, 1, &item));
  SendMessageA(w, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(static_cast<WORD>(item.left + 3), static_cast<WORD>(item.top + 3)));
  ASSERT_TRUE(Ui_ChooseMenuItem(w, 4516));
  EXPECT_EQ(gInside.hooked, 1) << "only the bar's popup reached the operator";
  ASSERT_EQ(gInside.second.size(), 2u);  // the bar's popup, then the chosen item's
  for (const auto& [ok, error] : gInside.second) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
  }
  EXPECT_TRUE(gInside.barItemLit);
  EXPECT_EQ(gInside.barPixel, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_HILITE, 0u) << "unlit once closed";

  // With no menu open the owner's popup shows.
  menutest::onInitMenuPopup() = nullptr;
  EXPECT_TRUE(TrackPopupMenu(other, 0x12, 5, 5, 0, w, nullptr));
  EXPECT_EQ(gInside.hooked, 2);
  DestroyMenu(other);
}

// Something presents the windows: the operator's menu loop runs.
class MenuLoopPresenter : public UiPresenter {
 public:
  bool Presenting() const override { return true; }
  void Changed(HWND, UiChange) override {}
  void Damaged(HWND, const RECT&, const uint32_t*, int, int) override {}
  void Sync(HWND) override {}
};

TEST_F(MenuPopupTest, AlongTheBarWithAMenuOpenTheItemsMenuUnderThePointerOpens) {
  MenuLoopPresenter presenter;
  Ui_SetPresenter(&presenter);
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  HMENU first = CreatePopupMenu();
  AppendMenuA(first, MF_STRING, 5001, "一");
  HMENU second = CreatePopupMenu();
  AppendMenuA(second, MF_STRING, 5002, "二");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, first, "ファイル");
  AppendMenuA(bar, MF_POPUP, second, "モニタ");
  ASSERT_TRUE(SetMenu(w, bar));
  RECT a{}, b{};
  ASSERT_TRUE(GetMenuItemRect(w, bar, 0, &a));
  ASSERT_TRUE(GetMenuItemRect(w, bar, 1, &b));
  // What the operator does with ファイル's menu open: along the bar onto
  // モニタ, then Down and Enter in the menu that is open then.
  PostMessageA(w, WM_NCMOUSEMOVE, HTMENU, MAKELPARAM(static_cast<WORD>(a.left + 3), static_cast<WORD>(a.top + 3)));
  PostMessageA(w, WM_NCMOUSEMOVE, HTMENU, MAKELPARAM(static_cast<WORD>(b.left + 3), static_cast<WORD>(b.top + 3)));
  PostMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageA(w, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(static_cast<WORD>(a.left + 3), static_cast<WORD>(a.top + 3)));
  EXPECT_EQ(commands(w), std::vector<UINT>{5002});
  DestroyWindow(w);
  Ui_SetPresenter(nullptr);
}

TEST_F(MenuPopupTest, SystemMenuCloseUnlessGreyed) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  HMENU system = GetSystemMenu(w, FALSE);
  ASSERT_TRUE(IsMenu(system));
  EXPECT_EQ(GetSystemMenu(w, FALSE), system);
  ASSERT_TRUE(Ui_ChooseSystemMenuItem(w, SC_CLOSE));
  EXPECT_EQ(commands(w, WM_SYSCOMMAND), std::vector<UINT>{SC_CLOSE});
  EXPECT_FALSE(Ui_ChooseSystemMenuItem(w, SC_RESTORE));  // neither minimised nor maximised

  EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_FALSE(Ui_ChooseSystemMenuItem(w, SC_CLOSE));
  EXPECT_TRUE(commands(w, WM_SYSCOMMAND).empty());
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(system));  // the copy goes with its window
}

// The display's close request (WM_DELETE_WINDOW) arrives as the close box:
// SC_CLOSE while the system menu offers "close", nothing once it is greyed.
TEST_F(MenuPopupTest, CloseBoxSendsCloseUnlessGreyed) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  auto closes = [] {
    return std::count_if(menutest::seen().begin(), menutest::seen().end(), [](const menutest::Seen& s) {
      return s.message == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_CLOSE;
    });
  };
  EXPECT_TRUE(Ui_CloseBox(w));
  EXPECT_EQ(closes(), 1);
  EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  menutest::seen().clear();
  EXPECT_FALSE(Ui_CloseBox(w));
  Ui_Pump();
  EXPECT_EQ(closes(), 0);
  EXPECT_TRUE(IsWindow(w));
  DestroyWindow(w);
}

}  // namespace
