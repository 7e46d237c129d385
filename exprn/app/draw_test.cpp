/*
 * Runs the test-draw dialog. Start writes a pen-test drawing and its print sheet for the current
 * sheet record and sends them to the device as a print job. The device's status messages then
 * close the dialog and delete both files. One heap DrawTestState, g_state, lives from
 * WM_INITDIALOG to WM_CLOSE and holds the record, the chosen pattern and the paths of files a job
 * may still read. Close hands status routing back to the panel and posts the panel message, so the
 * panel destroys the dialog.
 */
#include "exprn/app/draw_test.h"

#include <cstring>
#include <new>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "base/devdef/device_def.h"
#include "drawlib/prog_dlg.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/function_table.h"
#include "exprn/app/panel.h"
#include "platform/kernel/files.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/msg_box.h"
#include "toolframe/pen_test_draft.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/devlink/devlink.h"

namespace {

// Size of each path buffer handed to DrawTest_TestPrint, matching the 260 bytes its header asks
// for.
constexpr int kPathSize = 260;
// The one nonzero reply of the print order that Start reports as a limit error; any other nonzero
// reply closes the dialog without a box.
constexpr int kLimitError = 2;

// One per process, from opening to closing.
struct DrawTestState {
  VekSheetRecord* record = nullptr;
  int16_t pattern = 1;
  // The files of a job sent and not yet ended.
  char t01[kPathSize] = {};
  char pst[kPathSize] = {};
};
// Null outside a dialog's life, and also when allocation failed, so every handler checks it before
// use.
DrawTestState* g_state = nullptr;

// An empty path means no file. Both paths are emptied after deleting, so a second call deletes
// nothing.
void DeleteFiles(DrawTestState* state) {
  if (state->t01[0]) DeleteFile(state->t01);
  if (state->pst[0]) DeleteFile(state->pst);
  state->t01[0] = state->pst[0] = 0;
}

void EnableStartAndCancel(HWND dialog, BOOL enable) {
  EnableWindow(GetDlgItem(dialog, IDOK), enable);
  EnableWindow(GetDlgItem(dialog, IDCANCEL), enable);
}

void Start(HWND dialog) {
  DrawTestState* state = g_state;
  if (!state) return;
  // Only an index of 2 selects pattern 2; any other index falls back to pattern 1.
  const int pattern = Dlg_RadioIndex(dialog, kDrawTestLine, 2);
  state->pattern = static_cast<int16_t>(pattern == 2 ? 2 : 1);
  // Start and Cancel stay disabled while the files are written and the order is sent.
  EnableStartAndCancel(dialog, FALSE);
  ProgDlg_Open(dialog, PROGDLG_SHOW_MESSAGE, "描画中");
  // The status of this job comes to the dialog, so its end removes the
  // files the device has read by then.
  Dev_to_MainWatchRetarget(dialog);
  // Files of an earlier job must go first: DrawTest_TestPrint clears both buffers at entry, and
  // those paths would otherwise be lost.
  DeleteFiles(state);
  const uint16_t result = DrawTest_TestPrint(dialog, state->record, state->pattern, state->t01, state->pst);
  ProgDlg_Close();
  EnableStartAndCancel(dialog, TRUE);
  // Reply 0 means the job was taken. Its files stay until OnStatus sees the job end.
  if (result == 0) return;
  // Refused or not delivered: no job runs that would read the files.
  DeleteFiles(state);
  if (result == kLimitError) Msg_PrintError(dialog, "ﾘﾐｯﾄｴﾗｰ発生");
  // SendMessageA runs Close at once, so g_state is gone when this returns.
  SendMessageA(dialog, WM_CLOSE, 0, 0);
}

// States 3, 6 and 255 end the job: the progress box closes, the files go and the dialog closes.
// State 5 keeps the status coming here. Any other state closes only the progress box and shows an
// error, leaving the dialog and the files.
void OnStatus(HWND dialog, LPARAM lp) {
  const DevStatusMsg* status = DevStatus_FromLParam(lp);
  if (!status) return;
  const int16_t state = status->state;
  if (state == 3 || state == 6 || state == 255) {
    ProgDlg_Close();
    if (g_state) DeleteFiles(g_state);
    SendMessageA(dialog, WM_CLOSE, 0, 0);
  } else if (state == 5) {
    Dev_to_MainWatchRetarget(dialog);
  } else {
    ProgDlg_Close();
    Msg_PrintError(dialog, "WM_USER_DMI NotFound");
  }
}

void Close(HWND dialog) {
  if (g_state) {
    // A job whose end the dialog did not see may still be read by the device.
    if (g_state->t01[0] || g_state->pst[0])
      DbgPrt_Printf("DrawTest: job files left for the device [%s] [%s]\n", g_state->t01, g_state->pst);
    // The job's files are not deleted here; their paths only go to the trace.
    delete g_state;
    g_state = nullptr;
  }
  // Status of later jobs goes to the panel again. The posted message carries the template id in
  // wParam and this dialog in lParam, and the panel destroys the dialog.
  Dev_to_MainWatchRetarget(VekExPrn_PanelWindow());
  PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, kDrawTestTemplate, static_cast<LPARAM>(dialog));
}

}  // namespace

