// A whole file mapped into memory and read like a stream. The reader is a
// global block; sizes and positions are 64-bit.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

struct MapFile {
  uint32_t tag;            // kMapFileTag while open
  HANDLE file;
  HANDLE mapping;
  const uint8_t* view;
  uint64_t size;
  uint64_t pos;
  int mode;
};

constexpr int kMapFileRead = 1;       // read-only, others may read too
constexpr int kMapFileReadWrite = 2;  // read-write, not shared

// The reader at position 0, or null for another mode or any failure (an
// empty file cannot be mapped).
MapFile* MapFile_Open(const char* path, int mode);
// Copies count bytes from the position and advances. -9342 bad reader,
// -9344 when the bytes run past the end (nothing is copied).
int MapFile_Read(MapFile* file, void* out, uint64_t count);
// origin 0 from the start, 1 relative. -9471 bad reader, -9339 (absolute)
// or -9340 (relative) outside the file, -9341 bad origin.
int MapFile_Seek(MapFile* file, int64_t offset, int origin);
// -9338 bad reader.
int MapFile_Close(MapFile* file);
