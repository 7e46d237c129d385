// The C run-time's path calls over the kernel's Windows file calls.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/crt.h"
#include "platform/kernel/crt_internal.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"

int crt_remove(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return DeleteFile(path) ? 0 : Kernel_CrtFail();
}

int crt_rename(const char* from, const char* to) {
  if (!from || !to) {
    errno = EINVAL;
    return -1;
  }
  if (MoveFile(from, to)) return 0;
  // The Windows run-time reports an existing target as EACCES.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    errno = EACCES;
    return -1;
  }
  return Kernel_CrtFail();
}

int crt_stat(const char* path, crt_stat_t* out) {
  if (!path || !out) {
    errno = EINVAL;
    return -1;
  }
  std::string native;
  KernelPathSeen seen;
  // The path is mapped once, and the result of that mapping is passed on to Kernel_StatSeen.
  if (!Kernel_MapPathSeen(path, PathMust::Exist, native, seen)) return Kernel_CrtFail();
  struct stat st {};
  if (Kernel_StatSeen(native, seen, st) != 0) {
    Kernel_SetLastErrno(errno);
    return -1;
  }
  // Only the directory bit and the permission bits are kept; anything that is not a directory is
  // reported as S_IFREG.
  out->mode = static_cast<uint32_t>((S_ISDIR(st.st_mode) ? S_IFDIR : S_IFREG) | (st.st_mode & 0777));
  // Directories report size 0; times are whole seconds, with nanoseconds dropped.
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  out->mtime = st.st_mtim.tv_sec;
  out->atime = st.st_atim.tv_sec;
  out->ctime = st.st_ctim.tv_sec;
  return 0;
}

int crt_access(const char* path, int mode) {
  // mode must be 0, 2, 4 or 6; for example, 1 (execute) gives EINVAL.
  if (!path || (mode & ~6) != 0) {
    errno = EINVAL;
    return -1;
  }
  std::string native;
  KernelPathSeen seen;
  if (!Kernel_MapPathSeen(path, PathMust::Exist, native, seen)) return Kernel_CrtFail();
  struct stat st {};
  if (Kernel_StatSeen(native, seen, st) != 0) {
    Kernel_SetLastErrno(errno);
    return -1;
  }
  // Only the write bit can fail once the path exists, and never for a directory.
  if ((mode & 2) && !S_ISDIR(st.st_mode) && Kernel_ModeIsReadOnly(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int crt_mkdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return CreateDirectory(path, nullptr) ? 0 : Kernel_CrtFail();
}

int crt_rmdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return RemoveDirectory(path) ? 0 : Kernel_CrtFail();
}

int crt_chdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return SetCurrentDirectory(path) ? 0 : Kernel_CrtFail();
}

namespace {

// Hands out a result as _getcwd/_fullpath do: into the caller's buffer, or
// a malloc'ed one when the buffer is null.
char* giveOut(const std::string& text, char* buffer, size_t size) {
  // With no buffer, allocates the larger of the text plus terminator and size; the caller frees
  // the result with free.
  if (!buffer) {
    size_t need = text.size() + 1;
    if (size > need) need = size;
    buffer = static_cast<char*>(std::malloc(need));
    if (!buffer) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (size <= text.size()) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

}  // namespace

char* crt_getcwd(char* buffer, int size) {
  // A null buffer with size 0 or below is allowed and allocates exactly what is needed.
  if (buffer && size <= 0) {
    errno = EINVAL;
    return nullptr;
  }
  char tmp[MAX_PATH * 2];
  DWORD n = GetCurrentDirectory(sizeof tmp, tmp);
  // A count at or past the buffer's size is treated as failure, like a zero count.
  if (n == 0 || n >= sizeof tmp) {
    Kernel_CrtFail();
    return nullptr;
  }
  return giveOut(std::string(tmp, n), buffer, static_cast<size_t>(size > 0 ? size : 0));
}

char* crt_fullpath(char* buffer, const char* path, size_t size) {
  // A null or empty path yields the current directory, with size narrowed to int.
  if (!path || !*path) return crt_getcwd(buffer, static_cast<int>(size));
  char tmp[MAX_PATH];
  DWORD n = GetFullPathName(path, sizeof tmp, tmp, nullptr);
  if (n == 0 || n >= sizeof tmp) {
    // A result too long for tmp is reported as ERROR_FILENAME_EXCED_RANGE before Kernel_CrtFail
    // reads the error.
    if (n >= sizeof tmp) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    Kernel_CrtFail();
    return nullptr;
  }
  return giveOut(std::string(tmp, n), buffer, size);
}
