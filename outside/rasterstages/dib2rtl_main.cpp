// DIB2RTL stand-in: run by the raster controller for each pass.
#include "outside/rasterstages/dib2rtl.h"

int main(int argc, char** argv) { return Dib2Rtl_Main(argc, argv); }
