// drvvk: the plot driver the spooler and the document print front end start.
#include "driver/plot/drv_program.h"

int main(int argc, char** argv) { return VekDrv_ProgramMain(kVekDrvVk, argc, argv); }
