// Bitmaps and DIB sections; GetDIBits/SetDIBits.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dib_view.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/named_objects.h"

using namespace gdi;

namespace {

// Gives the colour table a new bitmap of 1, 4 or 8 bits per pixel starts with; any other depth
// gets an empty table.
std::vector<RGBQUAD> DefaultTable(int bpp) {
  std::vector<RGBQUAD> t;
  if (bpp == 1) {
    t = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (bpp == 4) {
    // These entries are written red, green, blue, while RGBQUAD holds blue, green, red, so the
    // push below reverses each triple.
    static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : vga) t.push_back(RGBQUAD{c[2], c[1], c[0], 0});
  } else if (bpp == 8) {
    // Index bits 0-1 give blue in steps of 85, bits 2-4 give green and bits 5-7 give red in steps
    // of 255/7. For example, 0x1C gives green 7*255/7 = 255 with blue and red 0, and 0xFF gives
    // white.
    for (int i = 0; i < 256; ++i)  // 3-3-2 colour cube
      t.push_back(RGBQUAD{static_cast<BYTE>((i & 3) * 85), static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
                          static_cast<BYTE>(((i >> 5) & 7) * 255 / 7), 0});
  }
  return t;
}

// A bitmap whose bits lie in a view of a file mapping, `offset` bytes from
// the mapping's start: drawing writes the file's bytes, and the view is
// unmapped when the bitmap is deleted. Null when the mapping is smaller
// than the offset and the bits. Any offset will do (a BMP file's pixels
// start at byte 54, which no DWORD boundary is): the rows are reached
// byte by byte.
std::shared_ptr<BitmapObject> MappedBitmap(HANDLE section, DWORD offset, int width, int height, int bpp,
                                           bool topDown) {
  // An empty size or a depth whose row size works out to zero gives null, which Add turns into
  // ERROR_NOT_ENOUGH_MEMORY.
  if (width <= 0 || height <= 0) return nullptr;
  const uint64_t row = DibRowBytes(width, bpp);
  if (row == 0) return nullptr;
  const uint64_t total = row * static_cast<uint64_t>(height);
  // The division check catches a row * height product that wrapped, and kMaxPixelBytes caps the
  // size of the view.
  if (total > kMaxPixelBytes || total / row != static_cast<uint64_t>(height)) return nullptr;
  // The whole range from the mapping's start, so that any offset will do
  // (views start at page boundaries).
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, static_cast<size_t>(offset + total));
  // The mapping's size is not checked here; a mapping smaller than offset + total leaves view
  // null.
  if (!view) return nullptr;
  auto bmp = std::make_shared<BitmapObject>();
  // The bitmap owns the view: when its last reference goes, the deleter unmaps it.
  bmp->memory = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(view),
                                                           [](void* p) { UnmapViewOfFile(p); });
  bmp->surface.width = width;
  bmp->surface.height = height;
  bmp->surface.bpp = bpp;
  bmp->surface.stride = static_cast<size_t>(row);
  // Pixels start offset bytes into the view, at the DIB row stride computed above, so drawing
  // writes straight into the mapped file bytes.
  bmp->surface.bits = static_cast<uint8_t*>(view) + offset;
  bmp->surface.topDown = topDown;
  return bmp;
}

// Every creator below passes its possibly-null bitmap through here, so an allocation failure
// always sets ERROR_NOT_ENOUGH_MEMORY and returns 0.
HBITMAP Add(std::shared_ptr<BitmapObject> b) {
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return AddObject(b);
}

}  // namespace

