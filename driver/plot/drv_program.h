// The programs drvvk and drvvkt: the command line around the job.
#pragma once

#include "driver/plot/drv_variant.h"

// --help prints the usage (exit 0); an option it does not know, or a
// second argument, names itself (exit 2); otherwise the job's exit code.
// The program's main has called Kernel_InitProcess (and installed the
// presenter after it).
int VekDrv_ProgramMain(const VekDrvVariant& variant, int argc, char** argv);
