// Metafile pictures: recognised, converted to enhanced metafiles and
// played fitted into an area.
#include "drawlib/meta_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawlib/whole_file.h"
#include "platform/kernel/crt.h"
#include "platform/gdi/gdi.h"

namespace {

// Size of the placeable header in front of the Windows metafile; Wmf_ToEnh reads its bounding box
// (left, top, right, bottom) at offsets 6 to 12 and its units per inch at offset 14.
constexpr size_t kPlaceableSize = 22;

// Reads through memcpy so that any offset can be read, aligned or not; the value comes back in
// host byte order.
uint32_t U32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int16_t S16(const unsigned char* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// A null path fails without touching the file system; otherwise the whole file is loaded into
// memory for the GDI calls.
bool ReadFile(const char* path, std::vector<unsigned char>& out) {
  return path && WholeFile_Read(path, &out);
}

// A Windows metafile behind the 22-byte placeable header.
bool IsPlaceable(const std::vector<unsigned char>& b) {
  return b.size() > kPlaceableSize && U32(b.data()) == kWmfPlaceableKey;
}

// Frees the metafile handle at the end of a scope.
struct EmfHandle {
  // Copying is deleted so the handle is deleted only once; a zero handle is left alone, so callers
  // can wrap a failed open and then test h.
  HENHMETAFILE h = 0;
  explicit EmfHandle(HENHMETAFILE v) : h(v) {}
  ~EmfHandle() {
    if (h) DeleteEnhMetaFile(h);
  }
  EmfHandle(const EmfHandle&) = delete;
  EmfHandle& operator=(const EmfHandle&) = delete;
};

// A Windows metafile's 18-byte header as the graphics layer takes one:
// its type, header size and version, and a size that holds the end record.
bool IsWmfHead(const unsigned char* b, size_t n) {
  if (n < 18) return false;
  // Fields are read byte by byte, low byte first; 9 header words make the 18-byte header.
  const unsigned type = b[0] | b[1] << 8, header_words = b[2] | b[3] << 8, version = b[4] | b[5] << 8;
  // The size field counts 16-bit words, so doubling it gives bytes; 18 + 6 is the header plus the
  // smallest end record. Widening to 64 bits keeps the doubling from wrapping.
  return (type == 1 || type == 2) && header_words == 9 && (version == 0x0100 || version == 0x0300) &&
         uint64_t{U32(b + 6)} * 2 >= 18 + 6;
}

// An enhanced metafile's header record as the graphics layer takes one:
// its type and signature, and its record and file sizes within the file.
bool IsEmfHead(const unsigned char* b, size_t n, uint64_t file_size) {
  constexpr uint32_t kHeaderRecord = 1, kSignature = 0x464D4520, kEndRecordBytes = 20;
  // At least 88 bytes must have been read before any field up to offset 48 is taken.
  if (n < 88 || U32(b) != kHeaderRecord || U32(b + 40) != kSignature) return false;
  const uint64_t size = U32(b + 4), bytes = U32(b + 48);
  // Both sizes must be multiples of 4 and fit within the file, and the total must leave room for a
  // 20-byte end record. For example, a 108-byte header record needs a total of at least 128.
  return size >= 88 && size % 4 == 0 && size <= file_size && bytes >= size + kEndRecordBytes && bytes % 4 == 0 &&
         bytes <= file_size;
}

// Whether a file's first bytes start a metafile (see Meta_CheckHead). Only
// the header is read: a picture file may be hundreds of MB.
bool IsMetaFile(const char* path) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) return false;
  // Zeroed so that a short file leaves no stale bytes; only the n bytes read are checked.
  unsigned char b[128] = {};
  const size_t n = std::fread(b, 1, sizeof b, file);
  // The size is found by seeking to the end after the read; a file whose size cannot be told is
  // not taken as a metafile.
  const bool sized = fseeko(file, 0, SEEK_END) == 0;
  const off_t end = sized ? ftello(file) : -1;
  std::fclose(file);
  if (end < 0) return false;
  return Meta_CheckHead(b, n, static_cast<uint64_t>(end)) == 0;
}

}  // namespace

