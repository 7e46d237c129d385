/*
 * Maps a whole existing, non-empty file, read-only or read-write, and reads it like a stream
 * through a position kept in the MapFile block. MapFile_Open returns a zeroed global block holding
 * the file, mapping and view handles, with the position at 0. Read and Seek move that position.
 * Close releases the view and both handles and frees the block. Valid requires the tag, and Close
 * clears it, so a closed reader fails every call's check.
 */
#include "drawlib/map_file.h"

#include <cstring>

#include "drawlib/global_mem.h"
#include "platform/kernel/files.h"
#include "platform/kernel/named_objects.h"
#include "toolframe/mem_blocks.h"

namespace {
constexpr uint32_t kMapFileTag = 0x4D415046;  // "MAPF"

bool Valid(const MapFile* f) { return f && Mem_IsValidBlock(f) && f->tag == kMapFileTag; }
}  // namespace

MapFile* MapFile_Open(const char* path, int mode) {
  if (!path || (mode != kMapFileRead && mode != kMapFileReadWrite)) return nullptr;
  bool write = mode == kMapFileReadWrite;
  // Read-write opens share nothing; read-only opens let others read.
  HANDLE file = CreateFile(path, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                           write ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
    CloseHandle(file);
    return nullptr;
  }
  HANDLE mapping = CreateFileMapping(file, nullptr, write ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) {
    CloseHandle(file);
    return nullptr;
  }
  void* view = MapViewOfFile(mapping, write ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0);
  auto* f = view ? static_cast<MapFile*>(Mem_GlobalAllocZero(1, sizeof(MapFile))) : nullptr;
  if (!f) {
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return nullptr;
  }
  f->tag = kMapFileTag;
  f->file = file;
  f->mapping = mapping;
  f->view = static_cast<const uint8_t*>(view);
  f->size = static_cast<uint64_t>(size.QuadPart);
  f->pos = 0;
  f->mode = mode;
  return f;
}

int MapFile_Read(MapFile* f, void* out, uint64_t count) {
  if (!Valid(f) || (!out && count)) return -9342;
  // The check is written so it cannot overflow: count is compared with the bytes left, rather than
  // comparing pos + count with size.
  if (f->pos > f->size || count > f->size - f->pos) return -9344;
  if (count) std::memcpy(out, f->view + f->pos, count);
  f->pos += count;
  return 0;
}

int MapFile_Seek(MapFile* f, int64_t offset, int origin) {
  if (!Valid(f)) return -9471;
  if (origin == 0) {
    // The end itself is not a position a read can start from.
    if (offset < 0 || static_cast<uint64_t>(offset) >= f->size) return -9339;
    f->pos = static_cast<uint64_t>(offset);
    return 0;
  }
  if (origin == 1) {
    uint64_t to = f->pos + static_cast<uint64_t>(offset);
    // For a negative offset this tests whether the offset's magnitude exceeds pos, without
    // negating INT64_MIN: -(offset + 1) + 1 is that magnitude. For example, pos 5 and offset -6
    // give 6 > 5, so the move is refused.
    bool wrapped = offset < 0 ? static_cast<uint64_t>(-(offset + 1)) + 1 > f->pos : to < f->pos;
    if (wrapped || to >= f->size) return -9340;
    f->pos = to;
    return 0;
  }
  return -9341;
}

int MapFile_Close(MapFile* f) {
  if (!Valid(f)) return -9338;
  UnmapViewOfFile(f->view);
  CloseHandle(f->mapping);
  CloseHandle(f->file);
  f->tag = 0;
  Mem_Free(f);
  return 0;
}
