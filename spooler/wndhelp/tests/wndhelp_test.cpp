// The work area, the front, the tray, the top-level list, cascading by title
// and texts set only when they change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/user/shell.h"
#include "platform/user/tests/user_test_env.h"
#include "spooler/wndhelp/wndhelp.h"

namespace {

constexpr const char* kHelpClass = "VekWndHelpTest";

// Counts the WM_SETTEXT messages that reach test windows, so a test can see whether a text was
// actually set.
int g_setTexts = 0;

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) ++g_setTexts;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class WndHelp : public usertest::UserTest {
 protected:
  WndHelp() : UserTest("wndhelp") {}
  void SetUp() override {
    UserTest::SetUp();
    usertest::RegisterTestClass(kHelpClass, CountingProc);
    g_setTexts = 0;
  }
  // Creates a 300-by-200 top-level window of the counting class at (x, y).
  HWND top(const char* title, int x = 10, int y = 10) {
    return makeTop(kHelpClass, title, WS_OVERLAPPEDWINDOW, x, y, 300, 200);
  }
};

// A work area of 0,20 to 1000,700 gives a width of 1000 - 0 = 1000 and a height of 700 - 20 = 680;
// each null output is skipped, and both null still answers 0.
TEST_F(WndHelp, WorkAreaSize) {
  Ui_SetWorkArea(RECT{0, 20, 1000, 700});
  int w = 0, h = 0;
  EXPECT_EQ(VekWnd_WorkAreaSize(&w, &h), 0);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 680);
  h = 0;
  EXPECT_EQ(VekWnd_WorkAreaSize(nullptr, &h), 0);
  EXPECT_EQ(h, 680);
  EXPECT_EQ(VekWnd_WorkAreaSize(nullptr, nullptr), 0);
}

TEST_F(WndHelp, ShowFrontRestoresAMinimizedWindowAndBringsItForward) {
  HWND back = top("back");
  HWND other = top("other");
  ShowWindow(back, SW_MINIMIZE);
  ShowWindow(other, SW_SHOW);
  SetForegroundWindow(other);
  EXPECT_EQ(VekWnd_ShowFront(back), 0);
  EXPECT_FALSE(IsIconic(back));
  EXPECT_TRUE(IsWindowVisible(back));
  EXPECT_EQ(GetForegroundWindow(), back);

  // A handle whose placement cannot be read gives -9431, and ForceForeground answers 0 for it; for
  // "other" it answers non-zero and takes the foreground back.
  EXPECT_EQ(VekWnd_ShowFront(HWND{0x7FFFFF0}), -9431);
  EXPECT_EQ(VekWnd_ForceForeground(HWND{0x7FFFFF0}), 0);
  EXPECT_NE(VekWnd_ForceForeground(other), 0);
  EXPECT_EQ(GetForegroundWindow(), other);
}

TEST_F(WndHelp, TrayIconTakesOnlyWhatIsGivenAndCutsTheTip) {
  HWND w = top("tray");
  std::string tip(100, 'x');
  EXPECT_EQ(VekTray_Add(w, 7, 0, 0, tip.c_str()), 0);
  // "表" (0x95 0x5C) straddling the 63-byte limit is left out whole.
  std::string cut = std::string(62, 'a') + "表";
  EXPECT_EQ(VekTray_Add(w, 8, 0, WM_APP + 5, cut.c_str()), 0);
  EXPECT_EQ(VekTray_Add(w, 9, 0, 0, nullptr), 0);
  // A second add of id 7 for the same window is refused with -9520.
  EXPECT_EQ(VekTray_Add(w, 7, 0, 0, "again"), -9520);

  auto entries = Ui_TrayEntries();
  // Returns the recorded tray entry with the given id.
  auto find = [&](UINT id) { return *std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.id == id; }); };
  EXPECT_EQ(find(7).tip, std::string(63, 'x'));
  EXPECT_EQ(find(7).callbackMessage, 0u);
  EXPECT_EQ(find(8).tip, std::string(62, 'a'));
  EXPECT_EQ(find(8).callbackMessage, UINT{WM_APP + 5});
  EXPECT_EQ(find(9).tip, "");

  EXPECT_EQ(VekTray_Delete(w, 7), 0);
  // Deleting an id that is already gone is refused with -9521.
  EXPECT_EQ(VekTray_Delete(w, 7), -9521);
  EXPECT_EQ(VekTray_Delete(w, 8), 0);
  EXPECT_EQ(VekTray_Delete(w, 9), 0);
}

