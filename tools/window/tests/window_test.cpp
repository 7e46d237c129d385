/*
 * Exercises the window family through the platform layer's Ui_ hooks. It covers button layout,
 * child dialog slots and bottom-relative placement, the message loop's handling of Enter and OK,
 * the size limits, the monitor menu and view, the sheet combobox's text and data, and the window
 * kinds that Wnd_RegisterAndCreate makes. The fixture sets a 1280 x 1024 screen and registers one
 * dialog template before each test. RecordingDialog logs, per dialog handle, the Enter characters,
 * commands and close requests each dialog receives. TearDown restores the screen and pumps the
 * messages a test left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "tools/monitor/tests/monitor_fixture.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/window/base_window.h"
#include "tools/window/wnd_register.h"

namespace {

// Id of the template that RegisterTemplate registers; other ids, such as 31999, have no template.
constexpr int kTemplate = 31001;

struct Seen {
  int chars13 = 0;
  std::vector<int> commands;
  int closes = 0;
};
// Keyed by dialog handle and cleared in SetUp, so the counts belong to one test.
std::map<HWND, Seen> g_seen;

INT_PTR RecordingDialog(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_CHAR && wp == 13) ++g_seen[dialog].chars13;
  if (msg == WM_COMMAND) g_seen[dialog].commands.push_back(LOWORD(wp));
  if (msg == WM_CLOSE) ++g_seen[dialog].closes;
  // Returning FALSE for the other messages leaves them to the default dialog handling.
  return msg == WM_INITDIALOG;
}

void RegisterTemplate() {
  // A popup template; AddChildDialog turns each instance into a child of the window.
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_POPUP | WS_VISIBLE)
                   .Rect(0, 0, 120, 60)
                   .Font(9, "ＭＳ ゴシック")
                   .Title("")
                   .Build();
  Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTemplate), std::move(block));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    montest::UseRoot();
    Ui_SetScreen(1280, 1024);
    RegisterTemplate();
    g_seen.clear();
  }
  void TearDown() override {
    Ui_SetScreen(1280, 1024);
    Ui_Pump();
  }
  // Converts both corners to the parent's client coordinates, so results compare directly with
  // GetClientRect.
  static RECT ClientRectOf(HWND parent, HWND child) {
    RECT rc{};
    GetWindowRect(child, &rc);
    POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
};

}  // namespace

TEST_F(WindowTest, TenButtonsRightToLeftAndAnEleventhRefused) {
  VekBaseWindow window(0, "buttons");
  RECT client{};
  GetClientRect(window.GetHwnd(), &client);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(window.AddButton(("B" + std::to_string(i)).c_str(), 100 + i), 0);
  ASSERT_EQ(window.ButtonCount(), 10);
  // Walks right to left: each button's right edge sits 8 pixels left of the previous button's left
  // edge.
  int right = client.right - 8;
  for (int i = 0; i < 10; ++i) {
    const RECT rc = ClientRectOf(window.GetHwnd(), window.FindButton(100 + i)->GetHwnd());
    EXPECT_EQ(rc.right, right) << i;
    EXPECT_EQ(rc.bottom, client.bottom - 8) << i;
    right = rc.left - 8;
  }
  // The refused eleventh button also returns 0, and no window with its id exists.
  EXPECT_EQ(window.AddButton("eleven", 110), 0);
  EXPECT_EQ(window.ButtonCount(), 10);
  EXPECT_EQ(window.FindButton(110), nullptr);
  EXPECT_EQ(GetDlgItem(window.GetHwnd(), 110), 0u);
}

TEST_F(WindowTest, FindButtonByCommandId) {
  VekBaseWindow window(0, "find");
  EXPECT_EQ(window.FindButton(1), nullptr);
  window.AddButton("設定", 1);
  window.AddButton("取消", 2);
  ASSERT_NE(window.FindButton(2), nullptr);
  EXPECT_EQ(window.FindButton(2)->GetCtrlId(), 2);
  EXPECT_EQ(window.FindButton(3), nullptr);
  window.EnableButtons(0);
  EXPECT_FALSE(IsWindowEnabled(window.FindButton(1)->GetHwnd()));
  window.EnableButtons(1);
  EXPECT_TRUE(IsWindowEnabled(window.FindButton(1)->GetHwnd()));
}

TEST_F(WindowTest, ChildDialogsTakeFreeSlotsWithYFromTheBottom) {
  VekBaseWindow window(0, "dialogs");
  // Position (20, 30) puts the left edge at 20 and the bottom edge 30 above the client's bottom.
  EXPECT_EQ(window.AddChildDialog(RecordingDialog, kTemplate, 0, 1, POINT{20, 30}), 1);
  RECT client{};
  GetClientRect(window.GetHwnd(), &client);
  const RECT rc = ClientRectOf(window.GetHwnd(), window.GetChildDialog(1));
  EXPECT_EQ(rc.left, 20);
  EXPECT_EQ(rc.bottom, client.bottom - 30);
  // A taken slot, slot 0, slot 11 and an unregistered template are each refused with 0.
  EXPECT_EQ(window.AddChildDialog(RecordingDialog, kTemplate, 0, 1, POINT{0, 0}), 0);
  EXPECT_EQ(window.AddChildDialog(RecordingDialog, kTemplate, 0, 0, POINT{0, 0}), 0);
  EXPECT_EQ(window.AddChildDialog(RecordingDialog, kTemplate, 0, 11, POINT{0, 0}), 0);
  EXPECT_EQ(window.AddChildDialog(RecordingDialog, 31999, 0, 2, POINT{0, 0}), 0);
  EXPECT_EQ(window.GetChildDialog(0), 0u);
  EXPECT_EQ(window.GetChildDialog(11), 0u);
}

TEST_F(WindowTest, AChildDialogPlacedPastTheWindowsEdgeIsMovedInWhole) {
  VekBaseWindow window(0, "edge");
  RECT client{};
  GetClientRect(window.GetHwnd(), &client);
  // Placed 10 pixels from the right and the top edge: it would be cut off.
  ASSERT_EQ(window.AddChildDialog(RecordingDialog, kTemplate, 0, 1, POINT{client.right - 10, client.bottom - 10}), 1);
  const RECT rc = ClientRectOf(window.GetHwnd(), window.GetChildDialog(1));
  // The dialog is wider than 10, so the placement overruns. x clamps to the client width minus the
  // dialog width, and y = cy - h - (cy - 10) = 10 - h clamps to 0.
  ASSERT_GT(rc.right - rc.left, 10);
  EXPECT_EQ(rc.right, client.right) << "moved left to end at the edge";
  EXPECT_EQ(rc.top, 0) << "moved down to start at the top";
}

TEST_F(WindowTest, EnterReachesEveryChildAndOkEndsTheLoopThroughEveryChild) {
  VekBaseWindow window(0, "loop");
  window.AddChildDialog(RecordingDialog, kTemplate, 0, 1, POINT{0, 0});
  window.AddChildDialog(RecordingDialog, kTemplate, 0, 3, POINT{200, 0});
  HWND a = window.GetChildDialog(1), b = window.GetChildDialog(3);
  // The Enter key goes through the accelerator table of the loop.
  PostMessageA(a, WM_KEYDOWN, 13, 0);
  // Posted after the key, so Enter is handled before OK ends the loop. Dialog b gets the character
  // too, though only a received the key.
  PostMessageA(window.GetHwnd(), WM_COMMAND, IDOK, 0);
  // Returns once the OK handling has led to WM_DESTROY, which closes the dialogs and posts the
  // quit message.
  window.MessageLoop();
  for (HWND d : {a, b}) {
    EXPECT_EQ(g_seen[d].chars13, 1);
    // The OK command first; a dialog's WM_CLOSE then answers IDCANCEL itself.
    ASSERT_FALSE(g_seen[d].commands.empty());
    EXPECT_EQ(g_seen[d].commands.front(), IDOK);
    EXPECT_EQ(g_seen[d].closes, 1);
  }
}

TEST_F(WindowTest, TrackingLimitsAreTheWindowSize) {
  struct Case { int screen_w, screen_h, w, h; };
  // A screen one pixel narrower than 1280 gives the 1024 x 768 size, and the window's own width
  // matches the limits.
  for (Case c : {Case{1280, 1024, 1280, 1024}, Case{1279, 1024, 1024, 768}}) {
    Ui_SetScreen(c.screen_w, c.screen_h);
    VekBaseWindow window(0, "size");
    MINMAXINFO info{};
    SendMessageA(window.GetHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, c.w);
    EXPECT_EQ(info.ptMinTrackSize.y, c.h);
    EXPECT_EQ(info.ptMaxTrackSize.x, c.w);
    EXPECT_EQ(info.ptMaxTrackSize.y, c.h);
    RECT rc{};
    GetWindowRect(window.GetHwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, c.w);
  }
}

TEST_F(WindowTest, MonitorMenuChecksSwitchesAndChoosesOnePointer) {
  VekToolWindow window("monitor");
  ASSERT_TRUE(window.HasMonitor());
  HMENU menu = window.GetMonitorMenu();
  auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  struct Case { UINT id; bool initially; };
  // Each switch starts from its own default and flips its check on a single command.
  for (Case c : {Case{4522, false}, Case{4523, false}, Case{4524, true}, Case{4525, true}, Case{4534, false},
                 Case{4535, true}}) {
    EXPECT_EQ(checked(c.id), c.initially) << c.id;
    SendMessageA(window.GetHwnd(), WM_COMMAND, c.id, 0);
    EXPECT_EQ(checked(c.id), !c.initially) << c.id;
  }
  EXPECT_EQ(GetMenuItemCount(menu), 16);
  ASSERT_EQ(GetSubMenu(menu, 15) != 0, true);
  // Choosing any pointer command leaves exactly that one of the eight checked.
  for (UINT id = 4526; id <= 4533; ++id) {
    SendMessageA(window.GetHwnd(), WM_COMMAND, id, 0);
    for (UINT other = 4526; other <= 4533; ++other) EXPECT_EQ(checked(other), other == id) << id << " " << other;
  }
  // The commands went on to the view too: the last chose the small group pick.
  EXPECT_EQ(WndMon_GetPointerKind(), 6);
  EXPECT_EQ(WndMon_IsLargePointer(), 0);
}

namespace {
// Counts the popups the hook intercepts in place of showing a menu.
int g_popups = 0;
UINT CountPopups(HMENU, HWND, UINT, POINT) {
  ++g_popups;
  return 0;
}
}  // namespace

TEST_F(WindowTest, MenuSelectPopsTheMonitorMenuUpExceptWhenAMenuClosed) {
  VekToolWindow window("menuselect");
  Ui_SetPopupMenuHook(CountPopups);
  g_popups = 0;
  // An ordinary selection pops the view's menu up once; the close notice that follows adds
  // nothing.
  SendMessageA(window.GetHwnd(), WM_MENUSELECT, MAKEWPARAM(4517, MF_STRING), static_cast<LPARAM>(window.GetMonitorMenu()));
  EXPECT_EQ(g_popups, 1);
  SendMessageA(window.GetHwnd(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(g_popups, 1);
  // Cleared so that later tests do not go through the counter.
  Ui_SetPopupMenuHook(nullptr);
}

TEST_F(WindowTest, ToolWindowMakesAndEndsTheOneMonitor) {
  {
    VekToolWindow window("one");
    EXPECT_EQ(WndMon_Exists(), 1);
    EXPECT_TRUE(IsChild(window.GetHwnd(), WndMon_GetHwnd()));
    window.SizeMonitor(600, 400);
    RECT rc{};
    GetWindowRect(WndMon_GetHwnd(), &rc);
    // 600 x 400 was asked for, and 590 x 410 is made.
    EXPECT_EQ(rc.right - rc.left, 590);
    EXPECT_EQ(rc.bottom - rc.top, 410);
  }
  // Leaving the scope ran the destructors, which destroyed the view.
  EXPECT_EQ(WndMon_Exists(), 0);
}

TEST_F(WindowTest, SheetComboListsTheRecordsByPositionWithinTheirFields) {
  std::vector<VekSheetRecord> records(3);
  std::memset(records.data(), 0, records.size() * sizeof(VekSheetRecord));
  VekSheet_SetSheetName(&records[0], "ONE");
  VekSheet_SetSheetName(&records[1], "TWO");
  // A name that fills its 35 bytes without a terminator.
  std::memset(records[2].sheet_name, 'N', sizeof records[2].sheet_name);
  // A name whose 35th byte is the first half of a double-byte character.
  std::memset(records[1].sheet_name, 'T', sizeof records[1].sheet_name);
  records[1].sheet_name[sizeof records[1].sheet_name - 1] = '\x95';
  // Links the records into the chain that SheetCombo_Fill walks; they are unlinked before the
  // vector is freed.
  VekSheet_LinkBlock(records.data(), 3);
  VekBaseWindow window(0, "combo");
  VekComboBox* combo = window.AddSheetCombo(POINT{10, 10});
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(GetDlgCtrlID(combo->GetHwnd()), 200);
  EXPECT_EQ(SheetCombo_Fill(combo->GetHwnd(), records.data(), 3), 0);
  ASSERT_EQ(SendMessageA(combo->GetHwnd(), CB_GETCOUNT, 0, 0), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageA(combo->GetHwnd(), CB_GETITEMDATA, i, 0), i + 1);
  EXPECT_EQ(combo->GetCurData(), 1);
  char text[128] = "";
  SendMessageA(combo->GetHwnd(), CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  // The unterminated name shows all 35 bytes, then the space before the paper bracket.
  EXPECT_EQ(std::string(text).substr(0, 36), std::string(35, 'N') + " ");
  SendMessageA(combo->GetHwnd(), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  // The split character's lead byte is dropped, leaving 34 bytes before the space and bracket the
  // format adds.
  EXPECT_EQ(std::string(text).substr(0, 36), std::string(34, 'T') + " (");
  SendMessageA(combo->GetHwnd(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  // A short name is padded to 15 columns before the paper bracket.
  EXPECT_EQ(std::string(text).substr(0, 17), "ONE             (");
  // Data 9 matches no entry, so the not-found code comes back and the selection falls to the first
  // entry, whose data is 1.
  EXPECT_EQ(SheetCombo_SelectData(combo->GetHwnd(), 9), -9380);
  EXPECT_EQ(combo->GetCurData(), 1);
  VekSheet_UnlinkBlock(records.data());
}

TEST_F(WindowTest, RegisterAndCreateMakesTheThreeKindsAndRefusesOthers) {
  // Kinds 1, 2 and 3 each create a window; kind 2 is made a child of top.
  HWND top = Wnd_RegisterAndCreate(0, 0, "VekTestKinds", nullptr, nullptr, 1);
  ASSERT_NE(top, 0u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(top, GWL_STYLE)) & 0x060F0000u, 0x060F0000u);
  HWND child = Wnd_RegisterAndCreate(0, top, "VekTestKinds", nullptr, nullptr, 2);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetParent(child), top);
  HWND mdi = Wnd_RegisterAndCreate(0, top, "VekTestKinds", nullptr, nullptr, 3);
  ASSERT_NE(mdi, 0u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(mdi, GWL_EXSTYLE)), 0x110u);
  // Kind 4 creates nothing and leaves its class unregistered.
  EXPECT_EQ(Wnd_RegisterAndCreate(0, 0, "VekTestOther", nullptr, nullptr, 4), 0u);
  WNDCLASSEXA info{};
  EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), "VekTestOther", &info));
  // Destroying top also destroys the windows made with it as parent.
  DestroyWindow(top);
}