int Meta_CheckHead(const uint8_t* b, size_t n, uint64_t file_size) {
  if (!b) return -9532;
  bool meta = false;
  // With the placeable key, the inner header starts 22 bytes in, the units per inch must be
  // non-zero, and the EMF test is never tried. Without the key, either a plain Windows metafile
  // header or an EMF header record is accepted.
  if (n > kPlaceableSize && U32(b) == kWmfPlaceableKey)
    meta = S16(b + 14) != 0 && IsWmfHead(b + kPlaceableSize, n - kPlaceableSize);
  else
    meta = IsWmfHead(b, n) || IsEmfHead(b, n, file_size);
  return meta ? 0 : -9532;
}

int Wmf_IsPlaceable(const char* path) {
  std::vector<unsigned char> b;
  if (!ReadFile(path, b)) return 0;
  return IsPlaceable(b) ? 1 : 0;
}

int Meta_Classify(const char* path) {
  std::vector<unsigned char> b;
  if (!ReadFile(path, b)) return 0;
  // The order decides the answer: a placeable file gives 3 before any GDI parse, and a file GDI
  // takes as a Windows metafile gives 2 before the enhanced form is tried. Each handle made only
  // for the test is deleted at once.
  if (IsPlaceable(b)) return 3;
  if (HMETAFILE w = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data())) {
    DeleteMetaFile(w);
    return 2;
  }
  if (HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data())) {
    DeleteEnhMetaFile(e);
    return 1;
  }
  return 0;
}

HENHMETAFILE Wmf_ToEnh(const char* path) {
  std::vector<unsigned char> b;
  if (!ReadFile(path, b)) return 0;
  if (IsPlaceable(b)) {
    // The bounds are signed 16-bit units; their extent over units per inch gives inches, and times
    // 2540 gives hundredths of a millimetre. For example, an extent of 2880 at 1440 units per inch
    // is 2 inches, or 5080.
    int left = S16(b.data() + 6), top = S16(b.data() + 8), right = S16(b.data() + 10), bottom = S16(b.data() + 12);
    // Taken as unsigned, so values of 0x8000 and above stay positive.
    unsigned upi = static_cast<uint16_t>(S16(b.data() + 14));
    // No units per inch gives no picture size: the file is refused.
    if (upi == 0) return 0;
    METAFILEPICT mfp{MM_ANISOTROPIC,
                     static_cast<LONG>(std::round(std::abs(right - left) / double(upi) * 2540)),
                     static_cast<LONG>(std::round(std::abs(bottom - top) / double(upi) * 2540)), 0};
    return SetWinMetaFileBits(static_cast<UINT>(b.size() - kPlaceableSize), b.data() + kPlaceableSize, 0, &mfp);
  }
  return SetWinMetaFileBits(static_cast<UINT>(b.size()), b.data(), 0, nullptr);
}

HENHMETAFILE Meta_OpenEnh(const char* path) {
  switch (Meta_Classify(path)) {
    // Every open reads the file once in Meta_Classify and again to build the handle.
    case 1: return GetEnhMetaFileA(path);
    case 2: case 3: return Wmf_ToEnh(path);
    default: return 0;
  }
}

int Meta_GetHeader(const char* path, ENHMETAHEADER* out) {
  if (!path) return -9501;
  // Without an output, only the file's first bytes and its size are checked, so no GDI handle is
  // built.
  if (!out) return IsMetaFile(path) ? 0 : -9532;
  EmfHandle emf(Meta_OpenEnh(path));
  if (!emf.h) return -9502;
  // Cleared first so that a failed read leaves no stale fields.
  std::memset(out, 0, sizeof(*out));
  if (GetEnhMetaFileHeader(emf.h, sizeof(*out), out) == 0) return -9503;
  return 0;
}

int Meta_Check(const char* path) { return path ? Meta_GetHeader(path, nullptr) : -9532; }

