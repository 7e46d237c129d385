/*
 * Reads and writes the palettes of bitmap files directly at fixed byte offsets. Single entries are
 * read and written by index, and SwapBW and InkColor are built on those calls. PaletteRoom
 * measures how many palette entries fit between a 54-byte header and the pixels, and WritePalette
 * writes a palette within that space. MakePaletteRoom moves the pixels back so a full palette
 * fits, and AddColours appends missing colours up to the room there is at the time of the call.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "drawlib/bmp_files.h"
#include "platform/kernel/crt.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"
#include "toolframe/mem_blocks.h"

using rastimg::LoadInfo;
using Info = rastimg::InfoPtr;

int RastImg_PaletteIndexOf(const char* path, int red, int green, int blue) {
  Info info;
  // Any depth of 24 bits or more has no palette to search. Such files, unreadable files and
  // colours not present all give -1; otherwise the first matching index is returned.
  if (LoadInfo(path, &info) != 0 || info->bmiHeader.biBitCount > 23) return -1;
  const int n = Dib_ColorCount(&info->bmiHeader);
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = info->bmiColors[i];
    if (q.rgbRed == red && q.rgbGreen == green && q.rgbBlue == blue) return i;
  }
  return -1;
}

int RastImg_GetPaletteEntry(const char* path, int index, int* red, int* green, int* blue) {
  Info info;
  int rc = LoadInfo(path, &info);
  if (rc != 0) return rc;
  if (info->bmiHeader.biBitCount > 23) return -9046;
  if (index < 0 || index >= Dib_ColorCount(&info->bmiHeader)) return -9047;
  const RGBQUAD& q = info->bmiColors[index];
  if (red) *red = q.rgbRed;
  if (green) *green = q.rgbGreen;
  if (blue) *blue = q.rgbBlue;
  return 0;
}

int RastImg_SetPaletteEntry(const char* path, int index, int red, int green, int blue) {
  Info info;
  int rc = LoadInfo(path, &info);
  if (rc != 0) return rc;
  const int bits = info->bmiHeader.biBitCount;
  // A 24-bit file has no palette, so setting an entry succeeds without writing anything.
  if (bits == 24) return 0;
  if (bits != 1 && bits != 4 && bits != 8) return -9049;
  if (index < 0 || index >= Dib_ColorCount(&info->bmiHeader)) return -9048;
  long offset;
  int entry_bytes;
  switch (Bmp_QueryHeaderKind(path)) {
    // The palette offset is 14 bytes of file header plus the info header size: 40 for Windows, 12
    // for OS/2 core, 64 for OS/2 v2. Entry 1 in a Windows file is therefore at 58.
    case kBmpWindows: offset = 54; entry_bytes = 4; break;
    case kBmpOs2Core: offset = 26; entry_bytes = 3; break;
    case kBmpOs2V2: offset = 78; entry_bytes = 4; break;
    default: return -9052;
  }
  FILE* f = crt_fopen(path, "r+b");
  if (!f) return -9080;
  const unsigned char bgr[3] = {static_cast<unsigned char>(blue), static_cast<unsigned char>(green),
                                static_cast<unsigned char>(red)};
  // Only the three colour bytes are written, in file order blue, green, red. A 4-byte entry keeps
  // its fourth byte.
  bool ok = std::fseek(f, offset + static_cast<long>(index) * entry_bytes, SEEK_SET) == 0 &&
            std::fwrite(bgr, 1, 3, f) == 3;
  // fclose is always called, and its result counts toward success along with the write.
  ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : -9080;
}

int RastImg_SwapBW(const char* path) {
  if (!path) return -9085;
  int r0, g0, b0, r1, g1, b1;
  BITMAPINFOHEADER h{};
  int rc = Bmp_ReadInfoHeader(path, &h);
  if (rc != 0) return rc;
  if (h.biBitCount != 1) return -9086;
  // Both entries are read before either is written, so each write uses the original colours.
  if ((rc = RastImg_GetPaletteEntry(path, 0, &r0, &g0, &b0)) != 0) return rc;
  if ((rc = RastImg_GetPaletteEntry(path, 1, &r1, &g1, &b1)) != 0) return rc;
  if ((rc = RastImg_SetPaletteEntry(path, 0, r1, g1, b1)) != 0) return rc;
  return RastImg_SetPaletteEntry(path, 1, r0, g0, b0);
}

int RastImg_InkColor(const char* path, int red, int green, int blue) {
  BITMAPINFOHEADER h{};
  int rc = Bmp_ReadInfoHeader(path, &h);
  if (rc != 0) return rc;
  if (h.biBitCount != 1) return -1;
  // The ink is the entry that is not white. With white at index 0, the ink goes to index 1; if
  // both entries are white, index 0 is found and index 1 is inked.
  const int white = RastImg_PaletteIndexOf(path, 255, 255, 255);
  if (white < 0) return -2;
  return RastImg_SetPaletteEntry(path, 1 - white, red, green, blue);
}

int RastImg_PaletteRoom(const char* path) {
  Info info;
  const int rc = LoadInfo(path, &info);
  if (rc != 0) return rc;
  const int bits = info->bmiHeader.biBitCount;
  if (bits > 8) return 0;
  const int used = Dib_ColorCount(&info->bmiHeader);
  uint8_t head[18];
  FILE* file = crt_fopen(path, "rb");
  // A file that cannot be opened reports only its colours in use as room.
  if (!file) return used;
  const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  uint32_t pixels, header;
  std::memcpy(&pixels, head + 10, 4);
  std::memcpy(&header, head + 14, 4);
  // Bytes 10 and 14 hold the pixel offset and the info header size. The gap is measured only for
  // 40-byte headers, with palette entries starting at 54.
  if (!read || header != 40 || pixels <= 54) return used;
  // For example, an 8-bit file with pixels at 118 has (118 − 54) / 4 = 16 entries of room. At 1078
  // the room is 256, capped at 1 << bits.
  return std::max(used, static_cast<int>(std::min<uint32_t>((pixels - 54) / 4, 1u << bits)));
}

int RastImg_WritePalette(const char* path, const RGBQUAD* palette, int count) {
  const int room = RastImg_PaletteRoom(path);
  if (room < 0) return room;
  // The count may not exceed the room PaletteRoom reports, so the palette never reaches into the
  // pixels.
  if (count < 0 || count > room) return -9048;
  FILE* file = crt_fopen(path, "r+b");
  if (!file) return -9151;
  const uint32_t used = static_cast<uint32_t>(count);
  // Offset 46 is biClrUsed in a 40-byte header. It is set to the count, and the entries follow at
  // 54.
  bool ok = std::fseek(file, 14 + 32, SEEK_SET) == 0 && std::fwrite(&used, 4, 1, file) == 1 &&
            std::fseek(file, 54, SEEK_SET) == 0 &&
            std::fwrite(palette, sizeof(RGBQUAD), static_cast<size_t>(count), file) == static_cast<size_t>(count);
  ok = std::fclose(file) == 0 && ok;
  return ok ? 0 : -9151;
}

int RastImg_MakePaletteRoom(const char* path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(crt_fopen(path, "r+b"), std::fclose);
  if (!file) return -9151;
  uint8_t head[54];
  if (std::fread(head, 1, sizeof head, file.get()) != sizeof head) return -9151;
  uint32_t size, pixels, header, used;
  uint16_t bits;
  std::memcpy(&size, head + 2, 4);
  std::memcpy(&pixels, head + 10, 4);
  std::memcpy(&header, head + 14, 4);
  std::memcpy(&bits, head + 28, 2);
  std::memcpy(&used, head + 46, 4);
  // Only 40-byte headers at 1, 4 or 8 bits with pixels at or after 54 are widened. Anything else
  // returns 0 unchanged.
  if (header != 40 || (bits != 1 && bits != 4 && bits != 8) || pixels < 54) return 0;
  // For example, 8 bits gives 54 + 1024 = 1078. An 8-bit file with pixels at 118 must therefore
  // move them 960 bytes back.
  const uint32_t whole = 54 + (4u << bits);
  // A file that uses its whole palette (colours used 0) has its room.
  if (pixels >= whole || used == 0) return 0;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return -9151;
  const long end = std::ftell(file.get());
  if (end < static_cast<long>(pixels)) return -9151;
  // From the last block back, so that no block is written over before it
  // has been read.
  const long shift = static_cast<long>(whole - pixels);
  // The pixels are moved in blocks of 1 MiB, working from the end of the file toward the pixel
  // offset.
  std::vector<uint8_t> block(1 << 20);
  for (long at = end; at > static_cast<long>(pixels);) {
    const long n = std::min<long>(static_cast<long>(block.size()), at - static_cast<long>(pixels));
    at -= n;
    if (std::fseek(file.get(), at, SEEK_SET) != 0 || std::fread(block.data(), 1, size_t(n), file.get()) != size_t(n) ||
        std::fseek(file.get(), at + shift, SEEK_SET) != 0 ||
        std::fwrite(block.data(), 1, size_t(n), file.get()) != size_t(n))
      return -9151;
  }
  // The new gap is zero-filled, and both bfSize (at offset 2) and bfOffBits (at offset 10) are
  // rewritten to match the moved pixels.
  const std::vector<uint8_t> empty(size_t(shift), 0);
  size += static_cast<uint32_t>(shift);
  bool ok = std::fseek(file.get(), pixels, SEEK_SET) == 0 &&
            std::fwrite(empty.data(), 1, empty.size(), file.get()) == empty.size() &&
            std::fseek(file.get(), 2, SEEK_SET) == 0 && std::fwrite(&size, 4, 1, file.get()) == 1 &&
            std::fseek(file.get(), 10, SEEK_SET) == 0 && std::fwrite(&whole, 4, 1, file.get()) == 1;
  // The handle is released so the close result can be checked here. Earlier returns are closed by
  // the unique_ptr instead.
  ok = std::fclose(file.release()) == 0 && ok;
  return ok ? 0 : -9151;
}

int RastImg_AddColours(const char* path, const RGBQUAD* colours, int count) {
  Info info;
  int rc = LoadInfo(path, &info);
  if (rc != 0) return rc;
  if (info->bmiHeader.biBitCount > 8) return 0;
  const int room = RastImg_PaletteRoom(path);
  if (room < 0) return room;
  std::vector<RGBQUAD> palette(info->bmiColors, info->bmiColors + Dib_ColorCount(&info->bmiHeader));
  const size_t before = palette.size();
  // Colours beyond the room are dropped without notice. Because each new colour is appended before
  // the next is checked, duplicates within the given colours are also added only once.
  for (int i = 0; i < count && palette.size() < static_cast<size_t>(room); ++i) {
    bool known = false;
    for (const RGBQUAD& q : palette)
      known = known || (q.rgbRed == colours[i].rgbRed && q.rgbGreen == colours[i].rgbGreen && q.rgbBlue == colours[i].rgbBlue);
    // RGBQUAD's fields run blue, green, red, reserved, so this copies the colour with reserved set
    // to 0.
    if (!known) palette.push_back(RGBQUAD{colours[i].rgbBlue, colours[i].rgbGreen, colours[i].rgbRed, 0});
  }
  if (palette.size() == before) return 0;
  rc = RastImg_WritePalette(path, palette.data(), static_cast<int>(palette.size()));
  // The result is the number of entries added, or 0 when every colour was already present or the
  // image is deeper than 8 bits.
  return rc == 0 ? static_cast<int>(palette.size() - before) : rc;
}
