/*
 * Renders a metafile into a 24-bit BMP one band at a time. It reads the band sizes from
 * VEKEXT.INI, creates a zero-filled target and opens the metafile. Each band is a fresh DIB
 * section into which the whole picture is played with the window origin moved to the band's
 * corner; the band's part is then written into the file. Handle wrappers release the metafile and
 * each band's DC on every return, and a failure after the target exists deletes it.
 */
#include "driver/common/meta_band.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawlib/mem_dc.h"
#include "drawlib/meta_files.h"
#include "driver/common/bmp_file_ops.h"
#include "driver/common/dib_put.h"
#include "maker/settings/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/ini.h"

namespace {

// With no file the fallback is used; a value outside low..high also falls back, so BND_SIZE_X=50
// keeps 2500.
int ReadRanged(const char* key, int fallback, int low, int high, const std::string& file) {
  if (file.empty()) return fallback;
  // GetPrivateProfileInt returns an unsigned value; cast to int, a huge entry turns negative and
  // fails the range check.
  int v = static_cast<int>(GetPrivateProfileInt("META_BND_SIZE", key, fallback, file.c_str()));
  return v >= low && v <= high ? v : fallback;
}

}  // namespace

MetaEmfHandle::~MetaEmfHandle() {
  if (h) DeleteEnhMetaFile(h);
}

MetaBandDc::~MetaBandDc() {
  if (dc) Dib_DeleteMemDC(dc, bitmap);
}

MetaBandSize MetaBand_ReadBandSize() {
  MetaBandSize s;
  char folder[MAX_PATH] = "";
  std::string file;
  crt_stat_t st{};
  // The file is used only when it exists; otherwise every size keeps its default.
  if (VekIni_GetVekDir(folder)) {
    file = std::string(folder) + "\\VEKEXT.INI";
    if (crt_stat(file.c_str(), &st) != 0) file.clear();
  }
  s.x = ReadRanged("BND_SIZE_X", s.x, 100, 10000, file);
  s.y = ReadRanged("BND_SIZE_Y", s.y, 100, 10000, file);
  s.mono_x = ReadRanged("BND_SIZE_MonoX", s.mono_x, 1000, 100000, file);
  s.mono_y = ReadRanged("BND_SIZE_MonoY", s.mono_y, 1000, 100000, file);
  return s;
}

int MetaBand_CreateTarget(int width, int height, int bits, const char* path) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biCompression = BI_RGB;
  // Every non-zero code of BmpFile_CreateFilled becomes -1.
  return BmpFile_CreateFilled(path, &h, 0) == 0 ? 0 : -1;
}

int MetaBand_Render(const char* metafile, const char* bmp_path, const SIZE* target, const POINT* source_offset,
                    const SIZE* source_size, int play_mode, const COLORREF* background) {
  if (!metafile || !bmp_path) return kMetaBandBadArgs;
  const MetaBandSize band = MetaBand_ReadBandSize();
  RECT frame{};
  // A metafile whose frame cannot be read is refused before the target is created.
  if (Meta_GetFramePixels(metafile, &frame) != 0) return kMetaBandNoSize;
  // Only the enhanced player takes plain Windows metafiles.
  if (play_mode != 1 && Meta_Classify(metafile) == 2) return kMetaBandNoSize;
  // The frame corners are inclusive, so a frame from 0 to 99 is 100 pixels wide; int64 keeps the
  // subtraction from overflowing.
  const int64_t frame_w = int64_t{frame.right} - frame.left + 1, frame_h = int64_t{frame.bottom} - frame.top + 1;
  SIZE src = source_size ? *source_size : SIZE{static_cast<LONG>(frame_w), static_cast<LONG>(frame_h)};
  POINT off = source_offset ? *source_offset : POINT{0, 0};
  // The target defaults to the source size, which is 1:1.
  SIZE dst = target ? *target : src;
  // Checked after the defaults, so a zero or negative size is refused before any file exists.
  if (src.cx < 1 || src.cy < 1 || dst.cx < 1 || dst.cy < 1) return kMetaBandBadArgs;

  if (MetaBand_CreateTarget(dst.cx, dst.cy, 24, bmp_path) != 0) return kMetaBandTarget;
  // Deletes the half-written target; the handle wrappers free the metafile and band DC as the
  // scope ends.
  auto fail = [&](int code) {
    crt_remove(bmp_path);
    return code;
  };
  MetaEmfHandle emf;
  emf.h = Meta_OpenEnh(metafile);
  if (!emf.h) return fail(kMetaBandNoSize);

  // The whole picture in target pixels (inclusive corners): the source part
  // lands on (0, 0)..(dst - 1).
  const double kx = double(dst.cx) / src.cx, ky = double(dst.cy) / src.cy;
  // Example: offset 50, source 100, target 200 gives kx 2 and left -100, so frame pixel 50 lands
  // on target pixel 0.
  const double left = -off.x * kx, top = -off.y * ky;
  const RECT picture{static_cast<LONG>(std::lround(left)), static_cast<LONG>(std::lround(top)),
                     static_cast<LONG>(std::lround(left + frame_w * kx) - 1),
                     static_cast<LONG>(std::lround(top + frame_h * ky) - 1)};

  // A band is never larger than the target: a small picture needs no page-sized DIB.
  const int bw = std::min<int>(band.x, dst.cx), bh = std::min<int>(band.y, dst.cy);
  // One header serves every band, since each band has the same size.
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = bw;
  info.bmiHeader.biHeight = bh;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Bands tile the target row by row; the last band in a row or column can reach past the target's
  // edge.
  for (int by = 0; by < dst.cy; by += bh) {
    for (int bx = 0; bx < dst.cx; bx += bw) {
      // A new DIB per band, released at the end of each iteration.
      MetaBandDc b;
      if (Dib_CreateSection(0, &info, &b.dc, &b.bitmap, nullptr) != 0) return fail(kMetaBandNoDib);
      if (background)
        Dib_FillColor(b.dc, b.bitmap, GetRValue(*background), GetGValue(*background), GetBValue(*background));
      // Moving the window origin maps target pixel (bx, by) to the DIB's (0, 0), so the same
      // picture rectangle serves every band.
      SetWindowOrgEx(b.dc, bx, by, nullptr);
      if (!PlayEnhMetaFile(b.dc, emf.h, &picture)) return fail(kMetaBandPlay);
      SetWindowOrgEx(b.dc, 0, 0, nullptr);
      // Clips the last bands: with a target 6000 wide and bands 2500 wide, the band at 5000 keeps
      // 1000 columns.
      const RECT part{0, 0, std::min(bw, dst.cx - bx), std::min(bh, dst.cy - by)};
      if (BmpFile_PutDib(bmp_path, POINT{bx, by}, b.dc, b.bitmap, &part, nullptr, nullptr, 0) != 0)
        return fail(kMetaBandWrite);
    }
  }
  // 0 once every band has been written.
  return 0;
}
