// _findfirst / _findnext / _findclose over FindFirstFile.
#include <cerrno>
#include <cstring>

#include "platform/kernel/crt.h"
#include "platform/kernel/crt_internal.h"
#include "platform/kernel/files.h"

namespace {

// FILETIME counts 100-ns ticks; subtracting kEpochDiff and dividing by 10,000,000 gives seconds
// since the Unix epoch, truncated toward zero.
int64_t toUnixTime(const FILETIME& ft) {
  constexpr int64_t kEpochDiff = 116444736000000000LL;
  int64_t t = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (t - kEpochDiff) / 10000000LL;
}

void convert(const WIN32_FIND_DATA& w, crt_finddata_t* out) {
  std::memset(out, 0, sizeof *out);
  // Only the read-only, directory and archive bits pass through.
  out->attrib = w.dwFileAttributes & (CRT_A_RDONLY | CRT_A_SUBDIR | CRT_A_ARCH);
  out->time_create = toUnixTime(w.ftCreationTime);
  out->time_access = toUnixTime(w.ftLastAccessTime);
  out->time_write = toUnixTime(w.ftLastWriteTime);
  // Any size of 4 GiB or more (a nonzero high word) is reported as 0xFFFFFFFF.
  out->size = w.nFileSizeHigh ? 0xFFFFFFFFu : w.nFileSizeLow;
  std::memcpy(out->name, w.cFileName, sizeof out->name);
  // Forces a terminator even when cFileName fills the whole field.
  out->name[sizeof out->name - 1] = 0;
}

}  // namespace

intptr_t crt_findfirst(const char* pattern, crt_finddata_t* data) {
  if (!pattern || !data) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATA w;
  HANDLE h = FindFirstFile(pattern, &w);
  if (h == INVALID_HANDLE_VALUE) return Kernel_CrtFail();
  convert(w, data);
  // The find handle itself serves as the search id for crt_findnext and crt_findclose.
  return static_cast<intptr_t>(h);
}

int crt_findnext(intptr_t search, crt_finddata_t* data) {
  if (!data) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATA w;
  if (!FindNextFile(static_cast<HANDLE>(search), &w)) return Kernel_CrtFail();
  convert(w, data);
  return 0;
}

int crt_findclose(intptr_t search) {
  return FindClose(static_cast<HANDLE>(search)) ? 0 : Kernel_CrtFail();
}
