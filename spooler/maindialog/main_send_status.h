// The main dialog's part in the send-status window: button 139 with its two
// pictures, the window shown and hidden from it, the machine's printer
// queue looked at again when the printers change.
#pragma once

#include "platform/user/user_types.h"

// Pictures of button 139 in the program's module: 135/136 for displays of
// at least 1280 x 1024 pixels, 137/138 for smaller ones; the first of each
// pair while the window is off, the second while it is shown.
void VekSpool_RegisterSendStatusBitmaps();

// WM_INITDIALOG: the queue's name file written, the button's pictures
// loaded (the first shown, the window off), the button hidden when the
// machine has no printer queue (the PDF machine never has one).
void VekSpool_SendStatusInit(HWND dialog);
// Command 139: the window made and shown, or hidden again.
void VekSpool_SendStatusToggle(HWND dialog);
// The operator closed the window itself (WM_USER+0x16).
void VekSpool_SendStatusClosed(HWND dialog);
// WM_USER+0x17: the printers changed. The queue's name file written again,
// the button shown or (with the window) hidden by whether the machine still
// has a queue, the window watching the machine's present queue; a machine
// whose port has left this computer ends the spooler (WM_CLOSE).
void VekSpool_PrintersChanged(HWND dialog);
// WM_DESTROY: the window hidden, the pictures deleted.
void VekSpool_SendStatusEnd(HWND dialog);

// The printer-queue name file of a machine on port n (1..9) of this
// computer whose queue is found: K9DSPOOL.<n> in cabinet folder 2, the
// queue's name on one line. 1 written; 0 no port, no queue or not written.
int VekSpool_WriteQueueNameFile(int mid, int net_id);
