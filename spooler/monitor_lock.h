// The monitor lock: one program at a time may work on a machine's monitor.
// The lock is the named event "SEM32_VEK_MDL<machine id>"; whoever creates
// it holds it while the handle is open, so a holder that ends frees it.
#pragma once

#include "platform/kernel/win_types.h"

// 1 when taken; else 0 after 11 tries 500 ms apart, reported to the owner
// window when one is given (silent without).
int VekMon_Lock(HWND owner, long machine_id);
// Gives the lock back when it is held.
void VekMon_Unlock();
// Creates the event prefix + machine id: 1 when this call created it (the
// handle stays in *handle), 0 when creation failed or it already existed.
int VekMon_CreateLockEvent(HANDLE* handle, const char* prefix, long machine_id);

// Seams: how the lock waits between tries, and where the busy message goes
// (by default the pipe error box, VekPipe_ErrorBox; null restores it).
using VekMonSleep = void (*)(DWORD milliseconds);
using VekMonReporter = void (*)(HWND owner, const char* text);
void VekMon_SetSleep(VekMonSleep sleep);
void VekMon_SetReporter(VekMonReporter reporter);
