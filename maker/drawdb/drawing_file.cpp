// Loading a drawing file whole and replacing it whole.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/image.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"

namespace {

// A failure that is no system's: the bytes do not make a drawing. The last
// error is cleared so that callers can tell the two kinds apart.
bool SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
  SetLastError(ERROR_SUCCESS);
  return false;
}

// A failure the system reported: what failed, and its words. The code stays
// the last error for callers that word their own message.
bool SystemError(std::string* error, const char* what, DWORD code) {
  if (error) *error = std::string(what) + ": " + Kernel_ErrorText(code);
  SetLastError(code);
  return false;
}
bool SystemError(std::string* error, const char* what) { return SystemError(error, what, GetLastError()); }

struct HandleCloser {
  HANDLE h;
  ~HandleCloser() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

bool WriteAll(HANDLE h, const uint8_t* p, size_t n) {
  while (n > 0) {
    DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    n -= written;
  }
  return true;
}

}  // namespace

bool DrawDb_Load(const std::string& path, DrawDbDrawing* out, std::string* error) {
  HandleCloser f{CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0)};
  if (f.h == INVALID_HANDLE_VALUE) return SystemError(error, "cannot open the file");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.h, &size)) return SystemError(error, "cannot read the file size");
  if (size.QuadPart < 0 || size.QuadPart > 0xFFFFF800ll) return SetError(error, "file size out of range");
  DrawDbBytes bytes(static_cast<size_t>(size.QuadPart));
  size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - got, 1u << 30));
    if (!ReadFile(f.h, bytes.data() + got, want, &n, nullptr)) return SystemError(error, "cannot read the file");
    if (n == 0) break;
    got += n;
  }
  if (got != bytes.size()) return SetError(error, "the file shrank while it was read");
  if (DrawDb_Parse(bytes.data(), bytes.size(), out, error)) return true;
  SetLastError(ERROR_SUCCESS);
  return false;
}

namespace {

// A temporary file beside `path` that is ours alone: created with CREATE_NEW,
// so a name another writer holds (the manager and vekdb, two suite roots
// sharing a folder) is skipped, never truncated or taken over.
HANDLE CreateOwnTemp(const std::string& path, std::string* temp) {
  static const std::string tag = [] {
    std::random_device rd;
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(rd() & 0xFFFFFF);
  }();
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 64; ++attempt) {
    *temp = path + "." + tag + "-" + std::to_string(counter++) + ".new~";
    HANDLE h = CreateFile(temp->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// The mode, owner and group of the file a save replaces (false when there
// is none or it cannot be opened: the new file keeps its default mode).
bool OldFileStat(const std::string& path, struct stat* st) {
  HandleCloser old{CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, 0)};
  if (old.h == INVALID_HANDLE_VALUE) return false;
  return ::fstat(Kernel_FileDescriptor(old.h), st) == 0 && S_ISREG(st->st_mode);
}

// The new version looks like the old one to its readers: same mode, and the
// same owner and group where we may give them (else at least the group).
void KeepOwnerAndMode(HANDLE temp, const struct stat& old) {
  int fd = Kernel_FileDescriptor(temp);
  if (fd < 0) return;
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither may be given: the file stays ours, as any new file would.
    }
  }
  // After the owner: a change of owner clears the set-id bits.
  ::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

bool DrawDb_Save(const std::string& path, const DrawDbDrawing& d, std::string* error,
                 const std::function<void()>& halfway) {
  const DrawDbBytes bytes = DrawDb_Serialize(d);
  DrawDbImage img;
  std::string why;
  if (!DrawDb_ValidateImage(bytes.data(), bytes.size(), &img, &why))
    return SetError(error, "the drawing does not make a valid file: " + why);
  struct stat old {};
  const bool replaces = OldFileStat(path, &old);
  std::string temp;
  {
    HandleCloser f{CreateOwnTemp(path, &temp)};
    if (f.h == INVALID_HANDLE_VALUE) return SystemError(error, "cannot create the temporary file");
    if (replaces) KeepOwnerAndMode(f.h, old);
    const size_t half = bytes.size() / 2;
    bool ok = WriteAll(f.h, bytes.data(), half);
    if (ok && halfway) halfway();
    ok = ok && WriteAll(f.h, bytes.data() + half, bytes.size() - half);
    if (!ok || !FlushFileBuffers(f.h)) {
      DWORD code = GetLastError();
      CloseHandle(f.h);
      f.h = INVALID_HANDLE_VALUE;
      DeleteFile(temp.c_str());
      return SystemError(error, "cannot write the temporary file", code);
    }
  }
  if (!MoveFileEx(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    DeleteFile(temp.c_str());
    return SystemError(error, "cannot rename the temporary file over the drawing", code);
  }
  return true;
}
