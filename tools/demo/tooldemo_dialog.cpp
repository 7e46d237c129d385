/*
 * Runs the demo's main dialog. Its procedure keeps one PaperSet for the sheet on show and fills
 * the sheet lines, the placement fields and the face buttons from that sheet's record. When a
 * field loses focus, Enter is typed or a face button is clicked, DemoMain_Apply rebuilds the
 * matrix, writes and commits the placement and asks the frame host to redraw the monitor. A sheet
 * chosen in the list replaces the record. A monitor click is shown as world coordinates and
 * printed on standard output for scripts to read. The template is built in code and registered
 * under 30000 unless the program already has that resource.
 */
#include "tools/demo/tooldemo_dialog.h"

#include <cstdio>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "toolframe/dlg_show.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/paper_set.h"
#include "tools/demo/tooldemo.h"

namespace {

// The placement of the sheet the dialog shows (one dialog per process).
PaperSet g_set{};

// Face 2 checks the back button. Any other face value checks the front one.
void show(HWND dialog) {
  DlgShow_SheetInfo(dialog, g_set.record, kDemoIdInfo1, kDemoIdInfo1 + 1, kDemoIdInfo1 + 2, kDemoIdInfo1 + 3);
  DlgShow_FitValues(dialog, g_set.origin_x, g_set.origin_y, g_set.angle, g_set.scale_x, g_set.scale_y,
                    kDemoIdOriginX, kDemoIdOriginY, kDemoIdAngle, kDemoIdScaleX, kDemoIdScaleY);
  CheckRadioButton(dialog, kDemoIdFront, kDemoIdBack, g_set.face == 2 ? kDemoIdBack : kDemoIdFront);
}

// Starts from an empty PaperSet that holds only the new record, then reads that record's placement
// and shows it.
void take(HWND dialog, VekSheetRecord* record) {
  g_set = PaperSet{};
  g_set.record = record;
  PaperSet_ReadRecord(&g_set);
  show(dialog);
}

void onClick(HWND dialog, LPARAM point) {
  double x = 0, y = 0, aperture = 0;
  // A pick that returns nonzero leaves the last click line unchanged and prints nothing.
  if (WndMon_PickPoint(point, &x, &y, &aperture) != 0) return;
  char text[128];
  std::snprintf(text, sizeof text, "click X=%.3f Y=%.3f aperture=%.3f", x, y, aperture);
  SetDlgItemTextA(dialog, kDemoIdClick, text);
  // Flushed at once so a parent reading the pipe sees the line while the tool still runs. The
  // integration test looks for "click X=" in the output.
  std::printf("%s\n", text);
  std::fflush(stdout);
}

}  // namespace

void DemoMain_Apply(HWND dialog) {
  // With no record the apply does nothing. That covers the time before WM_INITDIALOG and after
  // WM_CLOSE has emptied the set.
  if (!g_set.record) return;
  VekPrn_PaperSet_CalcMatTemp(dialog, &g_set, kDemoIdOriginX, kDemoIdOriginY, kDemoIdAngle, kDemoIdScaleX,
                              kDemoIdScaleY, kDemoIdFront);
  PaperSet_WriteRecord(&g_set);
  VekPrn_CommitPlacement(&g_set.record->print);
  if (VekFrameHost* host = VekFrame_Get()) PostMessageA(host->GetHwnd(), WM_USER_MONREDRAW, 0, 0);
}

