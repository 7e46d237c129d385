// Window messages that pass between the settings tools' hosts, their
// dialogs, worker threads and the monitor view.
#pragma once

#include "platform/user/user_types.h"
#include "tools/monitor/monitor.h"      // WM_MON_CLICK (7175): monitor to the attached dialog
#include "tools/window/base_window.h"  // kVekCmdEnter (11001): the Enter key's command

constexpr UINT WM_USER_DMI = 1027;        // a device status message arrived; lParam its bytes from 2 on
constexpr UINT WM_USER_WORKEND = 1028;    // a worker thread's work has ended
constexpr UINT WM_USER_SHEETSEL = 1039;   // host to the main dialog: wParam 1, lParam the chosen record
constexpr UINT WM_USER_SUBDLGEND = 1040;  // sub-dialog to its opener: wParam its template id
constexpr UINT WM_USER_MONREDRAW = 1124;  // main dialog to host: redraw the current sheet in the monitor
