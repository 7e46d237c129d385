#include <sys/stat.h>

#include <cerrno>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"

DWORD GetFileAttributes(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string native;
  KernelPathSeen seen;
  if (!Kernel_MapPathSeen(name, PathMust::Exist, native, seen)) return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (Kernel_StatSeen(native, seen, st) != 0) {
    Kernel_SetLastErrno(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (Kernel_ModeIsReadOnly(st.st_mode)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

BOOL SetFileAttributes(LPCSTR name, DWORD attributes) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = Kernel_MapPath(name, PathMust::Exist);
  if (!native) return FALSE;
  struct stat st {};
  if (::stat(native->c_str(), &st) != 0) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  // Only READONLY is kept (as the write bits); HIDDEN, SYSTEM and ARCHIVE
  // have no place on Linux. A folder's write bits stay: on Windows the
  // attribute does not stop anyone from adding files to it.
  if (S_ISDIR(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(0222);
  else mode |= S_IWUSR;
  if (mode != (st.st_mode & 07777) && ::chmod(native->c_str(), mode) != 0) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  return TRUE;
}
