#include "exprn/app/frame_window.h"

#include "exprn/app/exprn_app.h"
#include "exprn/app/panel.h"
#include "toolframe/dlg_template.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"

VekFrameExPrnWindow::VekFrameExPrnWindow(VekSheetRecord* head, int count)
    : VekFrameHost(kExPrnTitle, kExPrnProperty, kVekHostPanel, head, count) {
  if (!GetHwnd()) return;
  // The panel and the sheet list reach each other through the open host
  // while they are being made.
  VekFrame_SetOpenHost(this);
  VekExPrn_RegisterTemplates();
  const bool large = Disp_IsHighRes() != 0;
  if (large) SizeMonitor(1010, 870);
  else SizeMonitor(800, 620);
  WndMon_SetRefreshOnUnload(1);
  const LPARAM list = reinterpret_cast<LPARAM>(head);
  AddChildDialog(VekExPrnPanel_Proc, kExPrnPanelTemplate, list, 1, large ? POINT{1025, 440} : POINT{810, 290});
  AddChildDialog(VekExPrnSheetList_Proc, kExPrnSheetListTemplate, list, 2, large ? POINT{50, 920} : POINT{50, 670});
  WndMon_AttachDialog(Panel());
  AddButton("閉じる", IDOK);
  // Headless runs (tests, trials) drive the panel and its function dialogs
  // from VEK_TOOLSCRIPT; a failed step ends the tool through 閉じる.
  if (head) ToolScript_SetDeviceLink(VekSheet_MachineId(head), kDevListenerSpecialTool);
  ToolScript_Attach(GetHwnd(), IDOK);
}

VekFrameExPrnWindow::~VekFrameExPrnWindow() {
  if (VekFrame_Get() == this) VekFrame_SetOpenHost(nullptr);
}
