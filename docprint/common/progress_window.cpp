/*
 * Shared message handling for the progress dialogs; each WM_COMMAND is reported handled, but only
 * Cancel sets the session's stop flag, leaving the dialog open.
 */
#include "docprint/common/progress_window.h"

#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"

INT_PTR DocProgress_Message(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, long session, int stopping_item,
                            const char* stopping) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        VekState_StopSet(session, 1);
        SetDlgItemTextA(dialog, stopping_item, stopping);
      }
      return TRUE;
    case WM_LBUTTONDOWN:
      // Resending the press as a caption press lets the system's own drag loop move the window.
      SendMessageA(dialog, WM_NCLBUTTONDOWN, HTCAPTION, lp);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
