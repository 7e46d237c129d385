// PASTEIMG: one image into the raster target (the image stage runs it).
#include "raster/pasteimg/paste_image.h"

int main(int argc, char** argv) { return PasteImg_Main(argc, argv); }
