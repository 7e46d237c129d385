// The spooler's messages to its dialog and to the device main program: the
// made-up end of a job that a print thread posts when its engine or driver
// ends, and the end order that stops the device main program.
#pragma once

#include "platform/user/user_types.h"

struct VekSheetRecord;

// Posts the end of a job (state 3, sub-state `value`, every other field 0)
// to the window as the status watch posts real ones. Each call gets its own
// copy of the message, so two print threads ending at once give two intact
// messages.
void VekSpool_PostEndStatus(HWND window, int value);

// Sends the end order (kind 255, with the status pipe name the device link
// keeps) to the device main program of the linked machine. 0 when the
// program answered it, 1 when it was not delivered (no link, no program, or
// no answer within the order time).
int DevMain_SendEnd(HWND window);

// The spooler's hook when a device job is stopped: nothing to do. 0.
int VekSpool_StopDeviceHook(HWND window, const VekSheetRecord* record);
