// Loading a drawing file whole and replacing it whole.
#include <algorithm>
#include <cstring>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/image.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

namespace {

bool SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string WithCode(const char* what) { return std::string(what) + " (error " + std::to_string(GetLastError()) + ")"; }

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
  if (f.h == INVALID_HANDLE_VALUE) return SetError(error, WithCode("cannot open the file"));
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.h, &size)) return SetError(error, WithCode("cannot read the file size"));
  if (size.QuadPart < 0 || size.QuadPart > 0xFFFFF800ll) return SetError(error, "file size out of range");
  DrawDbBytes bytes(static_cast<size_t>(size.QuadPart));
  size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - got, 1u << 30));
    if (!ReadFile(f.h, bytes.data() + got, want, &n, nullptr)) return SetError(error, WithCode("cannot read the file"));
    if (n == 0) break;
    got += n;
  }
  if (got != bytes.size()) return SetError(error, "the file shrank while it was read");
  return DrawDb_Parse(bytes.data(), bytes.size(), out, error);
}

std::string DrawDb_TempPathFor(const std::string& path) { return path + ".new~"; }

bool DrawDb_Save(const std::string& path, const DrawDbDrawing& d, std::string* error,
                 const std::function<void()>& halfway) {
  const DrawDbBytes bytes = DrawDb_Serialize(d);
  DrawDbImage img;
  std::string why;
  if (!DrawDb_ValidateImage(bytes.data(), bytes.size(), &img, &why))
    return SetError(error, "the drawing does not make a valid file: " + why);
  const std::string temp = DrawDb_TempPathFor(path);
  DeleteFile(temp.c_str());  // a stale one from an interrupted save
  {
    HandleCloser f{CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0)};
    if (f.h == INVALID_HANDLE_VALUE) return SetError(error, WithCode("cannot create the temporary file"));
    const size_t half = bytes.size() / 2;
    bool ok = WriteAll(f.h, bytes.data(), half);
    if (ok && halfway) halfway();
    ok = ok && WriteAll(f.h, bytes.data() + half, bytes.size() - half);
    if (!ok || !FlushFileBuffers(f.h)) {
      std::string e = WithCode("cannot write the temporary file");
      CloseHandle(f.h);
      f.h = INVALID_HANDLE_VALUE;
      DeleteFile(temp.c_str());
      return SetError(error, e);
    }
  }
  if (!MoveFileEx(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    std::string e = WithCode("cannot rename the temporary file over the drawing");
    DeleteFile(temp.c_str());
    return SetError(error, e);
  }
  return true;
}
