/*
 * Reads a whole file into memory through the kernel's Win32-style file calls. It checks the file's
 * size against kSfcMaxFileBytes before allocating, and reports each failure as the path followed
 * by the kernel's text for the error.
 */
#include <string>

#include "maker/stepfile/sfc_drawing.h"
#include "maker/stepfile/sfc_syntax.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

namespace {

// Closes the handle on every return that follows a successful open.
struct FileCloser {
  HANDLE h;
  ~FileCloser() { CloseHandle(h); }
};

}  // namespace

bool Sfc_LoadFile(const char* path, std::string* bytes, std::string* error) {
  if (path == nullptr || *path == 0) {
    *error = "no file named";
    return false;
  }
  const HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (h == INVALID_HANDLE_VALUE) {
    *error = std::string(path) + ": cannot be opened: " + Kernel_ErrorText(GetLastError());
    return false;
  }
  FileCloser closer{h};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) {
    *error = std::string(path) + ": its size cannot be read: " + Kernel_ErrorText(GetLastError());
    return false;
  }
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > kSfcMaxFileBytes) {
    *error = std::string(path) + ": larger than a drawing can be";
    return false;
  }
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes->size()) {
    DWORD got = 0;
    if (!ReadFile(h, bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &got, nullptr)) {
      *error = std::string(path) + ": cannot be read: " + Kernel_ErrorText(GetLastError());
      return false;
    }
    // A read that returns zero bytes ends the loop, and the resize below trims the buffer to what
    // was actually read.
    if (got == 0) break;  // shortened while we read: take what is there
    done += got;
  }
  bytes->resize(done);
  return true;
}
