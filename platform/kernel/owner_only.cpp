/*
 * Keeps files and folders in the suite root for their owner alone. Kernel_NewFileMode takes group
 * and other bits out of a new file's mode when its parent folder has none of them. keepToOwner
 * strips those bits from a path that already exists.
 */
#include "platform/kernel/owner_only.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"

namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
constexpr DWORD kErrorNotAFolder = 267;  // the name is not a folder

bool InsideRoot(const std::string& native) {
  std::string root = Kernel_RootDir();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty()) return false;
  if (root == "/") return native.size() > 1 && native[0] == '/';
  // With root "/srv/suite/" trimmed to "/srv/suite", "/srv/suite/tmp" is inside, while
  // "/srv/suitex/a" and the root itself are not.
  return native.size() > root.size() + 1 && native.compare(0, root.size(), root) == 0 && native[root.size()] == '/';
}

}  // namespace

mode_t Kernel_NewFileMode(const std::string& native, mode_t usual) {
  if (!InsideRoot(native)) return usual;
  struct stat folder {};
  // When the parent cannot be stat'd or grants group or others any bit, the caller's mode stays as
  // it is.
  if (::stat(Kernel_NativeParent(native).c_str(), &folder) != 0 || (folder.st_mode & kOthers) != 0) return usual;
  return usual & ~kOthers;
}

namespace {

BOOL keepToOwner(LPCSTR path, bool folder_only) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = Kernel_MapPath(path, PathMust::Exist);
  if (!native) return FALSE;
  struct stat st {};
  if (::stat(native->c_str(), &st) != 0) {
    Kernel_SetLastErrno(errno, folder_only);
    return FALSE;
  }
  if (folder_only && !S_ISDIR(st.st_mode)) {
    SetLastError(kErrorNotAFolder);
    return FALSE;
  }
  // A path that already has no group or other bits is left untouched.
  if ((st.st_mode & kOthers) == 0) return TRUE;
  // Masking with 07777 drops the file type bits and keeps the setuid, setgid and sticky bits.
  if (::chmod(native->c_str(), st.st_mode & 07777 & ~kOthers) != 0) {
    Kernel_SetLastErrno(errno, folder_only);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL Kernel_KeepFolderToOwner(LPCSTR folder) { return keepToOwner(folder, true); }

BOOL Kernel_KeepToOwner(LPCSTR path) { return keepToOwner(path, false); }
