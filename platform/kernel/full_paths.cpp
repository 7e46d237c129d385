// Full paths, the current folder, the module name and short names.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

// Offset just past the last separator of a Windows text (double-byte aware).
size_t lastNameOffset(const std::string& text) {
  // The result is the byte index just after the last single-byte separator, or 0 when there is
  // none; for example "C:\dir\a.txt" gives 7, where "a.txt" starts.
  size_t after = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = Kernel_CharLen(text.c_str() + i);
    // A character length of 0 ends the walk, so the separator found before that point is kept.
    if (len == 0) break;
    // Only one-byte characters are tested, so a trail byte equal to '\' inside a double-byte
    // character is never taken for a separator.
    if (len == 1 && (text[i] == '\\' || text[i] == '/')) after = i + 1;
    i += len;
  }
  return after;
}

}  // namespace

DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part) {
  if (file_part) *file_part = nullptr;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  KernelLexicalPath lex;
  if (!Kernel_PathLexical(name, lex)) return 0;
  auto full = Kernel_NativeToWindows(lex.exact);
  if (!full) return 0;
  // A trailing separator of the input is put back, in the style of the result's first character (a
  // path starting with '/' gets '/'), but not when the lexical parts are empty.
  if (lex.trailing_separator && !lex.parts.empty()) full->push_back((*full)[0] == '/' ? '/' : '\\');
  if (full->size() > static_cast<size_t>(MAX_PATH - 1)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  DWORD r = Kernel_CopyOut(*full, buffer, size);
  // file_part is set only when the returned count is below size; it points into the caller's
  // buffer at the last name, and stays null for a path ending in a separator, where the offset
  // equals the length.
  if (r < size && buffer && file_part) {
    size_t off = lastNameOffset(*full);
    if (off < full->size()) *file_part = buffer + off;
  }
  return r;
}

std::optional<std::string> Kernel_SuitePath(std::string_view path) {
  const std::string text(path);
  char full[MAX_PATH];
  const DWORD written = GetFullPathName(text.c_str(), sizeof full, full, nullptr);
  if (written == 0) return std::nullopt;
  // A count of MAX_PATH or more means the path did not fit the local buffer.
  if (written >= sizeof full) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  return std::string(full, written);
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
  std::string cwd = Kernel_NativeCwd();
  if (cwd.empty()) {
    Kernel_SetLastErrno(errno, true);
    return 0;
  }
  auto win = Kernel_NativeToWindows(cwd);
  if (!win) return 0;
  return Kernel_CopyOut(*win, buffer, size);
}

BOOL SetCurrentDirectory(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = Kernel_MapPath(name, PathMust::Exist);
  if (!native) {
    // A missing target is reported as a missing path, not a missing file.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::chdir(native->c_str()) != 0) {
    Kernel_SetLastErrno(errno, true);
    if (errno == ENOTDIR) SetLastError(267);  // the name is not a folder
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileName(HMODULE /*module*/, LPSTR buffer, DWORD size) {
  // There are no libraries of our own to name: every module is the program.
  char exe[4096];
  // One byte is held back and readlink adds no terminator, so the string is built from the
  // returned length n.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    Kernel_SetLastErrno(errno);
    return 0;
  }
  auto win = Kernel_NativeToWindows(std::string(exe, static_cast<size_t>(n)));
  if (!win) return 0;
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A name of exactly size characters is cut too, since the terminating zero needs a byte of its
  // own.
  if (win->size() >= size) {
    // As on Windows: cut, terminated, the size returned and the error set.
    std::memcpy(buffer, win->data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  // The terminating zero is copied as well; the returned count leaves it out.
  std::memcpy(buffer, win->data(), win->size() + 1);
  return static_cast<DWORD>(win->size());
}

DWORD GetShortPathName(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The name is only checked to exist; it is copied back unchanged, and no short form is made.
  if (!Kernel_MapPath(name, PathMust::Exist)) return 0;
  return Kernel_CopyOut(name, buffer, size);
}
