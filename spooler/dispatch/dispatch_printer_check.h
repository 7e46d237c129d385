// Before a job goes out: a machine whose substitute printers (PRNDRV.INI)
// are none of them installed prints well below its best, so the operator
// is told which driver to install and may stop the job.
#pragma once

#include "platform/user/user_types.h"

// 1 go on (no list, an entry installed, or OK), 0 the operator cancelled.
int VekSpool_CheckSubstitutePrinters(HWND dialog);
