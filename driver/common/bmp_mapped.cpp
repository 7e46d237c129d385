/*
 * Maps a BMP file and lays it out. The mapping is dropped unless the layout parses, the kind is
 * allowed and Dib_CheckHeader passes, so a failed open leaves no file mapped.
 */
#include "driver/common/bmp_mapped.h"

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_kind.h"

int BmpMapped_Open(const char* path, bool write, BmpMapped* out, bool os2) {
  if (!path) return -1;
  out->file.reset(MapFile_Open(path, write ? kMapFileReadWrite : kMapFileRead));
  if (!out->file) return -1;
  if (Bmp_ParseLayout(out->file->view, out->file->size, &out->layout) != 0 ||
      !(out->layout.kind == kBmpWindows || (os2 && (out->layout.kind == kBmpOs2Core || out->layout.kind == kBmpOs2V2))) ||
      Dib_CheckHeader(&out->layout.header) != 0) {
    out->file.reset();
    return -2;
  }
  return 0;
}
