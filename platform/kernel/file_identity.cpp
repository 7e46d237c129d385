// File identity for programs that replace files by rename.
#include <sys/stat.h>

#include <cerrno>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

// Fills the pair from stat(2) of the mapped path, which follows a symbolic link; a file replaced
// by rename shows another inode under the same name.
BOOL Kernel_FileIdentity(LPCSTR name, uint64_t* device, uint64_t* inode) {
  if (!name || !device || !inode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = Kernel_MapPath(name, PathMust::Exist);
  if (!native) return FALSE;
  struct stat st {};
  if (::stat(native->c_str(), &st) != 0) return Kernel_SetLastErrno(errno), FALSE;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  // Success clears the last error.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
