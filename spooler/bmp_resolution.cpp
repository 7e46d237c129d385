/*
 * Rewrites the horizontal and vertical resolution fields of an existing bitmap file in place. The
 * header kind is read first, then the file is opened for writing without truncation, and two
 * little-endian 32-bit values are written at byte 38. The result is 0 or a negative code.
 */
#include "spooler/bmp_resolution.h"

#include "drawlib/bmp_kind.h"
#include "platform/kernel/files.h"

namespace {

constexpr LONG kResolutionOffset = 38;

void PutLe32(uint8_t* out, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

int VekBmp_SetResolution(const char* path, int32_t x_pixels_per_metre, int32_t y_pixels_per_metre) {
  if (!path || !*path) return -9689;
  const int kind = Bmp_QueryHeaderKind(path);
  HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return -9024;
  int result = 0;
  // The handle is already open here, and every branch falls through to CloseHandle.
  if (kind == kBmpOs2Core) {
    result = -9025;
  } else if ((kind != kBmpWindows && kind != kBmpOs2V2) ||
             GetFileSize(file, nullptr) < static_cast<DWORD>(kResolutionOffset) + 8) {
    // A header cut short is no header: writing would only lengthen the file.
    result = -9026;
  } else {
    uint8_t values[8];
    PutLe32(values, x_pixels_per_metre);
    PutLe32(values + 4, y_pixels_per_metre);
    DWORD written = 0;
    // Both the seek and a complete 8-byte write must succeed; a short write counts as failure.
    if (SetFilePointer(file, kResolutionOffset, nullptr, FILE_BEGIN) != static_cast<DWORD>(kResolutionOffset) ||
        !WriteFile(file, values, sizeof values, &written, nullptr) || written != sizeof values) {
      result = -9024;
    }
  }
  CloseHandle(file);
  return result;
}