// Appends every handle and returns TRUE, so the enumeration never stops early.
BOOL CollectAll(HWND w, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

// Both list forms must hold exactly the handles of EnumWindows, in the same order.
TEST_F(WndHelp, TopWindowListsFollowTheLayersOrder) {
  top("one");
  top("two");
  top("three");
  std::vector<HWND> expected;
  EnumWindows(CollectAll, reinterpret_cast<LPARAM>(&expected));

  HGLOBAL block = VekWnd_EnumTopWindows();
  ASSERT_NE(block, nullptr);
  const auto* list = static_cast<const VekWndList*>(block);
  ASSERT_EQ(list->count, static_cast<LONG>(expected.size()));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list->windows));
  GlobalFree(block);

  long count = -1;
  HWND* windows = nullptr;
  ASSERT_EQ(VekWnd_ListTopWindows(&count, &windows), 0);
  ASSERT_EQ(count, static_cast<long>(expected.size()));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), windows));
  // The caller owns the plain array and frees it with GlobalFree, apart from the block freed
  // above.
  GlobalFree(windows);

  // A missing output is refused with -9430 before any list is made.
  EXPECT_EQ(VekWnd_ListTopWindows(nullptr, &windows), -9430);
  EXPECT_EQ(VekWnd_ListTopWindows(&count, nullptr), -9430);
}

// Every window starts at 600,500; the cascaded ones leave that origin and differ from each other,
// while the rest stay put.
TEST_F(WndHelp, CascadeMovesOnlyEnabledWindowsWithThePart) {
  HWND a = top("図面 一", 600, 500);
  HWND b = top("図面 二", 600, 500);
  HWND off = top("図面 三", 600, 500);
  HWND other = top("ほか", 600, 500);
  // "表" ends in 0x5C: a part "\\" must not be found in its trail byte.
  HWND trail = top("表", 600, 500);
  EnableWindow(off, FALSE);
  RECT area{0, 0, 800, 600};
  EXPECT_EQ(VekWnd_CascadeByTitle(0, &area, "図面"), 0);
  // Nothing matches, so nothing is moved by this call.
  EXPECT_EQ(VekWnd_CascadeByTitle(0, &area, "\\"), 0);
  auto origin = [](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return std::make_pair(r.left, r.top);
  };
  EXPECT_NE(origin(a), std::make_pair(600, 500));
  EXPECT_NE(origin(b), std::make_pair(600, 500));
  EXPECT_NE(origin(a), origin(b));
  for (HWND w : {off, other, trail}) EXPECT_EQ(origin(w), std::make_pair(600, 500));

  // Without a part every enabled window is cascaded.
  EXPECT_EQ(VekWnd_CascadeByTitle(0, &area, nullptr), 0);
  EXPECT_NE(origin(other), std::make_pair(600, 500));
  // A disabled window is never cascaded, even without a part.
  EXPECT_EQ(origin(off), std::make_pair(600, 500));
}

// An equal text answers 1 without sending WM_SETTEXT; a changed text sends exactly one.
TEST_F(WndHelp, TextIsSetOnlyWhenItChanges) {
  HWND w = top("送信状況");
  g_setTexts = 0;
  EXPECT_EQ(Wnd_SetTextIfChanged(w, "送信状況"), 1);
  EXPECT_EQ(g_setTexts, 0);
  EXPECT_EQ(Wnd_SetTextIfChanged(w, "送信状況(一時停止)"), 1);
  EXPECT_EQ(g_setTexts, 1);
  char now[64] = {};
  GetWindowTextA(w, now, sizeof now);
  EXPECT_STREQ(now, "送信状況(一時停止)");
  // A null text, or a handle without a window, answers 0 without reading anything.
  EXPECT_EQ(Wnd_SetTextIfChanged(w, nullptr), 0);
  EXPECT_EQ(Wnd_SetTextIfChanged(HWND{0x7FFFFF0}, ""), 0);

  // A kept text of 255 bytes is not the same as its first 254.
  std::string full(255, 'k');
  Wnd_SetTextIfChanged(w, full.c_str());
  g_setTexts = 0;
  EXPECT_EQ(Wnd_SetTextIfChanged(w, full.substr(0, 254).c_str()), 1);
  EXPECT_EQ(g_setTexts, 1);
  EXPECT_EQ(GetWindowTextLengthA(w), 254);
}

}  // namespace