namespace gdi {
// The pointer stays valid only while the handle is in the table; once the bitmap is deleted it
// must not be used.
const Surface* BitmapSurface(HBITMAP h) {
  auto b = FindAs<BitmapObject>(h, OBJ_BITMAP);
  return b ? &b->surface : nullptr;  // the handle table keeps it alive
}
}  // namespace gdi

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
  // Only one plane and depths of 1, 4, 8, 24 or 32 bits are accepted.
  if (width <= 0 || height <= 0 || planes != 1 || (bits != 1 && bits != 24 && bits != 32 && bits != 8 && bits != 4)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto b = NewBitmap(width, height, static_cast<int>(bits), true);
  if (!b) return Add(nullptr);
  if (bits <= 8) {
    // A 1-bit bitmap has no colour table; 4- and 8-bit bitmaps get DefaultTable.
    b->surface.hasTable = bits > 1;
    if (bits > 1) b->surface.table = DefaultTable(static_cast<int>(bits));
  }
  HBITMAP h = Add(b);
  // Initial data is copied through SetBitmapBits with no size limit, so data must hold every row,
  // each padded to an even number of bytes.
  if (h && data) SetBitmapBits(h, 0xFFFFFFFFu, data);
  return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return 0;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A device DC gives 24 bits per pixel; a memory DC with a bitmap selected follows that bitmap's
  // depth.
  int bpp = 24;
  if (dc->kind == DcKind::Memory && dc->bitmapObj) {
    const Surface& s = dc->bitmapObj->surface;
    if (s.IsMono()) return CreateBitmap(width, height, 1, 1, nullptr);
    // A DIB-section source keeps its depth and colour table, but the new bitmap is not itself
    // marked as a DIB section.
    if (dc->bitmapObj->dibSection) {
      // A DIB section makes a DIB section of its own format.
      auto b = NewBitmap(width, height, s.bpp, true);
      if (!b) return Add(nullptr);
      b->surface.hasTable = s.hasTable;
      b->surface.table = s.table;
      return Add(b);
    }
    bpp = s.bpp;
  }
  return CreateBitmap(width, height, 1, static_cast<UINT>(bpp), nullptr);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // The bits pointer is cleared first, so every failure leaves it null.
  if (bits) *bits = nullptr;
  DibView view;
  auto dc = hdc ? FindDc(hdc) : nullptr;
  // ViewDib checks the header and colour table; no pixel data is passed.
  if (!bmi || !ViewDib(bmi, nullptr, usage, dc.get(), view)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int bpp = h.biBitCount;
  // Compression must be BI_RGB, except that BI_BITFIELDS is allowed at 32 bits.
  if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) ||
      (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative height means top-down rows and is stored as topDown with a positive height.
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  auto b = section ? MappedBitmap(section, offset, h.biWidth, height, bpp, h.biHeight < 0)
                   : NewBitmap(h.biWidth, height, bpp, h.biHeight < 0);
  if (!b) return Add(nullptr);
  b->dibSection = true;
  b->surface.hasTable = bpp <= 8;
  b->surface.table = view.surface.table;
  b->header = h;
  // The header is kept with biSize set to that of a BITMAPINFOHEADER, whatever larger header was
  // given.
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  HBITMAP r = Add(b);
  // The bits pointer is handed out only when a handle was made, so a failed Add never exposes
  // memory.
  if (r && bits) *bits = b->surface.bits;
  return r;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage) {
  // The result is a compatible bitmap, not a DIB section. The height's sign is dropped, and bits
  // are loaded only with CBM_INIT plus both bits and bmi.
  if (!bih || bih->biWidth <= 0 || bih->biHeight == 0) return 0;
  int h = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
  HBITMAP bm = CreateCompatibleBitmap(hdc, bih->biWidth, h);
  if (bm && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, bm, 0, static_cast<UINT>(h), bits, bmi, usage);
  return bm;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage) {
  auto dc = FindDc(hdc);
  auto b = FindAs<BitmapObject>(hbm, OBJ_BITMAP);
  if (!dc || !b || !bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const Surface& s = b->surface;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  // A zero biBitCount asks only for the format. The height comes back negative only for a top-down
  // DIB section, and the call returns 1 without copying pixels.
  if (h.biBitCount == 0) {
    // Header only: the bitmap's own format.
    h.biWidth = s.width;
    h.biHeight = s.topDown && b->dibSection ? -s.height : s.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(s.bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibRowBytes(s.width, s.bpp) * static_cast<uint64_t>(s.height));
    h.biClrUsed = 0;
    return 1;
  }
  int bpp = h.biBitCount;
  if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) ||
      (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
    return 0;
  // This one-row destination surface is pointed at each output row in turn, and CopyRowConverted
  // converts depth and colours into it.
  Surface d;
  d.width = s.width;
  d.height = 1;
  d.bpp = bpp;
  d.stride = static_cast<size_t>(DibRowBytes(s.width, bpp));
  d.topDown = true;
  if (bpp <= 8) {
    d.hasTable = true;
    // The bitmap's own table is used when the depths match and it has one, otherwise DefaultTable.
    // It is copied into bmi after the header only for DIB_RGB_COLORS.
    d.table = (s.bpp == bpp && s.hasTable) ? s.table : DefaultTable(bpp);
    if (usage == DIB_RGB_COLORS)
      std::memcpy(reinterpret_cast<uint8_t*>(bmi) + h.biSize, d.table.data(), d.table.size() * 4);
    h.biClrUsed = 0;
  } else if (h.biCompression == BI_BITFIELDS && bpp == 32) {
    // 32-bit bitfields output always reports red, green and blue as the three 8-bit masks.
    DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
    std::memcpy(reinterpret_cast<uint8_t*>(bmi) + h.biSize, masks, sizeof masks);
  }
  // A positive biHeight asks for bottom-up output, so scan line start + k comes from bitmap row
  // height-1-line; with height 100 and start 0, output row 0 is row 99.
  bool bottomUp = h.biHeight > 0;
  int rowsAsked = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // A zero height counts as the whole bitmap; the height asked for only sets biSizeImage.
  if (rowsAsked == 0) rowsAsked = s.height;
  h.biWidth = s.width;
  h.biSizeImage = static_cast<DWORD>(d.stride * static_cast<uint64_t>(std::min(rowsAsked, s.height)));
  // Without a buffer, the call returns the lines asked for, capped at the bitmap's height (start
  // is not counted), and copies nothing.
  if (!bits) return static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(s.height)));
  int done = 0;
  // Copying stops at the bitmap's last scan line, and the count of rows actually copied is
  // returned.
  for (UINT k = 0; k < lines; ++k) {
    uint64_t line = static_cast<uint64_t>(start) + k;
    if (line >= static_cast<uint64_t>(s.height)) break;
    int row = bottomUp ? s.height - 1 - static_cast<int>(line) : static_cast<int>(line);
    d.bits = static_cast<uint8_t*>(bits) + d.stride * k;
    CopyRowConverted(s, 0, row, d, 0, 0, s.width);
    ++done;
  }
  return done;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage) {
  auto dc = hdc ? FindDc(hdc) : nullptr;
  auto b = FindAs<BitmapObject>(hbm, OBJ_BITMAP);
  if (!b || !bits || !bmi) return 0;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // RLE bits are viewed without a line count, and start and lines are then forced to cover the
  // whole decoded image.
  bool rle = h.biCompression == BI_RLE4 || h.biCompression == BI_RLE8;
  DibView v;
  if (!ViewDib(bmi, bits, usage, dc.get(), v, rle ? -1 : static_cast<int64_t>(lines))) return 0;
  Surface& src = v.surface;
  const Surface& s = b->surface;
  bool bottomUp = h.biHeight > 0;
  if (rle) { start = 0; lines = static_cast<UINT>(src.height); }
  // Only the columns both images have are copied.
  int w = std::min(src.width, s.width), done = 0;
  for (UINT k = 0; k < lines && static_cast<int>(k) < src.height; ++k) {
    uint64_t line = static_cast<uint64_t>(start) + k;
    if (line >= static_cast<uint64_t>(s.height)) break;
    int row = bottomUp ? s.height - 1 - static_cast<int>(line) : static_cast<int>(line);
    // Stored row k of the given bits is scan line start + k.
    int srow = src.topDown ? static_cast<int>(k) : src.height - 1 - static_cast<int>(k);
    CopyRowConverted(src, 0, srow, s, 0, row, w);
    ++done;
  }
  return done;
}

