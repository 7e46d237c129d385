// Change notification: a watcher thread per process (started while anybody
// watches) looks at the printers every two seconds (and re-reads vek.conf
// when it changes) and reports what changed:
//  - FindFirstPrinterChangeNotification gives a waitable handle that is
//    signalled when a change of its filter happens to its printer (a printer
//    added anywhere counts too); FindNextPrinterChangeNotification says which
//    (PRINTER_CHANGE_* bits) and makes it wait again. Closing the printer
//    ends a wait: the handle is signalled and FindNext then fails.
//  - PrnSys_WatchDevices(hwnd): WM_SETTINGCHANGE "devices" to the window when
//    a printer is added, deleted or its settings change (not its state).
#pragma once

#include "platform/kernel/win_types.h"

enum : DWORD {
  PRINTER_CHANGE_ADD_PRINTER = 0x00000001,
  PRINTER_CHANGE_SET_PRINTER = 0x00000002,
  PRINTER_CHANGE_DELETE_PRINTER = 0x00000004,
  PRINTER_CHANGE_PRINTER = 0x000000FF,
  PRINTER_CHANGE_ADD_JOB = 0x00000100,
  PRINTER_CHANGE_SET_JOB = 0x00000200,
  PRINTER_CHANGE_DELETE_JOB = 0x00000400,
  PRINTER_CHANGE_JOB = 0x0000FF00,
  PRINTER_CHANGE_ALL = 0x7777FFFF,
};

// INVALID_HANDLE_VALUE on failure (a printer handle that is none:
// ERROR_INVALID_HANDLE; a filter without a known bit: ERROR_INVALID_PARAMETER).
HANDLE FindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD options, void* notify_options);
BOOL FindNextPrinterChangeNotification(HANDLE change, DWORD* changes, void* options, void** info);
BOOL FindClosePrinterChangeNotification(HANDLE change);

// Windows told of printers added, deleted or changed; false for no window.
BOOL PrnSys_WatchDevices(HWND hwnd);
void PrnSys_UnwatchDevices(HWND hwnd);

// The layer's part of ClosePrinter: ends the waits on that printer.
void Prn_ChangesPrinterClosed(HANDLE printer);
// How often the watcher looks (ms, at least 10); tests shorten it.
void Prn_SetChangePollMs(int ms);
