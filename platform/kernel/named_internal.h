// Between events.cpp and the named events; not for the suite.
#pragma once

#include "platform/kernel/win_types.h"

// Creates or opens a named event (CreateEvent with a name).
HANDLE Kernel_CreateNamedEvent(BOOL manual_reset, BOOL initial_state, LPCSTR name);

enum class NamedEventOp { Set, Reset, Pulse };
// Applies op when the handle is a named event and stores the call's result;
// false when the handle is something else.
bool Kernel_NamedEventControl(HANDLE handle, NamedEventOp op, BOOL* result);
