// A BMP file mapped whole and laid out (Bmp_ParseLayout): the one way this
// folder reaches a BMP file's header, palette and rows.
#pragma once

#include <memory>

#include "drawlib/bmp_layout.h"
#include "drawlib/map_file.h"

struct MapFileCloser {
  void operator()(MapFile* f) const { MapFile_Close(f); }
};

struct BmpMapped {
  std::unique_ptr<MapFile, MapFileCloser> file;
  BmpLayout layout;
  uint8_t* Bytes() const { return const_cast<uint8_t*>(file->view); }
};

// 0 with the file mapped (writable with write) and laid out; -1 when it
// cannot be mapped; -2 for a file that is not a usable kind-101 BMP (nor,
// with os2, one of the two OS/2 kinds).
int BmpMapped_Open(const char* path, bool write, BmpMapped* out, bool os2 = false);
