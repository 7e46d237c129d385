// Which drawing-database manager serves: the long-sheet division tool and
// its cutting program keep drawings open in one manager process, and a
// manager started anew after that one ended knows none of them. Comparing
// the serving process with the one a run began with tells a lost manager
// from a failure of its own.
#pragma once

#include <cstdint>

// The process serving the manager's pipe, 0 when none does (or none takes
// the connection within two seconds: a manager that stopped answering is as
// good as gone).
int32_t DivManager_Pid();
// Whether the manager of pid `began` no longer serves (always false for 0).
bool DivManager_Lost(int32_t began);
