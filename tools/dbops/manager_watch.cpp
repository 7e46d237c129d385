/*
 * Compares the process serving the pipe with a run's starting one.
 */
#include "tools/dbops/manager_watch.h"

#include "toolframe/dbserve_end.h"

int32_t DbManager_Pid() { return DbServe_ServingPid(); }

bool DbManager_Lost(int32_t began) { return began > 0 && DbManager_Pid() != began; }
