// What the dialogs reach of the open host: child dialogs, the monitor's
// click receiver, buttons and combobox, the Enter target, the information
// box and the sub-dialog road.
#include <cstdarg>

#include "platform/user/menu.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/bounded_format.h"
#include "toolframe/dlg_template.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/frame/frame_host.h"

namespace {

// Uses the same panel or OK/Cancel split as VekFrame_EnableButtons and also covers the sheet
// combobox, which is enabled only when flag is exactly 1. The sub-dialog road passes 0 to grey
// everything and 1 to restore it.
void enableHostControls(VekFrameHost* host, int flag) {
  if (host->Kind() == kVekHostPanel)
    host->EnableControls(flag);
  else
    host->EnableButtons(flag);
  if (VekComboBox* combo = host->GetSheetCombo()) EnableWindow(combo->GetHwnd(), flag == 1);
}

// Greys or re-enables the Close item of the host's system menu, so the host cannot be closed while
// a sub-dialog is up.
void enableClose(VekFrameHost* host, bool enable) {
  EnableMenuItem(GetSystemMenu(host->GetHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

HWND VekFrame_GetChildDialog(int slot) {
  VekFrameHost* host = VekFrame_Get();
  return host ? host->GetChildDialog(slot) : 0;
}

// The monitor's clicks are redirected only while a host is open. Returns 1 after attaching and 0
// when there is no host.
int VekFrame_AttachMonitorDialog(HWND dialog) {
  if (!VekFrame_Get()) return 0;
  WndMon_AttachDialog(dialog);
  return 1;
}

int VekFrame_EnableButtons(int flag) {
  VekFrameHost* host = VekFrame_Get();
  if (!host) return 0;
  if (host->Kind() == kVekHostPanel)
    host->EnableControls(flag);
  else
    host->EnableButtons(flag);
  return 1;
}

// Returns 0 when the host has no sheet combobox, for example when AddSheetList was never called.
// Any flag other than 1 disables the combobox.
int VekFrame_EnableSheetCombo(int flag) {
  VekFrameHost* host = VekFrame_Get();
  if (!host || !host->GetSheetCombo()) return 0;
  EnableWindow(host->GetSheetCombo()->GetHwnd(), flag == 1);
  return 1;
}

// Returns the window it was given, so a null window clears the target and returns 0, the same
// value as the no-host case.
HWND VekFrame_SetEnterTarget(HWND window) {
  VekFrameHost* host = VekFrame_Get();
  if (!host) return 0;
  host->SetEnterTarget(window);
  return window;
}

// Returns the MessageBoxA result, or 0 without a host or a format string. Longer text is cut by
// Str_FormatBoundedV to fit the 512-byte buffer.
int VekFrame_InfoBox(HWND window, const char* format, ...) {
  if (!VekFrame_Get() || !format) return 0;
  char text[512];
  va_list args;
  va_start(args, format);
  Str_FormatBoundedV(text, sizeof text, format, args);
  va_end(args);
  return MessageBoxA(window, text, "お知らせ", MB_OK | MB_ICONINFORMATION);
}

HWND VekFrame_SubDialogOpen(HWND opener, int template_id, DLGPROC proc, LPARAM param) {
  VekFrameHost* host = VekFrame_Get();
  if (!host) return 0;
  // The opener and the Close item are greyed before the sub-dialog is created, so no input reaches
  // them while it is being built.
  EnableWindow(opener, FALSE);
  enableClose(host, false);
  HWND sub = Dlg_CreateFromTemplate(0, template_id, opener, proc, param);
  // On a failed create, the two greyings are undone in reverse order. The host's buttons, the
  // Enter target and the monitor have not been touched at this point.
  if (!sub) {
    enableClose(host, true);
    EnableWindow(opener, TRUE);
    return 0;
  }
  // Only a sub-dialog that was created takes over Enter, the monitor's clicks and the greyed host
  // controls.
  host->SetEnterTarget(sub);
  WndMon_AttachDialog(sub);
  enableHostControls(host, 0);
  return sub;
}

void VekFrame_SubDialogClose(HWND opener, HWND sub_dialog) {
  VekFrameHost* host = VekFrame_Get();
  if (!host) return;
  enableClose(host, true);
  // The IsWindow check skips a null handle or one already destroyed. The rest of the restore still
  // runs, and the opener gets Enter and the clicks back.
  if (sub_dialog && IsWindow(sub_dialog)) DestroyWindow(sub_dialog);
  EnableWindow(opener, TRUE);
  WndMon_AttachDialog(opener);
  host->SetEnterTarget(opener);
  enableHostControls(host, 1);
}
