/*
 * Keeps a last-error code for each thread and translates errno into the suite's error codes.
 * Kernel_SetLastErrno does both steps for callers that just failed a system call, and returns the
 * code it stored.
 */
#include "platform/kernel/errors.h"

#include <cerrno>

namespace {
// Each thread starts at ERROR_SUCCESS; one thread's failures never show in another thread.
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }

DWORD Kernel_ErrnoToError(int err, bool is_folder) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return is_folder ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    // Permission, directory and busy-file errors all reach the user as access denied.
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return is_folder ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;  // the file-size limit (ulimit -f) or the file system's largest file
    case EIO: return ERROR_IO_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    // Any errno not listed here becomes ERROR_INVALID_FUNCTION.
    default: return ERROR_INVALID_FUNCTION;
  }
}

DWORD Kernel_SetLastErrno(int err, bool is_folder) {
  DWORD code = Kernel_ErrnoToError(err, is_folder);
  SetLastError(code);
  // Returning the code lets a caller set it and then use it in one step.
  return code;
}
