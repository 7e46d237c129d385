#include "exprn/app/panel.h"

#include <atomic>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/function_table.h"
#include "exprn/app/info_file.h"
#include "exprn/sheet_kinds.h"
#include "maker/settings/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/crt.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "toolframe/drafts/drafts.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"

namespace {

// The panel's state, touched by the window thread alone.
struct Panel {
  HWND window = 0;
  HWND open = 0;
  VekSheetRecord* current = nullptr;
  HBRUSH brush = 0;
  LPARAM param = 0;  // the parameter a row's maker built, until the next one
  VekExPrnParamFreer free_param = nullptr;
  int changed = 0;
  int extra = -1;  // marker file: -1 not asked, 0 absent, 1 present
  char draft[MAX_PATH] = "";  // the current sheet's picture on the monitor
};

Panel& PanelState() {
  static Panel panel;
  return panel;
}

// The templates whose end message destroys the dialog it names.
bool IsFunctionTemplate(int id) {
  switch (id) {
    case 15000: case 16100: case 16200: case 16300: case 16400:
    case 16500: case 22000: case 28000: case 29000:
      return true;
    default:
      return false;
  }
}

constexpr int kLongSheetKind = 3;  // sheet sub-kind at record offset 1718
constexpr int kSubKindOffset = 1718;

int SubKind(const VekSheetRecord* record) {
  int16_t kind = 0;
  std::memcpy(&kind, reinterpret_cast<const unsigned char*>(record) + kSubKindOffset, sizeof kind);
  return kind;
}

void FreeParam() {
  Panel& p = PanelState();
  if (p.param && p.free_param) p.free_param(p.param);
  p.param = 0;
  p.free_param = nullptr;
}

HWND SheetListWindow() { return VekFrame_GetChildDialog(2); }

void EnableFrameClose(bool enable) {
  VekFrameHost* host = VekFrame_Get();
  if (!host) return;
  EnableMenuItem(GetSystemMenu(host->GetHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// Idle again: the panel, the close item, the frame's buttons, the Enter
// key and the sheet list back to the panel.
void BackToIdle(HWND panel) {
  EnableWindow(panel, TRUE);
  EnableFrameClose(true);
  VekFrame_EnableButtons(1);
  VekFrame_SetEnterTarget(panel);
  // The monitor's notices come back to the panel with the Enter key.
  VekFrame_AttachMonitorDialog(panel);
  if (HWND list = SheetListWindow()) SendMessageA(list, VekExPrnSheetMsg, 1, 1);
}

// While no function dialog is open the monitor shows the sheet chosen in
// the list (each function loads a picture of its own and unloads it at its
// end); a sheet without a drawing leaves it empty.
void ShowCurrentSheet() {
  Panel& p = PanelState();
  if (p.open) return;
  VekSheetRecord* sheet = p.current;
  if (!sheet || !SheetList_DrawingExists(sheet) || !VekDb_ZumenDraft(sheet->drawing_path, &sheet->print, p.draft)) {
    WndMon_UnloadDraft();
    return;
  }
  WndMon_LoadDraft(p.draft, VekSheet_MachineId(sheet), sheet->print.mirror == 2 ? 1 : 0);
  char name[sizeof sheet->sheet_name + 1] = "";
  VekSheet_SheetName(sheet, name, sizeof name);
  WndMon_SetTitle(name);
}

// Closes the open function dialog: it is told to close, then destroyed. The
// end message it posts on the way arrives for a window the panel forgot and
// changes nothing, so the panel goes back to Idle here (but when it closes
// itself).
void CloseOpen(HWND panel, bool back_to_idle) {
  Panel& p = PanelState();
  HWND open = p.open;
  p.open = 0;
  if (!open) return;
  SendMessageA(open, WM_CLOSE, 0, 0);
  if (IsWindow(open)) DestroyWindow(open);
  if (back_to_idle) BackToIdle(panel);
}


void EnableButtons(HWND panel) {
  const VekSheetRecord* sheet = PanelState().current;
  bool off[kExPrnButtonLongSheet + 1] = {};
  auto disable = [&](std::initializer_list<int> ids) {
    for (int id : ids) off[id] = true;
  };
  if (sheet && !SheetList_DrawingExists(sheet))
    disable({kExPrnButtonJoinMarks, kExPrnButtonPick, kExPrnButtonCut, kExPrnButtonCoordPlot, kExPrnButtonStylus,
             kExPrnButtonDrawTest, kExPrnButtonLongSheet});
  if (sheet && SubKind(sheet) != kLongSheetKind) disable({kExPrnButtonJoinMarks, kExPrnButtonLongSheet});
  if (!VekExPrn_ExtraFunctions()) disable({kExPrnButtonCoordPlot, kExPrnButtonStylus, kExPrnButtonDrawTest});
  for (int id = kExPrnButtonJoinMarks; id <= kExPrnButtonLongSheet; ++id)
    if (HWND button = GetDlgItem(panel, id)) EnableWindow(button, off[id] ? FALSE : TRUE);
}

void OpenFunction(HWND panel, int button) {
  const VekExPrnFunction* row = VekExPrn_FindFunction(button);
  if (!row) return;
  Panel& p = PanelState();
  CloseOpen(panel, true);
  if (HWND list = SheetListWindow()) SendMessageA(list, VekExPrnSheetMsg, 1, 0);
  EnableWindow(panel, FALSE);
  EnableFrameClose(false);
  VekFrame_EnableButtons(0);
  LPARAM param = reinterpret_cast<LPARAM>(p.current);
  if (row->proc && row->make_param) {
    FreeParam();
    p.param = row->make_param(p.current);
    p.free_param = row->free_param;
    param = p.param;
  }
  HWND dialog = row->proc ? Dlg_CreateFromTemplate(0, row->template_id, panel, row->proc, param) : 0;
  if (!dialog) {
    // No end message would ever come: the panel must not stay greyed.
    DbgPrt_Printf("VekExPrn: function %d has no dialog (template %d)\n", button, row->template_id);
    BackToIdle(panel);
    return;
  }
  p.open = dialog;
  if (row->enter_target) VekFrame_SetEnterTarget(dialog);
  if (row->monitor_notices) VekFrame_AttachMonitorDialog(dialog);
}

void FunctionEnded(HWND panel, WPARAM wp, LPARAM lp) {
  Panel& p = PanelState();
  const int id = LOWORD(wp);
  if (id == kExPrnLongSheetTemplate && HIWORD(wp) == 1) p.changed = 1;
  HWND dialog = static_cast<HWND>(lp);
  // A dialog the panel closed itself posts its end after being destroyed:
  // that message must not enable the panel over a dialog opened since.
  if (!dialog || dialog != p.open) return;
  if (IsFunctionTemplate(id)) {
    DestroyWindow(dialog);
    p.open = 0;
  }
  BackToIdle(panel);
  ShowCurrentSheet();
}

INT_PTR ColourStatic(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id >= kExPrnChartFirst && id <= kExPrnChartLast) {
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    return static_cast<INT_PTR>(PanelState().brush);
  }
  if (id == kExPrnChartPrintStart || id == kExPrnChartPaperSet) {
    SetTextColor(dc, RGB(0, 0, 150));
    SetBkColor(dc, RGB(255, 255, 255));
    return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
  }
  return FALSE;
}

}  // namespace

HWND VekExPrn_PanelWindow() { return PanelState().window; }
VekSheetRecord* VekExPrn_CurrentSheet() { return PanelState().current; }
HWND VekExPrn_OpenFunctionDialog() { return PanelState().open; }
int VekExPrn_Changed() { return PanelState().changed; }
void VekExPrn_ClearChanged() { PanelState().changed = 0; }

namespace {
std::atomic<int> g_failed{0};
}  // namespace

void VekExPrn_SetFailed() { g_failed = 1; }
int VekExPrn_Failed() { return g_failed; }
void VekExPrn_ClearFailed() { g_failed = 0; }

bool VekExPrn_ExtraFunctions() {
  Panel& p = PanelState();
  if (p.extra < 0) {
    char dir[MAX_PATH] = {};
    p.extra = 0;
    if (VekIni_GetVekDir(dir) && dir[0]) {
      const std::string marker = std::string(dir) + "\\VEKEXPRN.TXT";
      p.extra = crt_access(marker.c_str(), 0) == 0 ? 1 : 0;
    }
  }
  return p.extra == 1;
}

void VekExPrn_ForgetExtraFunctions() { PanelState().extra = -1; }

INT_PTR VekExPrnPanel_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  Panel& p = PanelState();
  switch (msg) {
    case WM_INITDIALOG:
      // The status messages of the device come here until a function
      // dialog takes them; the panel takes no action on them.
      Dev_to_MainWatchAttach(dialog);
      VekFrame_SetEnterTarget(dialog);
      if (!p.brush) p.brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      p.window = dialog;
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(static_cast<HDC>(wp), static_cast<HWND>(lp));
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && VekExPrn_FindFunction(LOWORD(wp))) OpenFunction(dialog, LOWORD(wp));
      return TRUE;
    case WM_CLOSE:
      CloseOpen(dialog, false);
      WndMon_UnloadDraft();
      VekDb_ZumenDraftDel();
      if (p.brush) DeleteObject(p.brush);
      p.brush = 0;
      FreeParam();
      return TRUE;
    default:
      if (msg == VekExPrnSheetMsg) {
        CloseOpen(dialog, true);
        p.current = reinterpret_cast<VekSheetRecord*>(lp);
        EnableButtons(dialog);
        p.window = dialog;
        ShowCurrentSheet();
        return TRUE;
      }
      if (msg == VekExPrnPanelMsg) {
        FunctionEnded(dialog, wp, lp);
        return TRUE;
      }
      return FALSE;
  }
}

