// File mappings. A named mapping without a file is "obj/map.<name>", mapped
// shared; one backed by a file records the file's path in
// "obj/map.<name>.path" so that OpenFileMappingA finds it. A view holds the
// mapping object, and with it the name's reference, until it is unmapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/file_object.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_namespace.h"
#include "platform/kernel/named_objects.h"

namespace {

// Every view offset must be a multiple of this, so MapViewOfFile accepts an offset of 0x20000 and
// rejects 0x1000 with ERROR_INVALID_PARAMETER.
constexpr uint64_t kViewAlignment = 65536;  // offsets as the suite's system allowed them
#ifdef MADV_POPULATE_READ
// Kernel_PrefetchView asks for this advice first and falls back to MADV_WILLNEED when madvise
// refuses it.
constexpr int kMadvPopulateRead = MADV_POPULATE_READ;
#else
constexpr int kMadvPopulateRead = 22;  // Linux 5.14
#endif

// Holds the descriptor that views are mmapped from and, for a named mapping, the name's reference
// in ref_ (-1 when unnamed). The destructor closes both, and a View holds a shared_ptr to the
// object, so they stay open until the last handle and the last view are gone.
class MappingObject : public KernelObject {
 public:
  MappingObject(int ref, int fd, uint64_t size, bool writable)
      : ref_(ref), fd(fd), size(size), writable(writable) {}
  ~MappingObject() override {
    if (fd >= 0) ::close(fd);
    if (ref_ >= 0) ::close(ref_);
  }
  KernelObjectKind kind() const override { return KernelObjectKind::Mapping; }

 private:
  int ref_;

 public:
  // size is the most a view may cover, fixed at creation; writable decides whether FILE_MAP_WRITE
  // views are allowed.
  const int fd;
  const uint64_t size;
  const bool writable;
};

// One live view: its length, which munmap needs, and a reference that keeps the mapping's
// descriptors open until UnmapViewOfFile.
struct View {
  size_t bytes;
  std::shared_ptr<MappingObject> mapping;
};

// Allocated once and never destroyed, so views can still be unmapped from code that runs during
// static destruction.
std::mutex& viewsLock() {
  static auto* m = new std::mutex;
  return *m;
}
// Keyed by the address mmap returned; only that exact address unmaps the view.
std::map<const void*, View>& views() {
  static auto* v = new std::map<const void*, View>;
  return *v;
}

// Only the low byte of the protection is compared, so modifier bits above it don't change the
// answer; any other value gives a read-only mapping.
bool protectWrites(DWORD protect) { return (protect & 0xFF) == PAGE_READWRITE || (protect & 0xFF) == 0x40; }

// 0 when fstat fails, which callers treat as an empty file.
uint64_t fdSize(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// The path a named mapping's file was recorded under, or empty.
std::string readPathRecord(const std::string& base) {
  // O_NOFOLLOW makes the open fail when the record is a symbolic link; a missing record gives the
  // empty string.
  int fd = ::open((base + ".path").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::string path;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) path.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return path;
}

// Truncates before writing so that a shorter path leaves no tail of an older one; a short write
// counts as a failure.
bool writePathRecord(const std::string& base, const std::string& path) {
  int fd = Kernel_NamedOpenFile(base + ".path");
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, 0) == 0 && ::write(fd, path.data(), path.size()) == static_cast<ssize_t>(path.size());
  // Saved before close, which may overwrite errno.
  int err = errno;
  ::close(fd);
  if (!ok) Kernel_SetLastErrno(err);
  return ok;
}

// Opens the data of an existing named mapping: its recorded file, else its
// own file in obj/.
int openExisting(const std::string& base, bool writable) {
  // With no record, the data lives in the obj/ file itself; a recorded file is opened read-write
  // only when writable views are wanted.
  std::string path = readPathRecord(base);
  if (path.empty()) return Kernel_NamedOpenFile(base);
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) Kernel_SetLastErrno(errno);
  return fd;
}