LONG GetBitmapBits(HBITMAP hbm, LONG size, void* out) {
  auto b = FindAs<BitmapObject>(hbm, OBJ_BITMAP);
  if (!b || size < 0) return 0;
  const Surface& s = b->surface;
  // Rows here are padded to 16 bits, not the DIB's 32: width 10 at 1 bit gives (10 + 15) / 16 * 2
  // = 2 bytes, and width 3 at 24 bits gives 10 bytes.
  size_t row = static_cast<size_t>((static_cast<int64_t>(s.width) * s.bpp + 15) / 16 * 2);
  uint64_t total = static_cast<uint64_t>(row) * s.height;
  // Without a buffer, the total size is returned, capped at the largest LONG.
  if (!out) return static_cast<LONG>(std::min<uint64_t>(total, 0x7FFFFFFF));
  LONG done = 0;
  // Only whole rows are copied, so a size smaller than one row copies nothing and returns 0.
  for (int y = 0; y < s.height && done + static_cast<LONG>(row) <= size; ++y) {
    std::memcpy(static_cast<uint8_t*>(out) + done, s.Row(y), row);
    done += static_cast<LONG>(row);
  }
  return done;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD size, const void* data) {
  auto b = FindAs<BitmapObject>(hbm, OBJ_BITMAP);
  if (!b || !data) return 0;
  const Surface& s = b->surface;
  size_t row = static_cast<size_t>((static_cast<int64_t>(s.width) * s.bpp + 15) / 16 * 2);
  uint64_t done = 0;
  // The same even-byte rows as GetBitmapBits; a trailing partial row of data is ignored.
  for (int y = 0; y < s.height && done + row <= size; ++y) {
    std::memcpy(s.Row(y), static_cast<const uint8_t*>(data) + done, row);
    done += row;
  }
  return static_cast<LONG>(done);
}

