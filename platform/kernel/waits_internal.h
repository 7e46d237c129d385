// Shared between the waits and the objects they wait on; not for the suite.
#pragma once

#include "platform/kernel/handles.h"

// Releases the waits (of any object) that are waiting on this object right
// now, as PulseEvent does: every such wait when all is true, else the first.
// Call with Kernel_WaitLock() held, then Kernel_WaitNotify(). Returns the
// number of waits released.
size_t Kernel_ReleaseWaitersOf(const KernelObject* object, bool all);
