// COM's start and end for a thread. The suite uses no COM objects; programs
// that would initialise COM around their work call these so that their
// order of steps stays as it is elsewhere.
#pragma once

#include "platform/kernel/win_types.h"

// 0 (S_OK); nothing is started.
LONG CoInitialize(void* reserved);
void CoUninitialize();
