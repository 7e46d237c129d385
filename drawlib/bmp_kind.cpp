/*
 * Classifies a BMP file by reading at most its first 18 bytes, closing it before any check; the
 * "BM" signature and then the little-endian info header size pick the kind.
 */
#include "drawlib/bmp_kind.h"

#include <cstdint>

#include "platform/kernel/files.h"

int Bmp_QueryHeaderKind(const char* path) {
  if (!path) return -9682;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return -9003;
  // The 14-byte file header, then the info header's size field.
  uint8_t head[18] = {};
  DWORD got = 0;
  BOOL ok = ReadFile(file, head, sizeof head, &got, nullptr);
  CloseHandle(file);
  // A file of under two bytes counts as not a BMP; one that has the signature but stops before the
  // size field counts as another size.
  if (!ok || got < 2 || head[0] != 'B' || head[1] != 'M') return kBmpNotBmp;
  if (got < sizeof head) return kBmpOtherSize;
  uint32_t size = head[14] | head[15] << 8 | head[16] << 16 | static_cast<uint32_t>(head[17]) << 24;
  switch (size) {
    case 40: return kBmpWindows;
    case 12: return kBmpOs2Core;
    case 64: return kBmpOs2V2;
    default: return kBmpOtherSize;
  }
}
