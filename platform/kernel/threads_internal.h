// Thread start shared by CreateThread and the C run-time thread calls.
#pragma once

#include <functional>

#include "platform/kernel/win_types.h"

// Starts a thread running body, whose result is the thread's exit code.
// self_closing: the returned handle closes itself when the thread ends (as
// _beginthread's does). Returns the handle, or 0 with the last error set.
HANDLE Kernel_StartThread(std::function<DWORD()> body, bool suspended, bool self_closing,
                          DWORD* thread_id);

// Ends the calling thread with an exit code (threads started above unwind
// through their start and report the code).
[[noreturn]] void Kernel_EndThread(DWORD code);
