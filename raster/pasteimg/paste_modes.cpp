/*
 * Carries out the paste itself, in one of three ways. The 1:1 paste hands the clip rectangle
 * straight to RastImg_PasteFile, with a one-bit palette inked first. The scaled paste splits the
 * clip into tiles and passes each one to PasteImg_PasteTile. That step either loads, inks and
 * scales the tile and pastes the pixels, or in plain mode (material field 1 equal to 1) crops a
 * margin-grown copy, has DIB2CMYK convert it, and pastes the converted file. Temporary files live
 * in TempFile objects, so they are deleted on every return. Codes meaning that nothing landed in
 * the target count as success.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/bmp_files.h"
#include "drawlib/dib_ops.h"
#include "drawlib/programs.h"
#include "drawlib/temp_files.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/files.h"
#include "raster/pasteimg/paste_image.h"
#include "raster/rastimg/file_handles.h"
#include "raster/rastimg/rast_image.h"
#include "spooler/bmp_resolution.h"
#include "spooler/state/vek_state.h"

namespace {

// Scale comparisons allow 0.00001, so a written and re-read scale still counts as equal.
bool Near(double a, double b) { return std::fabs(a - b) <= 0.00001; }

// Success and any code PasteImg_NothingToPaste accepts both give 0; every other code becomes the
// caller's failure code.
int Benign(int rc, int failure) { return rc == 0 || PasteImg_NothingToPaste(rc) ? 0 : failure; }

// Deletes the temporary file when the scope ends.
struct TempFile {
  // Empty until TmpFile_Create fills it, so a TempFile whose creation failed deletes nothing.
  char path[MAX_PATH] = "";
  ~TempFile() {
    if (path[0]) DeleteFile(path);
  }
};

RGBQUAD Ink(const RastPrmPasteImg& p) {
  // RGBQUAD stores blue, green, red, reserved, so the ink's channels go in reverse order.
  return RGBQUAD{static_cast<BYTE>(p.inkBlue), static_cast<BYTE>(p.inkGreen), static_cast<BYTE>(p.inkRed), 0};
}
bool IsWhite(const RGBQUAD& q) { return q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255; }

// A one-bit palette whose entry that is not white takes the ink; a palette
// with no white entry, or two, stays as it is. A table of one entry (a
// colours-used count of 1) is that entry alone: its other index has no
// colour of its own to change.
void InkPalette(RGBQUAD* palette, int count, const RastPrmPasteImg& p) {
  if (count < 2) {
    if (count == 1 && !IsWhite(palette[0])) palette[0] = Ink(p);
    return;
  }
  // For example, palette {white, black} gives index 1 the ink; {white, white} and {black, red} are
  // left unchanged.
  if (IsWhite(palette[0]) != IsWhite(palette[1])) palette[IsWhite(palette[0]) ? 1 : 0] = Ink(p);
}

}  // namespace

int PasteImg_Paste1to1(const RastPrmPasteImg& p) {
  rastimg::InfoPtr info;
  if (rastimg::LoadInfo(p.imagePath.c_str(), &info) != 0) return kPasteImgSourceHeader;
  const COLORREF white = RGB(p.transparentRed, p.transparentGreen, p.transparentBlue);
  // Only a converted metafile gets a transparent colour; any other image covers the target where
  // it lands.
  const COLORREF* transparent = p.metafile ? &white : nullptr;
  const BmpPoint at{static_cast<int>(p.positionX), static_cast<int>(p.positionY)};
  const BmpPoint from{static_cast<int>(p.clipStartX), static_cast<int>(p.clipStartY)};
  const BmpPoint to{static_cast<int>(p.clipEndX), static_cast<int>(p.clipEndY)};
  int rc;
  if (info->bmiHeader.biBitCount == 1) {
    // The palette is copied into a local array, so the image file's own colours are never changed.
    const int count = std::min(Dib_ColorCount(&info->bmiHeader), 2);
    RGBQUAD palette[2] = {};
    std::copy_n(info->bmiColors, count, palette);
    InkPalette(palette, count, p);
    rc = RastImg_PasteFile(p.targetPath.c_str(), &at, p.imagePath.c_str(), &from, &to, transparent, palette, count);
  } else {
    // The preparation applied the image's own gamma.
    const double one = 1.0;
    rc = RastImg_PasteFile(p.targetPath.c_str(), &at, p.imagePath.c_str(), &from, &to, transparent, &one,
                           kRastImgGammaCount);
  }
  return Benign(rc, kPasteImgFileToFile);
}

int PasteImg_PasteScaled(const RastPrmPasteImg& p) {
  const double sx = p.scaleX, sy = p.scaleY;
  // A zero scale is refused only when both scales are zero.
  if (Near(sx, 0) && Near(sy, 0)) return kPasteImgZeroScale;
  BITMAPINFOHEADER h{};
  if (Bmp_ReadInfoHeader(p.imagePath.c_str(), &h) != 0) return kPasteImgSourceHeader;
  const bool plain = p.material.lead == 1;
  // A plain paste at one shared scale is never split, as INT_MAX exceeds any clip. Any other paste
  // keeps tiles to at most 2000 pixels.
  const double limit = plain && Near(sx, sy) ? static_cast<double>(INT_MAX) : 2000;
  // The clip rectangle ordered and limited to the image.
  const int x0 = std::max(0L, std::min(p.clipStartX, p.clipEndX)), y0 = std::max(0L, std::min(p.clipStartY, p.clipEndY));
  const int x1 = static_cast<int>(std::min<long>(std::max(p.clipStartX, p.clipEndX), h.biWidth - 1));
  const int y1 = static_cast<int>(std::min<long>(std::max(p.clipStartY, p.clipEndY), rastimg::Height(h) - 1));
  const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
  if (cw < 1 || ch < 1) return kPasteImgDone;
  double tw, th;
  if (sx > 1 || sy > 1) {
    // When enlarging, a tile is sized so that its scaled width stays under the limit. For example,
    // sx 3 and cw 1000 give 3000, which is at or over 2000, so tw is trunc(2000 / 3) = 666. A
    // scale over 2000 makes the tile zero wide and ends the paste with 105.
    tw = limit <= sx * cw ? std::trunc(limit / sx) : cw;
    th = limit <= sy * ch ? std::trunc(limit / sy) : ch;
  } else {
    tw = std::min<double>(limit, cw);
    th = std::min<double>(limit, ch);
  }
  if (tw < 1 || th < 1) return kPasteImgTileTooSmall;
  const int tile_w = static_cast<int>(tw), tile_h = static_cast<int>(th);
  // Each tile reaches one output pixel further, so scaled tiles meet
  // without a gap.
  const int ext_x = sx < 1 ? static_cast<int>(std::lround(1 / sx)) : 1;
  const int ext_y = sy < 1 ? static_cast<int>(std::lround(1 / sy)) : 1;
  // The loop counters are 64-bit because x0 + tile_w would overflow int when a plain tile is
  // INT_MAX wide.
  for (int64_t i = 0; static_cast<int64_t>(y0) + i * tile_h <= y1; ++i) {
    for (int64_t j = 0; static_cast<int64_t>(x0) + j * tile_w <= x1; ++j) {
      // Checked before each tile; a stop returns success with the tiles already pasted left in the
      // target.
      if (VekState_StopGet(p.machineId)) return kPasteImgDone;
      // The tile's offset is scaled from the clip start: tile 1 of a 666-pixel tile at sx 3 lands
      // 1998 pixels right of positionX.
      const BmpPoint at{static_cast<int>(std::lround(static_cast<double>(j * tile_w) * sx) + p.positionX),
                        static_cast<int>(std::lround(static_cast<double>(i * tile_h) * sy) + p.positionY)};
      const BmpPoint from{static_cast<int>(x0 + j * tile_w), static_cast<int>(y0 + i * tile_h)};
      const BmpPoint to{static_cast<int>(std::min<int64_t>(from.x + tile_w - 1 + ext_x, x1)),
                        static_cast<int>(std::min<int64_t>(from.y + tile_h - 1 + ext_y, y1))};
      const int rc = PasteImg_PasteTile(p, at, from, to);
      if (rc != 0) return rc;
    }
  }
  return kPasteImgDone;
}

int PasteImg_PasteTile(const RastPrmPasteImg& p, const BmpPoint& at, const BmpPoint& from, const BmpPoint& to) {
  if (p.material.lead == 1) return PasteImg_PlainPaste(p, at, from, to);
  BITMAPINFOHEADER target{};
  // The target header is read only to catch an unreadable target before the tile is loaded.
  if (Bmp_ReadInfoHeader(p.targetPath.c_str(), &target) != 0) return kPasteImgTargetHeader;
  void* pixels = nullptr;
  BITMAPINFO* raw = nullptr;
  if (PasteImg_LoadTile(p.imagePath.c_str(), from, to, &raw, &pixels) != 0) return kPasteImgLoad;
  rastimg::InfoPtr info(raw);
  rastimg::BitsPtr bits(pixels);
  const int depth = info->bmiHeader.biBitCount;
  if (depth == 1) InkPalette(info->bmiColors, Dib_ColorCount(&info->bmiHeader), p);
  const COLORREF white = RGB(p.transparentRed, p.transparentGreen, p.transparentBlue);
  // Unlike the 1:1 paste, a one-bit tile never gets a transparent colour here.
  const COLORREF* transparent = p.metafile && depth > 1 ? &white : nullptr;
  // Ownership is released because Dib_Scale may replace both buffers. It is taken back before the
  // result is checked, so the buffers are freed on failure too.
  raw = info.release();
  pixels = bits.release();
  int rc = Dib_Scale(&raw, &pixels, p.scaleX, p.scaleY, depth == 1 ? 1 : 3);
  info.reset(raw);
  bits.reset(pixels);
  if (rc == -9291) return kPasteImgDone;  // the tile scaled to nothing
  if (rc != 0) return kPasteImgScale;
  rc = RastImg_PasteDib(p.targetPath.c_str(), &at, info.get(), bits.get(), transparent);
  return Benign(rc, kPasteImgPaste);
}

int PasteImg_PlainPaste(const RastPrmPasteImg& p, const BmpPoint& at, const BmpPoint& from, const BmpPoint& to) {
  // A zero scale, or a rectangle outside the image, pastes nothing and returns 0.
  if (Near(p.scaleX, 0) || Near(p.scaleY, 0)) return 0;
  BITMAPINFOHEADER h{};
  if (Bmp_ReadInfoHeader(p.imagePath.c_str(), &h) != 0) return kPasteImgSourceHeader;
  BmpPoint start{}, end{};
  if (Dib_ClipRect(&h, &from, &to, &start, &end) != 0) return 0;
  // The copy reaches 10 pixels further on each side, cut at the image edge; the margins record how
  // far it actually grew. A start x of 4 gives margin 4.
  const BmpPoint grown_from{std::max(0, start.x - 10), std::max(0, start.y - 10)};
  const BmpPoint grown_to{std::min(h.biWidth - 1, end.x + 10), std::min(rastimg::Height(h) - 1, end.y + 10)};
  const int margin_x = start.x - grown_from.x, margin_y = start.y - grown_from.y;
  TempFile src, cmy;
  const int mid = static_cast<int>(p.machineId);
  if (!TmpFile_Create(mid, "SRC", src.path)) return -1;
  int rc = PasteImg_CropFile(p.imagePath.c_str(), grown_from, grown_to, src.path);
  if (rc != 0) return rc;
  if (h.biBitCount == 1 && (rc = RastImg_InkColor(src.path, p.inkRed, p.inkGreen, p.inkBlue)) != 0) return rc;
  double remaining = p.scaleX;
  // With unequal scales the copy is scaled in place, and the converter is then told scale 1. With
  // equal scales, the converter does the scaling through the output resolution instead.
  if (!Near(p.scaleX, p.scaleY)) {
    rc = h.biBitCount == 1 ? PasteImg_ScaleFile(src.path, src.path, p.scaleX, p.scaleY, 1)
                           : ImageScaleChange(src.path, src.path, p.scaleX, p.scaleY);
    if (rc != 0) return rc;
    remaining = 1;
  }
  BITMAPINFOHEADER copy{};
  if (Bmp_ReadInfoHeader(src.path, &copy) != 0) return kPasteImgSourceHeader;
  VekBmp_SetResolution(src.path, copy.biXPelsPerMeter, copy.biYPelsPerMeter);
  // For example, 11811 pixels per metre at scale 0.5 gives lround(5905.5) = 5906. A result under 1
  // returns -3.
  const long resolution = std::lround(copy.biXPelsPerMeter * remaining);
  if (resolution < 1) return -3;
  if (!TmpFile_Create(mid, "CMY", cmy.path)) return -2;
  if (PasteImg_RunDib2Cmyk(p, src.path, cmy.path, resolution) != 0) return -2;
  // The clip inside the converted file skips the scaled margins: margin 10, scale 0.5 and a clip
  // 100 wide give 5 to 5 + 50 - 1 = 54.
  const BmpPoint cfrom{static_cast<int>(std::lround(margin_x * p.scaleX)), static_cast<int>(std::lround(margin_y * p.scaleY))};
  const BmpPoint cto{cfrom.x + static_cast<int>(std::lround((end.x - start.x + 1) * p.scaleX)) - 1,
                     cfrom.y + static_cast<int>(std::lround((end.y - start.y + 1) * p.scaleY)) - 1};
  const COLORREF white = RGB(255, 255, 255);
  // The transparent colour here is always white, not the parameter file's, and only for a
  // metafile.
  rc = RastImg_PasteFile(p.targetPath.c_str(), &at, cmy.path, &cfrom, &cto, p.metafile ? &white : nullptr, nullptr, 0);
  return Benign(rc, kPasteImgPaste);
}

int PasteImg_RunDib2Cmyk(const RastPrmPasteImg& p, const char* source, const char* output, long resolution) {
  BITMAPINFOHEADER h{};
  // The whole source goes to DIB2CMYK: the start stays 0 0 and the end is its last column and row.
  if (Bmp_ReadInfoHeader(source, &h) != 0) return -1;
  RastPrmDib2Cmyk prm;
  prm.sourcePath = source;
  prm.endX = h.biWidth - 1;
  prm.endY = rastimg::Height(h) - 1;
  prm.outputPath = output;
  prm.outputResolution = resolution;
  prm.material = p.material;
  TempFile file;
  // The parameter file is deleted when this function returns, after the converter has ended and
  // given its exit code.
  if (!TmpFile_Create(static_cast<int>(p.machineId), "PRM", file.path)) return -1;
  if (!RastPrm_WriteDib2Cmyk(file.path, prm)) return -1;
  // The null argument list end is cast to const char* because the variadic call needs a pointer
  // type there.
  const int rc = static_cast<int>(Exe_Spawn(0, "dib2cmyk", "dib2cmyk", file.path, static_cast<const char*>(nullptr)));
  // Its files go with this run: the trace is what shows afterwards that
  // the image went through the converter.
  DbgPrt_PrintfNmp("PASTEIMG: dib2cmyk %ldx%ld at %ld pixels/m ended with %d\n", static_cast<long>(h.biWidth),
                   static_cast<long>(rastimg::Height(h)), resolution, rc);
  return rc;
}
