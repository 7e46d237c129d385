/*
 * Tests the progress dialog: the message-only window, the bar and percentage driven by
 * PROGDLG_MSG, cancel and close notifications to the owner, a second open while one is showing,
 * and closing from another thread. The fixture sends beeps to g_dlgBeeps and closes any leftover
 * dialog in TearDown. received() from WindowTest lists what reached the owner: PROGDLG_MSG with
 * lParam 1 after a close and 2 after cancel.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "drawlib/prog_dlg.h"
#include "drawlib/tests/window_fixture.h"
#include "platform/kernel/system.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "toolframe/dlg_template.h"

namespace {

// One (frequency, duration) pair per beep, in call order.
std::vector<std::pair<DWORD, DWORD>> g_dlgBeeps;
void keepDlgBeep(DWORD frequency, DWORD duration) { g_dlgBeeps.emplace_back(frequency, duration); }

class ProgDlg : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_dlgBeeps.clear();
    Beep_SetSink(keepDlgBeep);
  }
  void TearDown() override {
    // A dialog a test left open is closed before the sink is reset; ProgDlg_Close returns 0 when
    // there is none.
    ProgDlg_Close();
    Beep_SetSink(nullptr);
    WindowTest::TearDown();
  }
  // Visibility comes from the WS_VISIBLE style bit, since hidden items still exist.
  static bool shown(HWND dialog, int id) {
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static std::string itemText(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
  static RECT itemRect(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    return rect;
  }
  // A window made as a caller with its own parameter block makes it.
  HWND openWithBar() {
    // The template is registered first so Dlg_CreateFromTemplate can find PROGDLG_TEMPLATE.
    ProgDlg_RegisterTemplate();
    ProgDlgParams params;
    params.flags = PROGDLG_SHOW_MESSAGE | PROGDLG_SHOW_CANCEL | PROGDLG_SHOW_BAR;
    params.message = "イメージ変換中";
    params.owner = owner_;
    params.percent_mode = 1;
    HWND dialog = Dlg_CreateFromTemplate(0, PROGDLG_TEMPLATE, owner_, ProgDlg_Proc, reinterpret_cast<LPARAM>(&params));
    EXPECT_NE(dialog, 0u);
    return dialog;
  }
};

TEST_F(ProgDlg, OpenShowsTheMessageOnly) {
  ASSERT_EQ(ProgDlg_Open(owner_, 0, "モニタの準備中です"), 1);
  HWND dialog = ProgDlg_Window();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(itemText(dialog, PROGDLG_ID_MESSAGE), "モニタの準備中です");
  EXPECT_TRUE(shown(dialog, PROGDLG_ID_MESSAGE));
  for (int id : {int{IDCANCEL}, PROGDLG_ID_FRAME, PROGDLG_ID_BAR, PROGDLG_ID_PERCENT}) EXPECT_FALSE(shown(dialog, id)) << id;
  // Percentages are for windows that asked for them.
  SendMessageA(dialog, PROGDLG_MSG, 0, 50);
  // A window without percent_mode shows "100%" for the 50 sent, where openWithBar's shows "50%".
  EXPECT_EQ(itemText(dialog, PROGDLG_ID_PERCENT), "100%");

  EXPECT_EQ(ProgDlg_Close(), 1);
  EXPECT_FALSE(IsWindow(dialog));
  Ui_Pump();
  // Ui_Pump delivers the posted close notification before received() is read.
  EXPECT_EQ(received(), (std::vector<ReceivedMessage>{{PROGDLG_MSG, 0, 1}}));
  // With no window left there is nothing to close.
  EXPECT_EQ(ProgDlg_Close(), 0);
  EXPECT_TRUE(g_dlgBeeps.empty());
}

TEST_F(ProgDlg, BarFollowsPercentagesUpToAHundredAndCancelTellsTheOwner) {
  HWND dialog = openWithBar();
  for (int id : {int{IDCANCEL}, PROGDLG_ID_FRAME, PROGDLG_ID_BAR, PROGDLG_ID_PERCENT}) EXPECT_TRUE(shown(dialog, id)) << id;
  const RECT frame = itemRect(dialog, PROGDLG_ID_FRAME);
  SendMessageA(dialog, PROGDLG_MSG, 0, 50);
  RECT bar = itemRect(dialog, PROGDLG_ID_BAR);
  EXPECT_EQ(bar.left, frame.left);
  EXPECT_EQ(bar.top, frame.top);
  EXPECT_EQ(bar.bottom, frame.bottom);
  // For 50 the bar covers half the frame: a frame 200 wide gives a bar 100 wide, sharing the
  // frame's left, top and bottom.
  EXPECT_EQ(bar.right - bar.left, (frame.right - frame.left) / 2);
  EXPECT_EQ(itemText(dialog, PROGDLG_ID_PERCENT), "50%");

  SendMessageA(dialog, PROGDLG_MSG, 0, 150);
  EXPECT_EQ(itemText(dialog, PROGDLG_ID_PERCENT), "150%");
  const RECT after = itemRect(dialog, PROGDLG_ID_BAR);
  // Past 100 only the text follows; the bar keeps the width it had at 50.
  EXPECT_EQ(after.right - after.left, bar.right - bar.left);  // only the text

  ASSERT_TRUE(Ui_ClickItem(dialog, IDCANCEL));
  Ui_Pump();
  // Cancel only notifies the owner with lParam 2; the window stays until WM_CLOSE.
  EXPECT_TRUE(IsWindow(dialog));  // the owner decides
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  Ui_Pump();
  EXPECT_EQ(received(), (std::vector<ReceivedMessage>{{PROGDLG_MSG, 0, 2}, {PROGDLG_MSG, 0, 1}}));
}

TEST_F(ProgDlg, SecondOpenBeepsAndLeavesOneWindow) {
  ASSERT_EQ(ProgDlg_Open(owner_, 0, "イメージ変換中"), 1);
  HWND first = ProgDlg_Window();
  ASSERT_EQ(ProgDlg_Open(owner_, 1, "ｲﾒｰｼﾞ貼り付け中"), 1);
  HWND second = ProgDlg_Window();
  // A second open beeps once and replaces the first window.
  EXPECT_EQ(g_dlgBeeps, (std::vector<std::pair<DWORD, DWORD>>{{100, 200}}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(second));
  EXPECT_EQ(itemText(second, PROGDLG_ID_MESSAGE), "ｲﾒｰｼﾞ貼り付け中");
  Ui_Pump();
  // Only the replaced window has sent its close notification so far.
  EXPECT_EQ(received(), (std::vector<ReceivedMessage>{{PROGDLG_MSG, 0, 1}}));  // the first one closed
  EXPECT_EQ(ProgDlg_Close(), 1);  // closes the newer window
  EXPECT_FALSE(IsWindow(second));
}

TEST_F(ProgDlg, ClosesAWindowOfAnotherThread) {
  HWND dialog = 0;
  bool stop = false;
  std::thread worker([&] {
    ProgDlg_Open(owner_, 0, "分割中です");
    // The handle is published with a release store after the open; the main thread spins on an
    // acquire load until it is set.
    __atomic_store_n(&dialog, ProgDlg_Window(), __ATOMIC_RELEASE);
    while (!__atomic_load_n(&stop, __ATOMIC_ACQUIRE)) {
      // The worker keeps pumping its own messages until the main thread sets stop.
      Ui_Pump();
      Sleep(5);
    }
  });
  while (!__atomic_load_n(&dialog, __ATOMIC_ACQUIRE)) Sleep(5);
  // Called from the main thread on a window the worker opened.
  EXPECT_EQ(ProgDlg_Close(), 1);
  EXPECT_FALSE(IsWindow(dialog));
  __atomic_store_n(&stop, true, __ATOMIC_RELEASE);
  worker.join();
}

}  // namespace
