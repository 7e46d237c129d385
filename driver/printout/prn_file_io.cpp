/*
 * Positions an open file handle at an absolute offset, then reads or writes a whole byte count,
 * giving each stage's failure its own negative code.
 */
#include "driver/printout/prn_file_io.h"

#include "platform/kernel/files.h"

namespace {

bool Seek(HANDLE file, int64_t offset) {
  if (!file || file == INVALID_HANDLE_VALUE || offset < 0) return false;
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

}  // namespace

int VekFile_ReadAt(HANDLE file, int64_t offset, DWORD count, void* buffer) {
  // A null buffer is accepted only when count is 0.
  if ((!buffer && count) || !Seek(file, offset)) return -9081;
  DWORD got = 0;
  if (!ReadFile(file, buffer, count, &got, nullptr)) return -9083;
  return got == count ? 0 : -9082;
}

int VekFile_WriteAt(HANDLE file, int64_t offset, DWORD count, const void* buffer) {
  if ((!buffer && count) || !Seek(file, offset)) return -9911;
  DWORD put = 0;
  return WriteFile(file, buffer, count, &put, nullptr) && put == count ? 0 : -9912;
}
