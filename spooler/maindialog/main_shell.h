// The main dialog on the desktop: where it first stands and, outside the
// suite's own environment, the print manager's title and the notification
// icon whose click brings every spooler's window up.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

// The tray icon's callback message (lParam: the mouse message) and id.
constexpr UINT kSpoolMsgTray = WM_USER + 0x18;
constexpr UINT kSpoolTrayId = 1;
// The title every spooler outside the suite's environment carries (machine
// 12001 this alone, the others followed by their device name).
inline constexpr const char* kSpoolManagerTitle = "QUZ Print Manager";

// The horizontal icon spacing of the desktop, in pixels.
int VekSpool_IconSpacing();
// Left of the work area plus the icon spacing; the window's bottom on the
// work area's bottom.
void VekSpool_PlaceWindow(HWND dialog);
// Outside the suite's environment: machine 12001 gets the tray icon (the
// dialog's class icon) and the bare title, every other machine the title
// with its device name.
void VekSpool_ShowAsPrintManager(HWND dialog, long mid, const char* device_name);
// Removes the tray icon (none: nothing).
void VekSpool_RemoveTrayIcon(HWND dialog);
// The tray icon's message: a button's release or double click brings the
// print managers up; a right button press does nothing.
void VekSpool_TrayMessage(LPARAM mouse_message);
// Shows, restores and brings forward every top-level window whose title
// holds the print manager's title, then cascades them up from the work
// area's bottom-left corner: the front one lowest, each one behind a
// caption and a dialog frame higher and further right, so every caption
// shows.
void VekSpool_BringUpPrintManagers();
