// Between process.cpp and process_open.cpp (internal to the kernel).
#pragma once

#include "platform/kernel/win_types.h"

// The process id of a handle made by OpenProcess; 0 for any other handle.
DWORD Kernel_OpenedProcessId(HANDLE handle);
// Sends a signal to the process of a handle made by OpenProcess: 1 sent,
// -1 refused (no PROCESS_TERMINATE, or it has ended) with the last error,
// 0 when the handle is not such a handle.
int Kernel_OpenedProcessSignal(HANDLE handle, int sig);
// False for a handle made by OpenProcess without a query right; true for
// any other handle (the caller checks those).
bool Kernel_OpenedProcessMayQuery(HANDLE handle);
