/*
 * Reads BMP files into device-independent bitmaps. Bmp_ParseLayoutStart checks a file's headers
 * against its real size and fills a BmpLayout with the kind, a 40-byte header, the palette as
 * RGBQUAD entries, the pixel offset and the row and image sizes. Bmp_Load maps the whole file and
 * copies its rows bottom-up into global memory, while Bmp_LoadInfo reads only the first
 * kBmpHeadBytes and builds the info block. Both load functions first call Bmp_QueryHeaderKind,
 * then turn each failure into their own negative code.
 */
#include "drawlib/bmp_files.h"

#include <algorithm>
#include <cstring>

#include "drawlib/bmp_layout.h"
#include "drawlib/global_mem.h"
#include "drawlib/map_file.h"
#include "platform/kernel/files.h"
#include "toolframe/mem_blocks.h"

namespace {
// The top byte is widened before the shift, so a byte of 0x80 or above does not shift into the
// sign of an int.
uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr int kBad = -9005;
}  // namespace

// Bytes per file row, padded to a multiple of 4: width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12;
// a bad width or depth gives 0.
uint64_t Bmp_RowBytes64(int64_t width, int bits) {
  if (width < 1 || bits < 1 || bits > 32) return 0;
  return (static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32 * 4;
}

int Bmp_ParseLayout(const uint8_t* data, uint64_t size, BmpLayout* out) {
  return Bmp_ParseLayoutStart(data, size, size, out);
}

// Only min(have, file_size) bytes are inspected, but the pixel offset and image size are checked
// against file_size, so a head buffer can check a far larger file.
int Bmp_ParseLayoutStart(const uint8_t* data, uint64_t have, uint64_t file_size, BmpLayout* out) {
  const uint64_t size = std::min(have, file_size);
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return kBmpNotBmp;
  // Needs the 4-byte header-size field at offset 14.
  if (size < 18) return kBmpOtherSize;
  BmpLayout l;
  uint32_t headerSize = Le32(data + 14);
  uint64_t paletteStart = 14 + static_cast<uint64_t>(headerSize);
  int entryBytes = 4;
  // The 40- and 64-byte headers have their first 40 bytes copied as they are; the palette still
  // starts after the full header size.
  if (headerSize == 40 || headerSize == 64) {
    l.kind = headerSize == 40 ? kBmpWindows : kBmpOs2V2;
    if (size < paletteStart) return kBad;
    std::memcpy(&l.header, data + 14, sizeof l.header);
  } else if (headerSize == 12) {
    l.kind = kBmpOs2Core;
    if (size < paletteStart) return kBad;
    l.header.biWidth = Le16(data + 18);
    l.header.biHeight = Le16(data + 20);
    l.header.biPlanes = Le16(data + 22);
    l.header.biBitCount = Le16(data + 24);
    entryBytes = 3;
  } else {
    return kBmpOtherSize;
  }
  BITMAPINFOHEADER& h = l.header;
  // The size is set to 40 because the info block built from this layout is always a 40-byte header
  // followed by 4-byte entries.
  h.biSize = 40;
  int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return kBad;
  if (h.biCompression != BI_RGB || h.biWidth < 1 || h.biHeight == 0) return kBad;
  // A bitmap file holds one plane: a header naming more would have its rows
  // taken for several planes' worth of bytes.
  if (h.biPlanes != 1) return kBad;
  int64_t height = h.biHeight;
  if (height < 0) {
    // The negation of INT32_MIN would not fit back into biHeight.
    if (height == INT32_MIN) return kBad;
    l.topDown = true;
    height = -height;
    h.biHeight = static_cast<LONG>(height);
  }
  l.fileRowBytes = Bmp_RowBytes64(h.biWidth, bits);
  l.imageBytes = l.fileRowBytes * static_cast<uint64_t>(height);
  // A picture larger than kDibMaxBytes is refused before any palette or pixel check.
  if (l.imageBytes > kDibMaxBytes) return kBad;
  // A used-colours count above what the depth can index is taken as the
  // full table (the pixels cannot name the entries past it); the rows still
  // start where the file's offset says, after the longer table it holds.
  // An OS/2 1.x header has no colours-used field: its table is always full.
  int entries = Dib_ColorCount(&h);
  // For 8 bits or fewer, biClrUsed is written back as the count used, so the info block and
  // Dib_InfoSize agree: 8 bits with 0 or 300 used gives 256.
  if (bits <= 8) h.biClrUsed = static_cast<DWORD>(entries);
  if (h.biClrImportant > static_cast<DWORD>(entries)) h.biClrImportant = 0;
  // The palette must lie within the inspected bytes, so for a head buffer it must fit in its first
  // kBmpHeadBytes.
  uint64_t paletteEnd = paletteStart + static_cast<uint64_t>(entries) * entryBytes;
  if (paletteEnd > size) return kBad;
  l.palette.resize(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    const uint8_t* e = data + paletteStart + static_cast<uint64_t>(i) * entryBytes;
    // File entries hold blue, green, red in RGBQUAD order; the reserved byte is zeroed for both 3-
    // and 4-byte entries.
    l.palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
  }
  l.pixelOffset = Le32(data + 10);
  // Pixels must start after the palette, and the image must end inside the file; the subtraction
  // is reached only once the offset is known to be at most file_size.
  if (l.pixelOffset < paletteEnd || l.pixelOffset > file_size || l.imageBytes > file_size - l.pixelOffset)
    return kBad;
  h.biSizeImage = static_cast<DWORD>(l.imageBytes);
  *out = std::move(l);
  return 0;
}

int Dib_CheckHeader(const BITMAPINFOHEADER* h) {
  if (!h) return -9000;
  int bits = h->biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return -9001;
  if (h->biCompression != BI_RGB) return -9002;
  // Each check has its own code: null -9000, depth -9001, compression -9002, planes -9593.
  if (h->biPlanes != 1) return -9593;
  return 0;
}

uint64_t Dib_ImageSize(const BITMAPINFOHEADER* h) {
  if (!h) return 0;
  // A negative height is negated in 64 bits, so INT32_MIN does not overflow.
  int64_t height = h->biHeight < 0 ? -static_cast<int64_t>(h->biHeight) : h->biHeight;
  return Bmp_RowBytes64(h->biWidth, h->biBitCount) * static_cast<uint64_t>(height);
}

// Depths of 0 and 17 and above have no table; 1 to 16 bits take the full 2^bits entries when
// biClrUsed is 0 or larger than that, for example 4 bits with 0 used gives 16.
int Dib_ColorCount(const BITMAPINFOHEADER* h) {
  if (!h || h->biBitCount >= 24 || h->biBitCount == 0) return 0;
  if (h->biBitCount > 16) return 0;
  uint32_t full = 1u << h->biBitCount;
  if (h->biClrUsed == 0 || h->biClrUsed > full) return static_cast<int>(full);
  return static_cast<int>(h->biClrUsed);
}

// 40 header bytes plus 4 per entry: 8 bits gives 1064.
int Dib_InfoSize(const BITMAPINFOHEADER* h) { return 40 + 4 * Dib_ColorCount(h); }

BITMAPINFO* Dib_NewInfoBlock(const BITMAPINFOHEADER& header, const RGBQUAD* palette, int count) {
  size_t bytes = 40 + 4 * static_cast<size_t>(count);
  // The block is zero-filled and never smaller than a BITMAPINFO, so it holds at least one colour
  // slot even when count is 0.
  auto* info = static_cast<BITMAPINFO*>(Mem_GlobalAllocZero(1, std::max(bytes, sizeof(BITMAPINFO))));
  if (!info) return nullptr;
  info->bmiHeader = header;
  if (count) std::memcpy(info->bmiColors, palette, 4 * static_cast<size_t>(count));
  return info;
}

namespace {
// Maps the file and lays it out; -1 when it cannot be mapped, the kind
// (100, 109) or -9005 otherwise. The caller closes *file on success.
int OpenLayout(const char* path, MapFile** file, BmpLayout* layout) {
  *file = MapFile_Open(path, kMapFileRead);
  if (!*file) return -1;
  // On any parse failure the mapping is closed here, so the caller closes it only after a return
  // of 0.
  int rc = Bmp_ParseLayout((*file)->view, (*file)->size, layout);
  if (rc != 0) {
    MapFile_Close(*file);
    *file = nullptr;
  }
  return rc;
}

// The layout from the file's first bytes and its size: the headers of a
// picture of hundreds of megabytes are read without mapping it (a mapping
// of the whole file costs more to take down than the headers to read).
int ReadLayout(const char* path, BmpLayout* layout) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size{};
  // Only min(kBmpHeadBytes, file size) bytes are read; an empty file or a short read gives -1.
  uint8_t head[kBmpHeadBytes];
  DWORD got = 0;
  const bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
                  ReadFile(file, head, static_cast<DWORD>(std::min<uint64_t>(sizeof head, size.QuadPart)), &got,
                           nullptr) &&
                  got == std::min<uint64_t>(sizeof head, size.QuadPart);
  CloseHandle(file);
  if (!ok) return -1;
  return Bmp_ParseLayoutStart(head, got, static_cast<uint64_t>(size.QuadPart), layout);
}

BITMAPINFO* NewInfo(const BmpLayout& l) {
  return Dib_NewInfoBlock(l.header, l.palette.data(), static_cast<int>(l.palette.size()));
}

// Copies the rows bottom-up into dest.
void CopyRows(const BmpLayout& l, const uint8_t* view, uint8_t* dest) {
  // A bottom-up file is copied in one block; a top-down file is copied row by row, each
  // destination row y taken from l.RowOffset(y).
  if (!l.topDown) {
    std::memcpy(dest, view + l.pixelOffset, l.imageBytes);
    return;
  }
  for (int64_t y = 0; y < l.header.biHeight; ++y)
    std::memcpy(dest + static_cast<uint64_t>(y) * l.fileRowBytes, view + l.RowOffset(y), l.fileRowBytes);
}

// Out-of-memory code by header kind: -9009 for the 12-byte header, -9007 for the 64-byte header,
// -9006 for the 40-byte header.
int NoMemoryCode(int kind) { return kind == kBmpOs2Core ? -9009 : kind == kBmpOs2V2 ? -9007 : -9006; }
}  // namespace

