// Shared by the crt_ calls: the C run-time's errno for a kernel error.
#pragma once

#include <cerrno>

#include "platform/kernel/errors.h"

inline int Kernel_ErrorToErrno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_NO_MORE_FILES: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_INVALID_HANDLE: return EBADF;
    case 17: return EXDEV;
    default: return EINVAL;
  }
}

// errno from the thread's last error; returns -1 for the caller to pass on.
inline int Kernel_CrtFail() {
  errno = Kernel_ErrorToErrno(GetLastError());
  return -1;
}
