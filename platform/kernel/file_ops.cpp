// Deleting, copying, moving and folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/path_cache.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"

namespace {


constexpr DWORD kErrorDirectory = 267;  // the name is not a folder

bool failErrno(int err, bool is_folder = false) {
  Kernel_SetLastErrno(err, is_folder);
  return false;
}

bool fail(DWORD error) {
  SetLastError(error);
  return false;
}

// A name beside target no other writer uses, made exclusively.
int makeTempBeside(const std::string& target, std::string& temp_path) {
  static thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  std::string folder = Kernel_NativeParent(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "/.vek-copy-%016llx.tmp", static_cast<unsigned long long>(rng()));
    temp_path = (folder == "/" ? std::string() : folder) + name;
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool copyData(int in, int out) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

// Copies a native file to a temporary name beside target, with the
// source's mode (narrowed as a new file of target's folder is) and times. The temporary name on success; errno on failure
// with nothing left behind.
bool copyToTemp(const std::string& source, const std::string& target, std::string& temp) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(in);
    errno = EACCES;
    return false;
  }
  int out = makeTempBeside(target, temp);
  if (out < 0) {
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  bool ok = copyData(in, out);
  int e = errno;
  if (ok) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ok = ::fchmod(out, st.st_mode & Kernel_NewFileMode(target, 07777)) == 0;
    e = errno;
  }
  if (::close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlink(temp.c_str());
    errno = e;
    return false;
  }
  return true;
}

// Renames without ever replacing target: EEXIST when it exists.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  // File systems without RENAME_NOREPLACE: a hard link fails on an
  // existing name, then the old name goes.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) {
    if (::lstat(to.c_str(), &st) == 0) {
      errno = EEXIST;
      return -1;
    }
    return ::rename(from.c_str(), to.c_str());
  }
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

bool mapExisting(LPCSTR name, std::string& native, KernelPathSeen* seen = nullptr) {
  if (!name) return fail(ERROR_INVALID_PARAMETER);
  KernelPathSeen ignored;
  return Kernel_MapPathSeen(name, PathMust::Exist, native, seen ? *seen : ignored);
}

// An existing name to be removed or moved: those look at the name itself (a
// link, not what it points to), so the exact spelling is looked at so at
// once. That one look maps the path as well; only another spelling goes
// through the lookup. st gets the lstat(2) of the name.
bool mapExistingName(LPCSTR name, std::string& native, struct stat& st) {
  if (!name) return fail(ERROR_INVALID_PARAMETER);
  KernelLexicalPath lex;
  if (!Kernel_PathLexical(name, lex)) return false;
  if (::lstat(lex.exact.c_str(), &st) == 0) {
    native = std::move(lex.exact);
    return true;
  }
  if (errno != ENOENT && errno != ENOTDIR) return failErrno(errno);
  if (!Kernel_PathResolve(lex, PathMust::Exist, native, errno == ENOENT)) return false;
  if (::lstat(native.c_str(), &st) != 0) return failErrno(errno);
  return true;
}

// seen tells what the mapping learnt of the target: a move or copy asks at
// once whether it is there.
bool mapTarget(LPCSTR name, std::string& native, KernelPathSeen* seen = nullptr) {
  if (!name) return fail(ERROR_INVALID_PARAMETER);
  KernelPathSeen ignored;
  return Kernel_MapPathSeen(name, PathMust::MayCreate, native, seen ? *seen : ignored);
}

}  // namespace

