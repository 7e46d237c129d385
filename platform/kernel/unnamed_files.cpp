// Files made without a name and named once written (O_TMPFILE, linkat).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/file_object.h"
#include "platform/kernel/files.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/path_cache.h"
#include "platform/kernel/path_internal.h"

HANDLE Kernel_CreateUnnamedFile(LPCSTR folder) {
  std::string native;
  KernelPathSeen seen;
  if (!folder) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!Kernel_MapPathSeen(folder, PathMust::Exist, native, seen)) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);  // the folder is the path
    return INVALID_HANDLE_VALUE;
  }
  // The mode a file created by name in that folder gets.
  const int fd = ::open(native.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, Kernel_NewFileMode(native + "/x", 0666));
  if (fd < 0) {
    // File systems and kernels without unnamed files answer in several ways;
    // the caller writes under a temporary name then.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) SetLastError(ERROR_NOT_SUPPORTED);
    else Kernel_SetLastErrno(errno, true);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = Kernel_HandleAdd(std::make_shared<KernelFile>(fd, native + "/"));
  return h == 0 ? INVALID_HANDLE_VALUE : h;
}

BOOL Kernel_NameUnnamedFile(HANDLE file, LPCSTR name) {
  auto object = Kernel_HandleGetAs<KernelFile>(file, KernelObjectKind::File);
  if (!object || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string native;
  KernelPathSeen seen;
  if (!Kernel_MapPathSeen(name, PathMust::MayCreate, native, seen)) return FALSE;
  // The mapping found the name, or one equal to it without case: it stays.
  struct stat st {};
  if (Kernel_StatSeen(native, seen, st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // Through the process's own view of the descriptor: linking the descriptor
  // itself (AT_EMPTY_PATH) needs a privilege the suite does not run with.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", object->fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int error = errno;
    if (error == EEXIST) SetLastError(ERROR_ALREADY_EXISTS);
    else Kernel_SetLastErrno(error, false);
    return FALSE;
  }
  Kernel_PathCacheForget(Kernel_NativeParent(native));
  return TRUE;
}
