// Between process.cpp and process_open.cpp (internal to the kernel).
#pragma once

#include "platform/kernel/win_types.h"

// The process id of a handle made by OpenProcess; 0 for any other handle.
DWORD Kernel_OpenedProcessId(HANDLE handle);
