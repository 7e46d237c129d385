// vekrast: raster jobs by hand and their read-back.
#include "raster/vekrast/vekrast.h"

int main(int argc, char** argv) { return VekRast_Main(argc, argv); }
