// THUMBMK: thumbnails of images and drawings for outside programs.
#include "raster/thumbmk/thumbmk.h"

int main(int argc, char** argv) { return ThumbMk_Main(argc, argv); }
