// DRAWRAST: the raster controller's vector stage.
#include "raster/drawrast/drawrast.h"

int main(int argc, char** argv) { return DrawRast_Main(argc, argv); }