BOOL DeleteFile(LPCSTR name) {
  std::string native;
  struct stat st {};
  if (!mapExistingName(name, native, st)) return FALSE;
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (!S_ISLNK(st.st_mode) && Kernel_ModeIsReadOnly(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (::unlink(native.c_str()) != 0) return failErrno(errno);
  Kernel_PathCacheForget(Kernel_NativeParent(native));
  return TRUE;
}

BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL fail_if_exists) {
  std::string source, dest;
  KernelPathSeen source_seen, dest_seen;
  if (!mapExisting(existing, source, &source_seen)) return FALSE;
  if (!mapTarget(target, dest, &dest_seen)) return FALSE;
  struct stat sst {}, dst {};
  if (Kernel_StatSeen(source, source_seen, sst) != 0) return failErrno(errno);
  if (S_ISDIR(sst.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (Kernel_StatSeen(dest, dest_seen, dst) == 0) {
    if (fail_if_exists) return fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode) || Kernel_ModeIsReadOnly(dst.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) return fail(ERROR_SHARING_VIOLATION);
  }
  std::string temp;
  if (!copyToTemp(source, dest, temp)) return failErrno(errno, errno == ENOENT);
  int r = fail_if_exists ? renameNoReplace(temp, dest) : ::rename(temp.c_str(), dest.c_str());
  if (r != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return failErrno(e);
  }
  return TRUE;
}

BOOL CreateHardLink(LPCSTR new_name, LPCSTR existing, void*) {
  std::string source, dest;
  struct stat sst {};
  if (!mapExistingName(existing, source, sst)) return FALSE;
  if (S_ISDIR(sst.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (!mapTarget(new_name, dest)) return FALSE;
  if (::link(source.c_str(), dest.c_str()) != 0) return failErrno(errno, errno == EEXIST);
  Kernel_PathCacheForget(Kernel_NativeParent(dest));
  return TRUE;
}

BOOL MoveFileEx(LPCSTR existing, LPCSTR target, DWORD flags) {
  std::string source, dest;
  KernelPathSeen dest_seen;
  struct stat sst {}, dst {};
  if (!mapExistingName(existing, source, sst)) return FALSE;
  if (!mapTarget(target, dest, &dest_seen)) return FALSE;
  // However the move ends, listings of both folders held by the name lookup go.
  struct ForgetFolders {
    const std::string &from, &to;
    ~ForgetFolders() {
      Kernel_PathCacheForget(Kernel_NativeParent(from));
      Kernel_PathCacheForget(Kernel_NativeParent(to));
    }
  } forget{source, dest};
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  if (Kernel_StatSeen(dest, dest_seen, dst) == 0) {
    if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) {
      // The target names the source without case: a change of case only.
      KernelLexicalPath lex;
      if (!Kernel_PathLexical(target, lex) || lex.parts.empty()) return fail(ERROR_ACCESS_DENIED);
      std::string renamed = Kernel_NativeParent(dest) + "/" + lex.partUtf8(lex.parts.size() - 1);
      if (renamed == source) return TRUE;
      if (::rename(source.c_str(), renamed.c_str()) != 0) return failErrno(errno);
      return TRUE;
    }
    if (!replace) return fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dst.st_mode) || Kernel_ModeIsReadOnly(dst.st_mode)) return fail(ERROR_ACCESS_DENIED);
  }
  int r = replace ? ::rename(source.c_str(), dest.c_str()) : renameNoReplace(source, dest);
  if (r == 0) {
    if (flags & MOVEFILE_WRITE_THROUGH) {
      int dfd = ::open(Kernel_NativeParent(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd < 0) return failErrno(errno);
      const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == EROFS;
      const int e = errno;
      ::close(dfd);
      if (!synced) return failErrno(e);
    }
    return TRUE;
  }
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV) return failErrno(errno, true);
  // Another file system: files are copied and the source deleted.
  if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(sst.st_mode)) return fail(ERROR_NOT_SAME_DEVICE);
  std::string temp;
  if (!copyToTemp(source, dest, temp)) return failErrno(errno);
  r = replace ? ::rename(temp.c_str(), dest.c_str()) : renameNoReplace(temp, dest);
  if (r != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    if (e == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    return failErrno(e);
  }
  if (::unlink(source.c_str()) != 0) return failErrno(errno);
  return TRUE;
}

BOOL MoveFile(LPCSTR existing, LPCSTR target) { return MoveFileEx(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL CreateDirectory(LPCSTR name, void* /*security*/) {
  std::string native;
  if (!mapTarget(name, native)) return FALSE;
  if (::mkdir(native.c_str(), Kernel_NewFileMode(native, 0777)) != 0) return failErrno(errno, true);
  Kernel_PathCacheForget(Kernel_NativeParent(native));
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR name) {
  std::string native;
  if (!mapExisting(name, native)) return FALSE;
  struct stat st {};
  if (::lstat(native.c_str(), &st) != 0) return failErrno(errno, true);
  if (!S_ISDIR(st.st_mode)) return fail(kErrorDirectory);
  if (Kernel_IsDriveFolder(native)) return fail(ERROR_ACCESS_DENIED);
  if (::rmdir(native.c_str()) != 0) {
    if (errno == EEXIST) errno = ENOTEMPTY;
    return failErrno(errno, true);
  }
  Kernel_PathCacheForget(native);
  Kernel_PathCacheForget(Kernel_NativeParent(native));
  return TRUE;
}
