/*
 * Resamples a rectangle of a source bitmap to an output resolution by nearest pixel and writes the
 * result as a bitmap file. 24-bit sources are mapped to the 256 paint colours at 8 bits, and
 * palette sources keep their palette. Dib2Cmyk_Main reads the parameter file and reports the exit
 * code with its reason. Dib2Cmyk_Convert checks the resolution, the enlargement and the output
 * size first. It then writes the header to a temporary file beside the output, appends the rows
 * bottom first and renames the file into place.
 */
#include "outside/rasterstages/dib2cmyk.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmp_rect.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/bmpimg/file_guard.h"
#include "drawlib/paint.h"
#include "outside/rasterstages/stage_arguments.h"
#include "outside/rasterstages/stage_bitmap.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kProgram = {
    "dib2cmyk",
    "usage: dib2cmyk PARAMETER-FILE\n"
    "Resamples the source rectangle the parameter file names to its output resolution and\n"
    "writes the converted bitmap (stand-in of the outside colour converter).\n"
    "Exit status: 0 written; 1 arguments or parameter file; 2 the source cannot be read;\n"
    "3 the output was not written.\n"};

// The 256 paint colours, and the entry nearest each colour met (squared
// distance, first wins), kept per colour.
class PaintMap {
 public:
  // Fails when any of the 256 paint colours cannot be read. The colours are kept in RGBQUAD's
  // blue-green-red order.
  bool Load() {
    for (int i = 0; i < 256; ++i) {
      uint8_t r, g, b;
      if (!VekDev_Read_HPCPAINT_RGB(i, &r, &g, &b)) return false;
      palette_[i] = RGBQUAD{b, g, r, 0};
    }
    return true;
  }
  const RGBQUAD* Palette() const { return palette_; }
  uint8_t Index(uint8_t b, uint8_t g, uint8_t r) {
    // The key packs blue, green and red into 24 bits. A colour met again is answered from the
    // cache without the 256-entry scan.
    const uint32_t key = b | g << 8 | r << 16;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 256; ++i) {
      const long dr = r - palette_[i].rgbRed, dg = g - palette_[i].rgbGreen, db = b - palette_[i].rgbBlue;
      const long d = dr * dr + dg * dg + db * db;
      // The comparison is strict, so on a tie the lowest index stays.
      if (best_d < 0 || d < best_d) {
        best_d = d;
        best = i;
      }
    }
    cache_[key] = static_cast<uint8_t>(best);
    return static_cast<uint8_t>(best);
  }

 private:
  RGBQUAD palette_[256] = {};
  std::unordered_map<uint32_t, uint8_t> cache_;
};

}  // namespace

