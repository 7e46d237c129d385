// The simple print settings dialog: the print-object control group on a
// copy of the head's first record; the copy replaces the record only when
// the operator confirms.
#include <cstring>
#include <memory>

#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/dialogs/print_object_ctl.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "toolframe/dlg_template_box.h"
#include "tools/controls/wnd_place_cursor.h"

namespace {

struct SimpleRun {
  VekSheetRecord* record = nullptr;
  VekSheetRecord copy;
};

INT_PTR SimpleProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* run = reinterpret_cast<SimpleRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      run = reinterpret_cast<SimpleRun*>(lp);
      VekPrnObj_Attach(dialog, &run->copy);
      VekPaper_SetCornerPos(dialog, 1);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // The copy came from the same record: its link bytes are the record's.
        if (run) std::memcpy(run->record, &run->copy, sizeof run->copy);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      VekPrnObj_Detach(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR VekSpool_SimpleSettings(HWND owner, VekSheetRecord* record) {
  if (!record) return -1;
  VekSpool_RegisterDialogTemplates();
  auto run = std::make_unique<SimpleRun>();
  run->record = record;
  std::memcpy(&run->copy, record, sizeof run->copy);
  return Dlg_BoxFromTemplate(0, kSimpleSettingsDialog, owner, SimpleProc, reinterpret_cast<LPARAM>(run.get()));
}
