/*
 * Maps the Windows file calls onto Linux descriptors. CreateFile turns the CP932 name into a
 * native path, trying its exact spelling first and resolving it through the path mapping only when
 * that fails, then opens it and wraps the descriptor in a KernelFile kept in the handle table. The
 * read, write, seek, size, truncate, flush and time calls look that object up by handle and act on
 * its descriptor, setting the last error on failure. Pipe names in CreateFile, and pipe handles in
 * ReadFile, WriteFile and FlushFileBuffers, go to the pipe layer instead.
 */
#include "platform/kernel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/kernel/errors.h"
#include "platform/kernel/file_object.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/path_cache.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/pipes.h"

namespace {

// Read and write gives O_RDWR, write alone O_WRONLY, and anything else (read alone or an access of
// 0) O_RDONLY. O_CLOEXEC keeps the descriptor out of programs started later.
int openFlags(DWORD access) {
  const bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
  int flags = O_CLOEXEC;
  if (r && w) flags |= O_RDWR;
  else if (w) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  return flags;
}

// The read-only attribute asks for 0444 and anything else for 0666; the result goes through
// Kernel_NewFileMode with the native path before the file is made.
mode_t createMode(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666; }

// The descriptor belongs to the KernelFile from here on, so no caller may close it after this
// call, whether or not it succeeds.
HANDLE addFile(int fd, std::string native) {
  HANDLE h = Kernel_HandleAdd(std::make_shared<KernelFile>(fd, std::move(native)));
  if (h == 0) return INVALID_HANDLE_VALUE;  // the object closed fd
  return h;
}

// An fd of -1 means there is nothing to close; the error given is set as it is.
HANDLE fail(int fd, DWORD error) {
  if (fd >= 0) ::close(fd);
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Same as fail, but the error comes from translating a Linux errno value.
HANDLE failOpen(int fd, int err, bool is_folder = false) {
  if (fd >= 0) ::close(fd);
  Kernel_SetLastErrno(err, is_folder);
  return INVALID_HANDLE_VALUE;
}

// An opened existing file: folders cannot be opened as files, and a
// read-only file not for writing.
bool checkOpened(int fd, DWORD access, DWORD& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = Kernel_ErrnoToError(errno);
    return false;
  }
  // The checks run on the opened descriptor, not the name, so they apply to the very file that was
  // opened even if the name changed meanwhile.
  if (S_ISDIR(st.st_mode) || ((access & GENERIC_WRITE) && Kernel_ModeIsReadOnly(st.st_mode))) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  return true;
}

// Pipe handles go to the pipe layer (pipes.h).
std::shared_ptr<KernelObject> pipeOf(HANDLE h) {
  auto object = Kernel_HandleGet(h);
  return (object && object->kind() == KernelObjectKind::Pipe) ? object : nullptr;
}

std::shared_ptr<KernelFile> fileOf(HANDLE h) { return Kernel_HandleGetAs<KernelFile>(h, KernelObjectKind::File); }

}  // namespace

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD /*share*/, void* /*security*/, DWORD disposition,
                  DWORD attributes, HANDLE /*template_file*/) {
  // The share, security and template arguments are ignored. Only dispositions 1 to 5 are accepted,
  // and TRUNCATE_EXISTING needs GENERIC_WRITE.
  if (!name) return fail(-1, ERROR_INVALID_PARAMETER);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return fail(-1, ERROR_INVALID_PARAMETER);
  if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)) return fail(-1, ERROR_INVALID_PARAMETER);
  // Pipe names ("\\.\PIPE\x", "\\host\PIPE\x", "\PIPE\x") are taken here by
  // the pipe layer, before any path is mapped.
  if (Kernel_IsPipeName(name)) return Kernel_PipeOpen(name, INFINITE);

  const int flags = openFlags(access);
  KernelLexicalPath lex;
  if (!Kernel_PathLexical(name, lex)) return INVALID_HANDLE_VALUE;

  // OPEN_EXISTING never creates anything, so it skips the race loop below.
  if (disposition == OPEN_EXISTING) {
    // The common case costs one open of the exact spelling.
    int fd = ::open(lex.exact.c_str(), flags);
    std::string native;
    if (fd >= 0) {
      native = std::move(lex.exact);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      if (!Kernel_PathResolve(lex, PathMust::Exist, native, errno == ENOENT)) return INVALID_HANDLE_VALUE;
      fd = ::open(native.c_str(), flags);
    }
    // errno here comes from the last open that was tried.
    if (fd < 0) return failOpen(-1, errno);
    DWORD error;
    if (!checkOpened(fd, access, error)) return fail(fd, error);
    HANDLE h = addFile(fd, std::move(native));
    if (h != INVALID_HANDLE_VALUE) SetLastError(ERROR_SUCCESS);
    return h;
  }

  std::string native;
  KernelPathSeen seen;
  // The other dispositions first look at the exact spelling, then let the mapping resolve a path
  // that may not exist yet.
  if (::stat(lex.exact.c_str(), &seen.st) == 0) {
    native = lex.exact;
    seen.state = KernelPathSeen::Exists;
  } else if (!Kernel_PathResolve(lex, PathMust::MayCreate, native, errno == ENOENT, &seen)) {
    return INVALID_HANDLE_VALUE;
  }

  // Creating races with other processes: loop until the file was either
  // found or made by us. The first round goes by what the mapping saw.
  struct stat st {};
  // Each round either finishes or finds that another process removed or made the file in between,
  // and then tries again. After 100 rounds the call fails with ERROR_SHARING_VIOLATION.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The first round reuses what the mapping saw and avoids a second stat; later rounds need a
    // fresh look.
    bool exists = (attempt == 0 ? Kernel_StatSeen(native, seen, st) : ::stat(native.c_str(), &st)) == 0;
    if (!exists && errno != ENOENT) return failOpen(-1, errno);
    if (exists) {
      if (disposition == CREATE_NEW) return fail(-1, ERROR_FILE_EXISTS);
      if (S_ISDIR(st.st_mode)) return fail(-1, ERROR_ACCESS_DENIED);
      const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
      // This is checked before the open because O_TRUNC would already have emptied the file by the
      // time checkOpened could refuse it.
      if ((truncates || (access & GENERIC_WRITE)) && Kernel_ModeIsReadOnly(st.st_mode))
        return fail(-1, ERROR_ACCESS_DENIED);
      int fd = ::open(native.c_str(), flags | (truncates ? O_TRUNC : 0));
      if (fd < 0) {
        if (errno == ENOENT) continue;  // removed meanwhile
        return failOpen(-1, errno);
      }
      DWORD error;
      if (!checkOpened(fd, access, error)) return fail(fd, error);
      HANDLE h = addFile(fd, native);
      // Opening an existing file through a creating disposition reports it.
      if (h != INVALID_HANDLE_VALUE && disposition != TRUNCATE_EXISTING) SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
    if (disposition == TRUNCATE_EXISTING) return fail(-1, ERROR_FILE_NOT_FOUND);
    // O_EXCL makes the existence test and the creation a single step, so an EEXIST means the loop
    // lost a race rather than overwrote a file.
    int fd = ::open(native.c_str(), flags | O_CREAT | O_EXCL, Kernel_NewFileMode(native, createMode(attributes)));
    if (fd < 0) {
      if (errno == EEXIST) continue;  // made by someone else meanwhile
      return failOpen(-1, errno, true);
    }
    // The folder gained an entry, so what the path cache knows of it is out of date.
    Kernel_PathCacheForget(Kernel_NativeParent(native));
    HANDLE h = addFile(fd, native);
    if (h != INVALID_HANDLE_VALUE) SetLastError(ERROR_SUCCESS);
    return h;
  }
  return fail(-1, ERROR_SHARING_VIOLATION);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD to_read, DWORD* read, void* /*overlapped*/) {
  if (auto p = pipeOf(file)) return Kernel_PipeRead(*p, buffer, to_read, read);
  // The count is zeroed only after the pipe check, because the pipe layer fills it itself.
  if (read) *read = 0;
  auto f = fileOf(file);
  if (!f) return FALSE;
  // A null buffer is allowed when nothing is to be read.
  if (!buffer && to_read) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  // Reads until the count is reached or the end of the file. Interrupted reads are retried; on an
  // error the bytes read so far are still reported.
  while (done < to_read) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, to_read - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = done;
      Kernel_SetLastErrno(errno);
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD to_write, DWORD* written, void* /*overlapped*/) {
  if (auto p = pipeOf(file)) return Kernel_PipeWrite(*p, buffer, to_write, written);
  if (written) *written = 0;
  auto f = fileOf(file);
  if (!f) return FALSE;
  if (!buffer && to_write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  // Writes until every byte is out, retrying interrupted writes; on failure *written holds the
  // part already written.
  while (done < to_write) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, to_write - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      Kernel_SetLastErrno(errno);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

namespace {

bool seek(HANDLE file, int64_t distance, DWORD method, int64_t& result) {
  auto f = fileOf(file);
  if (!f) return false;
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return false;
  }
  // A target before the start is refused as on Windows, not clamped.
  if (distance < 0) {
    int64_t base = 0;
    if (whence == SEEK_CUR) {
      base = ::lseek(f->fd, 0, SEEK_CUR);
    } else if (whence == SEEK_END) {
      struct stat st {};
      base = ::fstat(f->fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) {
      Kernel_SetLastErrno(errno);
      return false;
    }
    if (base + distance < 0) {
      SetLastError(ERROR_NEGATIVE_SEEK);
      return false;
    }
  }
  off_t r = ::lseek(f->fd, static_cast<off_t>(distance), whence);
  if (r < 0) {
    Kernel_SetLastErrno(errno);
    return false;
  }
  result = r;
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method) {
  // With a high part the two halves form one 64-bit value: high -1 (0xFFFFFFFF) with low
  // 0xFFFFFFF6 gives -10. Without it the low part is sign-extended.
  int64_t dist = distance_high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                                      static_cast<uint32_t>(distance))
                               : static_cast<int64_t>(distance);
  int64_t result;
  if (!seek(file, dist, method, result)) return INVALID_SET_FILE_POINTER;
  if (distance_high) {
    *distance_high = static_cast<LONG>(static_cast<uint64_t>(result) >> 32);
  } else if (result > 0xFFFFFFFELL) {
    // The position does not fit the one value asked for.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // ERROR_SUCCESS lets a caller tell a real low part of 0xFFFFFFFF from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(result) & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_position, DWORD method) {
  int64_t result;
  if (!seek(file, distance.QuadPart, method, result)) return FALSE;
  if (new_position) new_position->QuadPart = result;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* size_high) {
  auto f = fileOf(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) {
    Kernel_SetLastErrno(errno);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  // Without size_high, only the low 32 bits of the size are returned.
  if (size_high) *size_high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  auto f = fileOf(file);
  if (!f) return FALSE;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  size->QuadPart = st.st_size;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = fileOf(file);
  if (!f) return FALSE;
  // Cuts or extends the file to the current position.
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  if (auto p = pipeOf(file)) return Kernel_PipeFlush(*p);
  auto f = fileOf(file);
  if (!f) return FALSE;
  // A descriptor that cannot be synced (EINVAL) or is on a read-only file system (EROFS) counts as
  // flushed.
  if (::fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto f = fileOf(file);
  if (!f) return FALSE;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  // Linux keeps no creation time in stat: the older of change and write
  // time stands in for it.
  const struct timespec& created =
      (st.st_ctim.tv_sec < st.st_mtim.tv_sec ||
       (st.st_ctim.tv_sec == st.st_mtim.tv_sec && st.st_ctim.tv_nsec < st.st_mtim.tv_nsec))
          ? st.st_ctim
          : st.st_mtim;
  if (creation) *creation = Kernel_UnixToFileTime(created);
  if (access) *access = Kernel_UnixToFileTime(st.st_atim);
  if (write) *write = Kernel_UnixToFileTime(st.st_mtim);
  return TRUE;
}

int Kernel_FileDescriptor(HANDLE file) {
  auto object = Kernel_HandleGet(file);
  if (!object || object->kind() != KernelObjectKind::File) return -1;
  // The descriptor stays owned by the KernelFile, so the caller must not close it.
  return static_cast<KernelFile*>(object.get())->fd;
}