int Dib2Cmyk_Convert(const RastPrmDib2Cmyk& p, std::string* why) {
  const RastStageInfo info = RastStage_LoadInfo(p.sourcePath, why);
  if (!info) return kDib2CmykSource;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bits = h.biBitCount;
  const BmpPoint from{static_cast<int>(p.startX), static_cast<int>(p.startY)};
  const BmpPoint to{static_cast<int>(p.endX), static_cast<int>(p.endY)};
  uint64_t in_bytes = 0;
  std::unique_ptr<BmpRect, int (*)(BmpRect*)> rows(BmpRect_Open(p.sourcePath.c_str(), &from, &to, &in_bytes),
                                                   &BmpRect_Close);
  if (!rows) {
    *why = "cannot read the rectangle of " + p.sourcePath;
    return kDib2CmykSource;
  }
  // top and bottom are both rows of the rectangle, hence the + 1.
  const int64_t w = rows->width, ht = rows->top - rows->bottom + 1;
  if (!(static_cast<double>(p.outputResolution) <= kRastStageMaxResolution)) {
    *why = "the output resolution " + std::to_string(p.outputResolution) +
           " pixels a metre is beyond what a device takes (at most 188976, 4800 dpi)";
    return kDib2CmykArguments;
  }
  // Only the horizontal resolution sets the factor, and it serves both directions. A source
  // without a resolution (0 or less) keeps its pixel count. Example: 11811 to 23622 pixels a metre
  // gives factor 2.
  const double factor = h.biXPelsPerMeter > 0 ? static_cast<double>(p.outputResolution) / h.biXPelsPerMeter : 1.0;
  if (factor > kRastStageMaxEnlargement) {
    *why = "the source " + p.sourcePath + " at " + std::to_string(h.biXPelsPerMeter) +
           " pixels a metre would be enlarged " + std::to_string(static_cast<long long>(factor)) +
           " times to the output resolution (at most 64)";
    return kDib2CmykSource;
  }
  // Rounded half up: 101 pixels at factor 1.5 is 151.5, which becomes 152.
  const double W = std::trunc(static_cast<double>(w) * factor + 0.5), H = std::trunc(static_cast<double>(ht) * factor + 0.5);
  // Refused when no pixel is left or when a side passes LONG's range.
  if (!(W >= 1) || !(H >= 1) || W > 0x7FFFFFFF || H > 0x7FFFFFFF) {
    *why = "the output resolution " + std::to_string(p.outputResolution) + " leaves no pixel";
    return kDib2CmykOutput;
  }
  // A 24-bit source is sized at 8 bits, the depth it is written at.
  if (static_cast<double>(Bmp_RowBytes64(static_cast<int64_t>(W), h.biBitCount == 24 ? 8 : h.biBitCount)) * H >
      kRastStageMaxOutputBytes) {
    *why = "the output of " + std::to_string(static_cast<long long>(W)) + " x " +
           std::to_string(static_cast<long long>(H)) + " pixels is larger than a bitmap file can hold";
    return kDib2CmykOutput;
  }
  const auto out_w = static_cast<int64_t>(W), out_h = static_cast<int64_t>(H);
  PaintMap paint;
  // The paint colours are needed, and read, only for 24-bit sources.
  if (bits == 24 && !paint.Load()) {
    *why = "cannot read the paint colours (HPCPAINT)";
    return kDib2CmykOutput;
  }
  // The output: palette images keep their palette, 24-bit ones take the
  // paint colours at 8 bits.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } out{};
  // The source header is copied first, so fields not set below keep the source's values.
  out.h = h;
  out.h.biSize = 40;
  out.h.biWidth = static_cast<LONG>(out_w);
  out.h.biHeight = static_cast<LONG>(out_h);
  out.h.biBitCount = static_cast<WORD>(bits == 24 ? 8 : bits);
  out.h.biClrUsed = bits == 24 ? 256 : static_cast<DWORD>(Dib_ColorCount(&h));
  out.h.biClrImportant = 0;
  // Both directions get the output resolution, although only X set the factor.
  out.h.biXPelsPerMeter = out.h.biYPelsPerMeter = static_cast<LONG>(p.outputResolution);
  const int out_bits = out.h.biBitCount;
  const uint64_t out_bytes = Bmp_RowBytes64(out_w, out_bits);
  // Row bytes include each row's padding.
  out.h.biSizeImage = static_cast<DWORD>(out_bytes * static_cast<uint64_t>(out_h));
  if (bits == 24) std::copy(paint.Palette(), paint.Palette() + 256, out.colors);
  else std::copy(info->bmiColors, info->bmiColors + Dib_ColorCount(&h), out.colors);
  const std::string temp = RastStage_TempBeside(p.outputPath);
  BmpFileGuard file{temp.c_str()};
  if (BmpImg_SaveHeader(reinterpret_cast<BITMAPINFO*>(&out), temp.c_str()) != 0) {
    *why = "cannot write " + p.outputPath;
    return kDib2CmykOutput;
  }
  // Rows are appended after the header that BmpImg_SaveHeader wrote.
  file.file = crt_fopen(temp.c_str(), "ab");
  if (!file.file) {
    *why = "cannot write " + p.outputPath;
    return kDib2CmykOutput;
  }
  // Nearest pixels: output pixel i takes source pixel trunc(i x n / N), in
  // both directions; source rows come bottom first, once each.
  std::vector<uint8_t> in(in_bytes + 4), row(out_bytes + 4);
  int64_t have = -1;
  for (int64_t y = 0; y < out_h; ++y) {
    // Example: 100 source rows to 150 rows read source rows 0, 0, 1, 2, 2, 3 and so on. want never
    // decreases, so each source row is read once, in order.
    const int64_t want = y * ht / out_h;
    while (have < want) {
      if (BmpRect_ReadRow(in.data(), rows.get()) != 1) {
        *why = "cannot read the rows of " + p.sourcePath;
        return kDib2CmykSource;
      }
      ++have;
    }
    // Zeroing also makes the padding bytes of each row 0.
    std::fill(row.begin(), row.end(), 0);
    for (int64_t x = 0; x < out_w; ++x) {
      const int64_t sx = x * w / out_w;
      if (bits == 24) {
        // A 24-bit source pixel is 3 bytes in blue, green, red order, as Index takes them.
        const uint8_t* s = in.data() + sx * 3;
        row[static_cast<size_t>(x)] = paint.Index(s[0], s[1], s[2]);
      } else if (bits == 8) {
        row[static_cast<size_t>(x)] = in[static_cast<size_t>(sx)];
      } else {
        Bmp_SetPaletteIndex(row.data(), static_cast<uint64_t>(x), 1, Bmp_PaletteIndex(in.data(), static_cast<uint64_t>(sx), 1));
      }
    }
    // The whole padded row is written.
    if (std::fwrite(row.data(), 1, out_bytes, file.file) != out_bytes) {
      *why = "cannot write " + p.outputPath;
      return kDib2CmykOutput;
    }
  }
  // Buffered rows may fail only at close, so the close is checked.
  if (!file.Close()) {
    *why = "cannot write " + p.outputPath;
    return kDib2CmykOutput;
  }
  // keep is set only once the file is complete and closed, just before it is renamed.
  file.keep = true;
  if (!RastStage_PutInPlace(temp, p.outputPath)) {
    *why = "cannot write " + p.outputPath;
    return kDib2CmykOutput;
  }
  return kDib2CmykDone;
}

int Dib2Cmyk_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  int rc = 0;
  // Anything but exactly one argument ends here with the code RastStage_OneFileArgument gives.
  if (!RastStage_OneFileArgument(argc, argv, kProgram, "one parameter file is needed", kDib2CmykArguments, &rc))
    return rc;
  RastPrmDib2Cmyk p;
  std::string why;
  // A parameter file that cannot be read or used exits with kDib2CmykArguments.
  if (!RastPrm_ReadDib2Cmyk(argv[1], &p, &why)) return RastStage_Report(kProgram, kDib2CmykArguments, why);
  return RastStage_Report(kProgram, Dib2Cmyk_Convert(p, &why), why);
}
