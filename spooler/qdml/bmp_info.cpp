/*
 * Reads a BMP's info header and gives missing resolutions a default; a failed read returns the
 * reader's code untouched.
 */
#include "spooler/qdml/bmp_info.h"

#include "drawlib/bmp_files.h"
#include "drawlib/images/image_type.h"

int VekBmp_GetInfo(const char* path, BITMAPINFOHEADER* header) {
  const int result = Bmp_ReadInfoHeader(path, header);
  if (result != 0) return result;
  Bmp_DefaultResolution(header);
  return 0;
}