// The table comes from the bitmap selected into the DC. A start past its end, or a bitmap without
// a table, returns 0.
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  auto dc = FindDc(hdc);
  if (!dc || !dc->bitmapObj || !colors) return 0;
  const auto& t = dc->bitmapObj->surface.table;
  UINT n = 0;
  for (UINT i = start; i < t.size() && n < count; ++i) colors[n++] = t[i];
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  auto dc = FindDc(hdc);
  // Only a DIB section's table can be changed; the table is never grown past its size.
  if (!dc || !dc->bitmapObj || !colors || !dc->bitmapObj->dibSection) return 0;
  auto& t = dc->bitmapObj->surface.table;
  UINT n = 0;
  for (UINT i = start; i < t.size() && n < count; ++i) t[i] = colors[n++];
  // The DC's backend is rebuilt from the surface, so later drawing goes through a backend made
  // after the table changed.
  dc->backend = CreateRasterBackend(dc->bitmapObj->surface);
  return n;
}

BOOL GdiFlush() { return TRUE; }

// The packed block is a header, then its colour table, then the pixels, all in one buffer.
HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
  if (!packed) return 0;
  const auto* bmi = static_cast<const BITMAPINFO*>(packed);
  // The header size is capped at 4096 bytes before it is used to find the pixels.
  if (bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || bmi->bmiHeader.biSize > 4096) return 0;
  int colors = DibColorCount(bmi->bmiHeader);
  if (bmi->bmiHeader.biCompression == BI_BITFIELDS) colors = 3;
  // The pixels follow the header and table. Table entries are 2-byte indices for DIB_PAL_COLORS,
  // else 4 bytes, and BI_BITFIELDS counts 3 masks. A 40-byte header with 256 RGB entries puts the
  // pixels at 40 + 1024 = 1064.
  const uint8_t* bits = static_cast<const uint8_t*>(packed) + bmi->bmiHeader.biSize +
                        static_cast<size_t>(colors) * (usage == DIB_PAL_COLORS ? 2 : 4);
  DibView v;
  if (!ViewDib(bmi, bits, usage, nullptr, v)) return 0;
  const Surface& s = v.surface;
  // Patterns of more than 2^24 pixels are refused.
  if (static_cast<uint64_t>(s.width) * s.height > (1u << 24)) return 0;
  auto b = std::make_shared<BrushObject>();
  b->style = BS_DIBPATTERNPT;
  b->patW = s.width;
  b->patH = s.height;
  b->patColors.resize(static_cast<size_t>(s.width) * s.height);
  // Every pixel is resolved to a COLORREF once, here; row y of the view goes to patColors from y *
  // width, whatever the DIB's row order.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      b->patColors[static_cast<size_t>(y) * s.width + x] = StoredToColor(s, GetStored(s, x, y));
  return AddObject(b);
}
