// Flushing a folder: what DeleteFile leaves to the caller when a removal has
// to be on the disk before the next step (the reservation list deletes a
// job's save file before its data files).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"

BOOL Kernel_SyncFolder(LPCSTR folder) {
  if (!folder) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = Kernel_MapPath(folder, PathMust::Exist);
  if (!native) return FALSE;
  const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Kernel_SetLastErrno(errno, true);
    return FALSE;
  }
  // Some file systems cannot flush a folder; their entries are as durable as
  // they get.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const int error = errno;
  ::close(fd);
  if (!synced) {
    Kernel_SetLastErrno(error, true);
    return FALSE;
  }
  return TRUE;
}
