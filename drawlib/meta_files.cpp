// Metafile pictures: recognised, converted to enhanced metafiles and
// played fitted into an area.
#include "drawlib/meta_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawlib/whole_file.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr size_t kPlaceableSize = 22;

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

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
  return path && WholeFile_Read(path, &out);
}

// A Windows metafile behind the 22-byte placeable header.
bool IsPlaceable(const std::vector<unsigned char>& b) {
  return b.size() > kPlaceableSize && U32(b.data()) == kWmfPlaceableKey;
}

// Frees the metafile handle at the end of a scope.
struct EmfHandle {
  HENHMETAFILE h = 0;
  explicit EmfHandle(HENHMETAFILE v) : h(v) {}
  ~EmfHandle() {
    if (h) DeleteEnhMetaFile(h);
  }
  EmfHandle(const EmfHandle&) = delete;
  EmfHandle& operator=(const EmfHandle&) = delete;
};

}  // namespace

int Wmf_IsPlaceable(const char* path) {
  std::vector<unsigned char> b;
  if (!ReadFile(path, b)) return 0;
  return IsPlaceable(b) ? 1 : 0;
}

int Meta_Classify(const char* path) {
  std::vector<unsigned char> b;
  if (!ReadFile(path, b)) return 0;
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
    int left = S16(b.data() + 6), top = S16(b.data() + 8), right = S16(b.data() + 10), bottom = S16(b.data() + 12);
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
    case 1: return GetEnhMetaFileA(path);
    case 2: case 3: return Wmf_ToEnh(path);
    default: return 0;
  }
}

int Meta_GetHeader(const char* path, ENHMETAHEADER* out) {
  if (!path) return -9501;
  EmfHandle emf(Meta_OpenEnh(path));
  if (!out) return emf.h ? 0 : -9532;
  if (!emf.h) return -9502;
  std::memset(out, 0, sizeof(*out));
  if (GetEnhMetaFileHeader(emf.h, sizeof(*out), out) == 0) return -9503;
  return 0;
}

int Meta_Check(const char* path) { return path ? Meta_GetHeader(path, nullptr) : -9532; }

int Meta_GetBounds(const char* path, RECT* out) {
  ENHMETAHEADER h;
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
  double kx = 0.00001 * (double(h.szlDevice.cx) / h.szlMillimeters.cx * 1000);
  double ky = 0.00001 * (double(h.szlDevice.cy) / h.szlMillimeters.cy * 1000);
  auto r = [](double v) { return static_cast<LONG>(std::clamp(std::round(v), -2147483647.0, 2147483647.0)); };
  *out = RECT{r(h.rclFrame.left * kx), r(h.rclFrame.top * ky), r(h.rclFrame.right * kx), r(h.rclFrame.bottom * ky)};
  return 0;
}

int Meta_PlayEnum(HDC dc, const RECT* rect, const char* path, ENHMFENUMPROC proc, LPARAM data) {
  if (!path || !rect) return -9504;
  EmfHandle emf(Meta_OpenEnh(path));
  if (!emf.h) return -9505;
  int saved = SaveDC(dc);
  BOOL ok = proc ? EnumEnhMetaFile(dc, emf.h, proc, data, rect) : PlayEnhMetaFile(dc, emf.h, rect);
  if (saved) RestoreDC(dc, saved);
  return ok ? 0 : -9005;
}

int Meta_Play(HDC dc, const RECT* rect, const char* path) { return Meta_PlayEnum(dc, rect, path, nullptr, 0); }

int Meta_PlayFitEnum(HDC dc, int x1, int y1, int x2, int y2, int anchor, const char* path, ENHMFENUMPROC proc,
                     LPARAM data) {
  int64_t aw = int64_t{x2} - x1 + 1, ah = int64_t{y2} - y1 + 1;
  if (aw <= 0 || ah <= 0) return -9509;
  RECT f;
  int rc = Meta_GetFramePixels(path, &f);
  if (rc != 0) return rc;
  int64_t pw = int64_t{f.right} - f.left + 1, ph = int64_t{f.bottom} - f.top + 1;
  if (pw <= 0 || ph <= 0) return -9507;
  double scale = std::min(double(aw) / pw, double(ah) / ph);
  if (!(scale > 0.00001)) return -9508;
  int64_t dw = std::llround(pw * scale), dh = std::llround(ph * scale);
  int64_t fx = aw - dw, fy = ah - dh;
  int64_t x = x1 + fx / 2, y = y1 + fy / 2;  // centred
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
  RECT r{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + dw - 1), static_cast<LONG>(y + dh - 1)};
  return Meta_PlayEnum(dc, &r, path, proc, data);
}

int Meta_PlayFit(HDC dc, int x1, int y1, int x2, int y2, int anchor, const char* path) {
  return Meta_PlayFitEnum(dc, x1, y1, x2, y2, anchor, path, nullptr, 0);
}