INT_PTR VekExPrnSheetList_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND combo = GetDlgItem(dialog, kExPrnSheetCombo);
      SendMessageA(combo, CB_RESETCONTENT, 0, 0);
      // The head first, whatever its kind (an empty list's blank record has
      // none), then every record in order.
      for (VekSheetRecord* record = reinterpret_cast<VekSheetRecord*>(lp); record;
           SheetList_NextOfKinds(&record, -2, -1)) {
        char name[sizeof record->sheet_name + 1] = {};
        VekSheet_SheetName(record, name, sizeof name);
        const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (item >= 0) SendMessageA(combo, CB_SETITEMDATA, WPARAM(item), reinterpret_cast<LPARAM>(record));
      }
      SendMessageA(combo, CB_SETCURSEL, 0, 0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kExPrnSheetCombo, CBN_SELCHANGE), static_cast<LPARAM>(combo));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kExPrnSheetCombo && HIWORD(wp) == CBN_SELCHANGE) {
        HWND combo = GetDlgItem(dialog, kExPrnSheetCombo);
        const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (item < 0) return TRUE;
        const LRESULT record = SendMessageA(combo, CB_GETITEMDATA, WPARAM(item), 0);
        if (HWND panel = VekFrame_GetChildDialog(1)) SendMessageA(panel, VekExPrnSheetMsg, 1, record);
      }
      return TRUE;
    default:
      if (msg == VekExPrnSheetMsg) {
        EnableWindow(GetDlgItem(dialog, kExPrnSheetCombo), LOWORD(lp) ? TRUE : FALSE);
        return TRUE;
      }
      return FALSE;
  }
}
