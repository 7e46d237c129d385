// Process-wide state of the block's users; not for callers.
#pragma once

#include "spooler/state/vek_state.h"

// This process's view of the block, null without one.
VekState* VekState_View();