int Meta_GetBounds(const char* path, RECT* out) {
  ENHMETAHEADER h;
  // When out is null, null is passed on, which turns the call into the header-only check; h is
  // read only when it was filled.
  int rc = Meta_GetHeader(path, out ? &h : nullptr);
  if (rc == 0 && out) *out = h.rclBounds;
  return rc;
}

int Meta_GetFramePixels(const char* path, RECT* out) {
  ENHMETAHEADER h;
  int rc = Meta_GetHeader(path, out ? &h : nullptr);
  if (rc != 0 || !out) return rc;
  if (h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0 || h.szlMillimeters.cx <= 0 || h.szlMillimeters.cy <= 0)
    return -9503;
  // rclFrame is in hundredths of a millimetre, and the factor is reference pixels per hundredth of
  // a millimetre. For example, 1920 pixels over 508 mm gives 0.037795, so a frame right of 2540
  // becomes 96.
  double kx = 0.00001 * (double(h.szlDevice.cx) / h.szlMillimeters.cx * 1000);
  double ky = 0.00001 * (double(h.szlDevice.cy) / h.szlMillimeters.cy * 1000);
  // Clamped before the cast so that a huge frame cannot overflow LONG.
  auto r = [](double v) { return static_cast<LONG>(std::clamp(std::round(v), -2147483647.0, 2147483647.0)); };
  *out = RECT{r(h.rclFrame.left * kx), r(h.rclFrame.top * ky), r(h.rclFrame.right * kx), r(h.rclFrame.bottom * ky)};
  return 0;
}

int Meta_Play(HDC dc, const RECT* rect, const char* path) {
  if (!path || !rect) return -9504;
  EmfHandle emf(Meta_OpenEnh(path));
  if (!emf.h) return -9505;
  // The DC is restored only when SaveDC returned a level.
  int saved = SaveDC(dc);
  BOOL ok = PlayEnhMetaFile(dc, emf.h, rect);
  if (saved) RestoreDC(dc, saved);
  return ok ? 0 : -9005;
}

int Meta_PlayFit(HDC dc, int x1, int y1, int x2, int y2, int anchor, const char* path) {
  // Inclusive sizes are counted in 64 bits so that x2 - x1 cannot overflow int.
  int64_t aw = int64_t{x2} - x1 + 1, ah = int64_t{y2} - y1 + 1;
  if (aw <= 0 || ah <= 0) return -9509;
  RECT f;
  int rc = Meta_GetFramePixels(path, &f);
  if (rc != 0) return rc;
  int64_t pw = int64_t{f.right} - f.left + 1, ph = int64_t{f.bottom} - f.top + 1;
  if (pw <= 0 || ph <= 0) return -9507;
  double scale = std::min(double(aw) / pw, double(ah) / ph);
  // Written as a negation so that a NaN scale is refused too.
  if (!(scale > 0.00001)) return -9508;
  int64_t dw = std::llround(pw * scale), dh = std::llround(ph * scale);
  int64_t fx = aw - dw, fy = ah - dh;
  int64_t x = x1 + fx / 2, y = y1 + fy / 2;  // centred
  // Take the area 0..199 by 0..99 and a 100 by 100 frame: the scale is min(2, 1) = 1, the spare
  // space is fx 100 and fy 0, and the centred x is 50. Anchor 3 moves x to 100, giving the rect
  // 100, 0, 199, 99. Anchors 6 to 9 move one axis and leave the other centred.
  switch (anchor) {
    case 2: x = x1; y = y1; break;
    case 3: x = x1 + fx; y = y1; break;
    case 4: x = x1; y = y1 + fy; break;
    case 5: x = x1 + fx; y = y1 + fy; break;
    case 6: x = x1; break;
    case 7: x = x1 + fx; break;
    case 8: y = y1; break;
    case 9: y = y1 + fy; break;
    default: break;
  }
  // Right and bottom are inclusive, hence the - 1 on each.
  RECT r{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + dw - 1), static_cast<LONG>(y + dh - 1)};
  return Meta_Play(dc, &r, path);
}