// The new object closes ref and fd when it is destroyed. ERROR_ALREADY_EXISTS is set when the name
// already existed; otherwise the error is cleared, because callers read GetLastError even on
// success.
HANDLE addMapping(int ref, int fd, uint64_t size, bool writable, bool existed) {
  HANDLE handle = Kernel_HandleAdd(std::make_shared<MappingObject>(ref, fd, size, writable));
  if (!handle) return 0;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD size_high, DWORD size_low, LPCSTR name) {
  // For example, size_high 1 and size_low 0x10 give 0x100000010 bytes.
  uint64_t size = (static_cast<uint64_t>(size_high) << 32) | size_low;
  const bool writable = protectWrites(protect);
  const bool has_file = file != 0 && file != INVALID_HANDLE_VALUE;
  int fd = -1;
  std::string file_path;
  if (has_file) {
    auto object = Kernel_HandleGetAs<KernelFile>(file, KernelObjectKind::File);
    if (!object) return 0;
    // Duplicated so that the mapping keeps the file open after the caller closes its file handle.
    fd = ::fcntl(object->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      Kernel_SetLastErrno(errno);
      return 0;
    }
    file_path = object->native_path;
    uint64_t have = fdSize(fd);
    // A size of 0 means the file's current length; an empty file then fails with
    // ERROR_FILE_INVALID.
    if (size == 0) size = have;
    if (size == 0) {
      ::close(fd);
      SetLastError(ERROR_FILE_INVALID);
      return 0;
    }
    // A larger size grows the file only for a writable mapping. A read-only mapping that reaches
    // past the end fails with ERROR_NOT_ENOUGH_MEMORY, and a failed grow fails with
    // ERROR_DISK_FULL.
    if (size > have && (!writable || ::ftruncate(fd, static_cast<off_t>(size)) != 0)) {
      ::close(fd);
      SetLastError(writable ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  } else if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  // Without a name, a file mapping keeps the duplicated descriptor, and one without a file gets a
  // memfd of the requested size that only this handle reaches.
  if (!name || !*name) {
    if (!has_file) {
      fd = ::memfd_create("vek-mapping", MFD_CLOEXEC);
      if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        Kernel_SetLastErrno(errno);
        if (fd >= 0) ::close(fd);
        return 0;
      }
    }
    return addMapping(-1, fd, size, writable, false);
  }

  std::string base;
  // No object owns the duplicated descriptor yet, so it is closed here on failure.
  if (!Kernel_NamedBase("map", name, &base)) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  bool created = false;
  // The callback learns through is_new whether this call made the name; it fills fd and size and
  // returns false on error, and the cleanup below closes whatever fd it left.
  int ref = Kernel_NamedAttach(
      base, true,
      [&](bool is_new) {
        if (!is_new) {
          // Another process made it: ours is that mapping, with its size.
          if (fd >= 0) ::close(fd);
          fd = openExisting(base, writable);
          if (fd < 0) return false;
          // The existing mapping's size replaces the size passed in.
          size = fdSize(fd);
          return true;
        }
        // A new file-backed mapping keeps its descriptor and records the path for later opens; a
        // new file-less one first removes any stale record, so openExisting uses the obj/ file.
        if (has_file) return writePathRecord(base, file_path);
        ::unlink((base + ".path").c_str());
        // Zero-filled before the guard lets anyone else reach it.
        fd = Kernel_NamedOpenFile(base);
        if (fd < 0) return false;
        // Truncating to 0 first discards data left by an earlier mapping of the same name.
        if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
          Kernel_SetLastErrno(errno);
          return false;
        }
        return true;
      },
      &created);
  if (ref < 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  return addMapping(ref, fd, size, writable, !created);
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base;
  if (!Kernel_NamedBase("map", name, &base)) return 0;
  // Only FILE_MAP_WRITE makes the handle writable; the size is the data file's current length.
  const bool writable = (access & FILE_MAP_WRITE) != 0;
  int fd = -1;
  uint64_t size = 0;
  int ref = Kernel_NamedAttach(
      base, false,
      [&](bool) {
        fd = openExisting(base, writable);
        if (fd < 0) return false;
        size = fdSize(fd);
        return true;
      },
      nullptr);
  if (ref < 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  return addMapping(ref, fd, size, writable, false);
}

void* MapViewOfFile(HANDLE handle, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes) {
  auto mapping = Kernel_HandleGetAs<MappingObject>(handle, KernelObjectKind::Mapping);
  if (!mapping) return nullptr;
  const uint64_t offset = (static_cast<uint64_t>(offset_high) << 32) | offset_low;
  // FILE_MAP_COPY, compared exactly rather than as a bit, maps writable pages MAP_PRIVATE, so
  // writes never reach the data; it is allowed even on a read-only mapping.
  const bool copy = access == FILE_MAP_COPY;
  const bool write = !copy && (access & FILE_MAP_WRITE) != 0;
  if (write && !mapping->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (offset % kViewAlignment != 0 || offset >= mapping->size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Example: size 0x30000, offset 0x10000 and bytes 0 map 0x20000 bytes; asking for 0x30000 bytes
  // fails with ERROR_ACCESS_DENIED.
  if (bytes == 0) bytes = static_cast<size_t>(mapping->size - offset);
  if (bytes > mapping->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
  void* view = ::mmap(nullptr, bytes, prot, copy ? MAP_PRIVATE : MAP_SHARED, mapping->fd, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    Kernel_SetLastErrno(errno);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(viewsLock());
  // The entry takes over the mapping reference, so the view outlives CloseHandle on the mapping.
  views()[view] = View{bytes, std::move(mapping)};
  return view;
}

BOOL Kernel_PrefetchView(const void* address, size_t bytes) {
  if (!address || bytes == 0) return FALSE;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounds down to a page: with 4096-byte pages, address 0x1234 and 100 bytes give begin 0x1000,
  // end 0x1298 and a length of 0x298.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(address) + bytes;
  void* start = reinterpret_cast<void*>(begin);
  // Kernels before 5.14 lack MADV_POPULATE_READ; read-ahead is what they offer.
  if (::madvise(start, end - begin, kMadvPopulateRead) != 0) ::madvise(start, end - begin, MADV_WILLNEED);
  return TRUE;
}

// The entry leaves the table under the lock and munmap runs outside it; found drops its mapping
// reference on return, which may close the descriptors.
BOOL UnmapViewOfFile(const void* view) {
  View found;
  {
    std::lock_guard<std::mutex> guard(viewsLock());
    auto it = views().find(view);
    if (it == views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    found = std::move(it->second);
    views().erase(it);
  }
  ::munmap(const_cast<void*>(view), found.bytes);
  return TRUE;
}
