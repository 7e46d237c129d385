// drvvkt: the plot driver the PDF maker library starts.
#include "driver/plot/drv_program.h"

int main(int argc, char** argv) { return VekDrv_ProgramMain(kVekDrvVkt, argc, argv); }
