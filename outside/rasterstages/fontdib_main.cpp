// FONTDIB's stand-in: the raster controller runs it for the outline texts.
#include "outside/rasterstages/fontdib.h"

int main(int argc, char** argv) { return FontDib_Main(argc, argv); }