INT_PTR DemoMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      take(dialog, reinterpret_cast<VekSheetRecord*>(lp));
      return TRUE;
    case WM_CHAR:
      // Only character 13 (Enter) applies the fields. Every other character is still reported as
      // handled.
      if (wp == 13) DemoMain_Apply(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // This test relies on the field ids 30001 to 30005 being contiguous in the enum. A field
      // inserted into that range would start applying on focus loss too.
      const bool field = id >= kDemoIdOriginX && id <= kDemoIdScaleY;
      if ((field && HIWORD(wp) == EN_KILLFOCUS) || ((id == kDemoIdFront || id == kDemoIdBack) && HIWORD(wp) == BN_CLICKED))
        DemoMain_Apply(dialog);
      return TRUE;
    }
    case WM_USER_SHEETSEL:
      // Only a wParam of 1 switches the sheet. Other values are handled and ignored.
      if (wp == 1) {
        take(dialog, reinterpret_cast<VekSheetRecord*>(lp));
        // The monitor follows the chosen sheet.
        if (VekFrameHost* host = VekFrame_Get()) PostMessageA(host->GetHwnd(), WM_USER_MONREDRAW, 0, 0);
      }
      return TRUE;
    case WM_MON_CLICK:
      onClick(dialog, lp);
      return TRUE;
    case WM_CLOSE:
      // Emptying the set makes any later DemoMain_Apply a no-op. The message is reported as
      // handled without ending anything here.
      g_set = PaperSet{};
      return TRUE;
    default:
      return FALSE;
  }
}

void ToolDemo_RegisterTemplate() {
  HMODULE program = GetModuleHandleA(nullptr);
  // An existing resource 30000 in the program is kept and nothing is registered over it.
  if (FindResourceA(program, MAKEINTRESOURCEA(kToolDemoTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  const DWORD label = SS_LEFT;
  // The template is a visible child dialog, placed inside the host window. The four info lines use
  // ids 30011 to 30014, as show() expects. WS_GROUP on the front button makes the two face buttons
  // one radio group.
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_CHILD | WS_VISIBLE)
                   .Rect(0, 0, 300, 150)
                   .Font(9, "ＭＳ ゴシック")
                   .Title("")
                   .AddItem(kDlgAtomStatic, "", kDemoIdInfo1, SS_LEFT, 4, 4, 292, 10)
                   .AddItem(kDlgAtomStatic, "", kDemoIdInfo1 + 1, SS_LEFT, 4, 16, 292, 10)
                   .AddItem(kDlgAtomStatic, "", kDemoIdInfo1 + 2, SS_LEFT, 4, 28, 292, 10)
                   .AddItem(kDlgAtomStatic, "", kDemoIdInfo1 + 3, SS_LEFT, 4, 40, 292, 10)
                   .AddItem(kDlgAtomStatic, "原点 X", -1, label, 4, 56, 40, 10)
                   .AddItem(kDlgAtomEdit, "", kDemoIdOriginX, edit, 46, 54, 60, 12)
                   .AddItem(kDlgAtomStatic, "Y", -1, label, 112, 56, 10, 10)
                   .AddItem(kDlgAtomEdit, "", kDemoIdOriginY, edit, 124, 54, 60, 12)
                   .AddItem(kDlgAtomStatic, "角度", -1, label, 4, 74, 40, 10)
                   .AddItem(kDlgAtomEdit, "", kDemoIdAngle, edit, 46, 72, 60, 12)
                   .AddItem(kDlgAtomStatic, "倍率 横", -1, label, 4, 92, 40, 10)
                   .AddItem(kDlgAtomEdit, "", kDemoIdScaleX, edit, 46, 90, 60, 12)
                   .AddItem(kDlgAtomStatic, "縦", -1, label, 112, 92, 10, 10)
                   .AddItem(kDlgAtomEdit, "", kDemoIdScaleY, edit, 124, 90, 60, 12)
                   .AddItem(kDlgAtomButton, "表", kDemoIdFront, BS_AUTORADIOBUTTON | WS_GROUP, 200, 56, 30, 10)
                   .AddItem(kDlgAtomButton, "裏", kDemoIdBack, BS_AUTORADIOBUTTON, 236, 56, 30, 10)
                   .AddItem(kDlgAtomStatic, "", kDemoIdClick, SS_LEFT, 4, 112, 292, 10)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kToolDemoTemplate), std::move(block));
}
