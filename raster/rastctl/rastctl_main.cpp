// RASTCTL: one pass of one thread of a raster job, or the clean-up after it.
#include "raster/rastctl/controller_run.h"

int main(int argc, char** argv) { return RastCtl_Main(argc, argv); }
