// The driver's status window: a hidden top-level window (class "VekDriver")
// on a thread of its own, which on RIP machines opens the status dialog
// (template 4500): what the driver is doing, a 25-step progress bar, the
// device state other programs report (WM_COMMAND 4504 to the dialog, whose
// handle the machine's slot of the shared state block publishes) and the
// stop button. The hidden window also relays digitiser key blocks to the
// foreground window.
#pragma once

#include "platform/user/user_types.h"

// Private message of the key relay; wParam low word 1 trace only, 2 relay.
constexpr UINT kVekDrvKeyMessage = 6928;

// Starts the window thread for the machine: 1, or 0 without a device
// definition (traced). Waits (at most 5 s) until the hidden window exists.
int RealMon_Create(long mid);
// Opens / closes the status dialog (the stop flag and slot window cleared
// first).
void RealMon_OpenDialog();
void RealMon_CloseDialog();
void RealMon_SetText(const char* text);
// Shows the text as RealMon_SetText does, leaving the bar where it is.
void RealMon_ShowText(const char* text);
// Whether the status dialog is open (only RIP machines open it).
bool RealMon_HasDialog();
// Advances the bar to the whole part of count / total x 25.
void RealMon_Progress(long total, long count);
// The first count past `count` at which the bar's position differs (callers
// skip the counts in between, which would not move it).
long RealMon_NextStep(long total, long count);
void RealMon_Destroy();
int RealMon_IsStopped();

// Sends a digitiser key block through the hidden window: function 0 a
// character key, 5 enter, 6 the read key at x, y; others only trace.
void VekDrv_Degi2AP_KeySend(int function, int character, double x, double y);

// The hidden window and the dialog (0 when none), for tests.
HWND RealMon_Window();
HWND RealMon_Dialog();
