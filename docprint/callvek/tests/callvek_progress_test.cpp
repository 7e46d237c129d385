// The progress window: up before the job starts, its cancel button sets the
// session's stop flag and says so while the window stays, and it goes when
// the front end ends it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_progress.h"
#include "platform/kernel/config.h"
#include "platform/kernel/system.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"
#include "toolframe/tests/scratch_root.h"

namespace {

TEST(CallVekProgress, CancelStopsTheSessionAndTheWindowStaysUntilEnded) {
  tftest::ScratchRoot root("vek-callvek-progress");
  CallVek_RegisterProgressDialog();
  VekState_StopGetInit();
  VekState_ClaimSlot(kCallVekSession);
  VekState_StopSet(kCallVekSession, 0);

  HANDLE thread = CallVek_ProgressStart(0);
  ASSERT_NE(thread, 0u);
  const HWND window = CallVek_ProgressWindow();
  ASSERT_NE(window, 0u);  // up before the job would start
  char text[64] = {};
  GetDlgItemTextA(window, 101, text, sizeof text);
  EXPECT_STREQ(text, "印刷中．．．");

  // The modal loop shows the window when its thread first goes idle.
  for (int i = 0; i < 250 && !IsWindowVisible(window); ++i) Sleep(20);
  ASSERT_TRUE(Ui_ClickItem(window, IDCANCEL));  // posted to the window's thread
  for (int i = 0; i < 100 && !VekState_StopGet(kCallVekSession); ++i) Sleep(20);
  EXPECT_EQ(VekState_StopGet(kCallVekSession), 1);
  for (int i = 0; i < 100; ++i) {
    GetDlgItemTextA(window, 101, text, sizeof text);
    if (std::string(text) == "停止中．．．") break;
    Sleep(20);
  }
  EXPECT_STREQ(text, "停止中．．．");
  Sleep(100);
  EXPECT_TRUE(IsWindow(window));  // the engine has not ended yet

  CallVek_ProgressEnd(thread);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CallVek_ProgressWindow(), 0u);
  VekState_StopSet(kCallVekSession, 0);
  VekState_StopGetTerm();
}

}  // namespace