uint16_t DrawTest_TestPrint(HWND window, const VekSheetRecord* record, int pattern, char* t01, char* pst) {
  // Both paths start empty, so every failure return leaves them as "".
  t01[0] = pst[0] = 0;
  if (!record) return kDevOrderFailed;
  if (!VekDb_PenTestDraft(".T01", record, &record->device, &record->print, t01, pattern)) {
    DbgPrt_Printf("DrawTest: the pen-test drawing cannot be written\n");
    t01[0] = 0;
    return kDevOrderFailed;
  }
  // The print sheet writer gets a copy of the print conditions, because the record is const.
  VekPrintCondition sheet = record->print;
  if (!VekPrn_PenTestPrintSheet(".PST", record, &record->device, &sheet, pst) ||
      !VekPrn_MakePrintSheet(pst, &sheet)) {
    DbgPrt_Printf("DrawTest: the pen-test print sheet cannot be written [%s]\n", pst);
    // Without a print sheet the drawing is useless, so it is deleted and no half pair stays
    // behind.
    DeleteFile(t01);
    t01[0] = pst[0] = 0;
    return kDevOrderFailed;
  }
  return DevOrder_PrintJob(window, pst, t01, 0, 0);
}

INT_PTR DrawTest(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // A state left by an earlier dialog is reported and reused; only its record and check mark
      // are set again.
      if (g_state) {
        Msg_PrintError(dialog, "ﾒﾓﾘ未解放(DrawTest)");
      } else {
        g_state = new (std::nothrow) DrawTestState();
        if (!g_state) {
          Msg_PrintError(dialog, "ﾒﾓﾘ確保失敗");
          // With no state the dialog cannot work, so it asks the panel to end it at once, with the
          // same message Close posts.
          PostMessageA(VekExPrn_PanelWindow(), VekExPrnPanelMsg, kDrawTestTemplate, static_cast<LPARAM>(dialog));
          return TRUE;
        }
      }
      // The creation parameter is the sheet record. DrawTest_Register sets no param maker, so the
      // panel passes its current record.
      g_state->record = reinterpret_cast<VekSheetRecord*>(lp);
      CheckDlgButton(dialog, kDrawTestLine, BST_CHECKED);
      if (g_state->record && VekDevDef_DeviceClass(&g_state->record->device) == 2)
        SetWindowTextA(dialog, "試し印刷");
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) Start(dialog);
      else if (LOWORD(wp) == IDCANCEL) SendMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CLOSE:
      Close(dialog);
      return TRUE;
    default:
      // The device link's status arrives as this message once Dev_to_MainWatchRetarget has pointed
      // it at the dialog.
      if (msg == kDevStatusWindowMessage) {
        OnStatus(dialog, lp);
        return TRUE;
      }
      return FALSE;
  }
}

// No param maker or freer is set. enter_target and monitor_notices let the dialog take the Enter
// key and the monitor's picks and clicks.
void DrawTest_Register() {
  VekExPrnFunction row;
  row.button = kExPrnButtonDrawTest;
  row.text = "試し描画";
  row.template_id = kDrawTestTemplate;
  row.proc = DrawTest;
  row.enter_target = true;
  row.monitor_notices = true;
  VekExPrn_AddFunction(row);
}
