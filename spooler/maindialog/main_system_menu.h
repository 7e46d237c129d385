// The main dialog's system menu: the spooler's own entries behind a
// separator, which of them a machine gets, their checks and greying, and
// what choosing one does.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

enum SpoolMenuCommand : UINT {
  kSpoolMenuDefaults = 0x84,    // VEKDEF, every machine
  kSpoolMenuPenOffset = 0x85,   // VEKPENOF, machine 11
  kSpoolMenuRipV2 = 0x86,       // LOMVARV2 switch, machines 8651 and 8653
  kSpoolMenuProgress = 0x8C,    // progress window switch, printer-driver machines
  kSpoolMenuEnvironment = 0x8E, // VEKENV, every machine
};

// Appends the machine's entries to the dialog's system menu.
void VekSpool_BuildSystemMenu(HWND dialog);
// Greys Close: the dialog is hidden (button 1), never closed by the user.
void VekSpool_GreySystemClose(HWND dialog);
// Checks the switches as stored: 0x86 by LOMVARV2, 0x8C by the progress switch.
void VekSpool_CheckSystemMenu(HWND dialog);
// The tool entries 0x84 and 0x85 follow the enabling rules: greyed while a
// settings tool runs.
void VekSpool_EnableSystemMenuTools(HWND dialog, bool on);
// WM_SYSCOMMAND of one of the entries: true when it was one (an entry the
// machine does not have does nothing).
bool VekSpool_SystemMenuCommand(HWND dialog, WPARAM command);
