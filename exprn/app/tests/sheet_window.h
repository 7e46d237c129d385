// The special printing tool's frame window over one sheet, the way the
// function tests drive it: the sheet linked while the window is open, a
// panel button pressed for its function dialog, and all of it closed again.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "exprn/app/frame_window.h"
#include "exprn/app/panel.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"

namespace exprntest {

// Shows the window over the sheet and presses the button: the function
// dialog the button opened, 0 when none did.
inline HWND OpenSheetWindow(VekSheetRecord* sheet, int button, std::unique_ptr<VekFrameExPrnWindow>* window) {
  VekSheet_LinkBlock(sheet, 1);
  *window = std::make_unique<VekFrameExPrnWindow>(sheet, 1);
  ShowWindow((*window)->GetHwnd(), SW_SHOW);
  Ui_Pump();
  EXPECT_TRUE(Ui_ClickItem((*window)->Panel(), button));
  Ui_Pump();
  return VekExPrn_OpenFunctionDialog();
}

// Closes the panel (it ends the window) and unlinks the sheet; nothing
// when no window is open.
inline void CloseSheetWindow(VekSheetRecord* sheet, std::unique_ptr<VekFrameExPrnWindow>* window) {
  if (!*window) return;
  if (HWND panel = (*window)->Panel()) SendMessageA(panel, WM_CLOSE, 0, 0);
  window->reset();
  VekSheet_UnlinkBlock(sheet);
  Ui_Pump();
}

}  // namespace exprntest