int Bmp_Load(const char* path, void** pixels, BITMAPINFO** info) {
  // Both outputs are cleared first, so after any later failure the caller holds null pointers.
  if (!pixels || !info) return -9683;
  *pixels = nullptr;
  *info = nullptr;
  int kind = Bmp_QueryHeaderKind(path);
  if (kind < 0) return kind;
  if (kind == kBmpNotBmp || kind == kBmpOtherSize) return -9011;
  MapFile* file = nullptr;
  BmpLayout l;
  int rc = OpenLayout(path, &file, &l);
  // A file that cannot be mapped gives -9004; a file that is not a BMP or has another header gives
  // -9011; other parse errors such as -9005 pass through.
  if (rc == -1) return -9004;
  if (rc == kBmpNotBmp || rc == kBmpOtherSize) return -9011;
  if (rc != 0) return rc;
  BITMAPINFO* bi = NewInfo(l);
  // At least one byte is requested.
  auto* px = static_cast<uint8_t*>(Mem_GlobalAlloc(l.imageBytes ? l.imageBytes : 1));
  // When either allocation fails, both results and the mapping are released before the kind's
  // no-memory code is returned.
  if (!bi || !px) {
    Mem_Free(bi);
    Mem_Free(px);
    MapFile_Close(file);
    return NoMemoryCode(l.kind);
  }
  CopyRows(l, file->view, px);
  // The mapping is closed once the rows are copied; the caller then owns the pixels and the info
  // block.
  MapFile_Close(file);
  *pixels = px;
  *info = bi;
  return 0;
}

int Bmp_LoadInfo(const char* path, BITMAPINFO** info) {
  if (!info) return -9684;
  *info = nullptr;
  int kind = Bmp_QueryHeaderKind(path);
  if (kind < 0) return kind;
  if (kind == kBmpNotBmp || kind == kBmpOtherSize) return -9016;
  BmpLayout l;
  int rc = ReadLayout(path, &l);
  // Reading errors become -9015 and other headers become -9016, so callers can tell them apart
  // from Bmp_Load's codes.
  if (rc == -1) return -9015;
  if (rc == kBmpNotBmp || rc == kBmpOtherSize) return -9016;
  if (rc != 0) return rc;
  BITMAPINFO* bi = NewInfo(l);
  if (!bi) return NoMemoryCode(l.kind);
  *info = bi;
  return 0;
}

int Bmp_ReadInfoHeader(const char* path, BITMAPINFOHEADER* header) {
  if (!header) return -9017;
  BITMAPINFO* info = nullptr;
  int rc = Bmp_LoadInfo(path, &info);
  if (rc != 0) return rc;
  *header = info->bmiHeader;
  // Only the header is handed back; the info block and its palette are freed here.
  Mem_Free(info);
  return 0;
}
