// DRW2DIB's stand-in: the raster controller runs it on DRAWRAST's file.
#include "outside/rasterstages/drw2dib.h"

int main(int argc, char** argv) { return Drw2Dib_Main(argc, argv); }
