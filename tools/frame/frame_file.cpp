/*
 * Reads and writes the frame file as a flat array of fixed-size sheet records. FrameExeFile_Read
 * allocates the block with calloc and FrameExeFile_Free releases it, so the two must be paired;
 * FrameExeFile_Write replaces the file through a temporary file beside it.
 */
#include "tools/frame/frame_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "toolframe/dos_files.h"

// Read and write move count * kFrameRecordSize bytes straight into and out of the structs, so the
// struct must match the on-disk record size exactly.
static_assert(sizeof(VekSheetRecord) == kFrameRecordSize);

int FrameExeFile_Read(const char* path, VekSheetRecord** block, int* count) {
  *block = nullptr;
  *count = 0;
  if (!path) return 0;
  FILE* file = crt_fopen(path, "rb");
  if (!file) return 0;
  int64_t size = Util_FileLength(path);
  // Rounded record count: 6500 bytes gives 2.02 → 2; 4900 bytes gives 1.53 + 0.5 = 2.03 → 2, with
  // the second record partly zero-filled; 1600 bytes gives 0.998 → 0.
  int n = static_cast<int>(static_cast<double>(size) / kFrameRecordSize + 0.5);
  if (n > 0) {
    *block = static_cast<VekSheetRecord*>(std::calloc(n, kFrameRecordSize));
    if (!*block) {
      std::fclose(file);
      return 0;
    }
    std::fread(*block, 1, static_cast<size_t>(n) * kFrameRecordSize, file);
    *count = n;
  }
  std::fclose(file);
  return 1;
}

void FrameExeFile_Free(VekSheetRecord* block) { std::free(block); }

int FrameExeFile_Write(const char* path, const VekSheetRecord* block, int count) {
  if (!path || count < 0 || (count > 0 && !block)) return 0;
  char temp[MAX_PATH];
  // The temporary name carries the process id in hex, so two processes writing the same frame file
  // do not share a temporary. A path too long to fit fails before anything is opened.
  if (std::snprintf(temp, sizeof temp, "%s.%lX.new~", path, static_cast<unsigned long>(GetCurrentProcessId())) >= MAX_PATH) return 0;
  FILE* file = crt_fopen(temp, "wb");
  if (!file) return 0;
  size_t bytes = static_cast<size_t>(count) * kFrameRecordSize;
  bool ok = bytes == 0 || std::fwrite(block, 1, bytes, file) == bytes;
  // fflush and fclose run even after a failed write, so the file is always closed; ok is placed
  // last in each test so that it cannot skip these calls.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  ok = ok && MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFile(temp);
  return ok ? 1 : 0;
}
