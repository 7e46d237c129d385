// DIB2CMYK stand-in: run by pasteimg in plain mode.
#include "outside/rasterstages/dib2cmyk.h"

int main(int argc, char** argv) { return Dib2Cmyk_Main(argc, argv); }
