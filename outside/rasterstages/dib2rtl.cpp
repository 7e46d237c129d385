/*
 * Converts a rectangle of a BMP into an HP-RTL raster file. Dib2Rtl_Convert checks the parameter
 * block, reads the whole rectangle into memory, then builds each output row by nearest-pixel
 * sampling through the scale and the quarter-turn mapping, packs the row with PackBits and writes
 * it after a command head. 1-bit sources become one bit a pixel, other depths 24-bit RGB rows.
 * Bytes go to a temporary file, which is handed to RastStage_PutInPlace only after it is complete
 * and closed.
 */
#include "outside/rasterstages/dib2rtl.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmp_rect.h"
#include "drawlib/bmpimg/file_guard.h"
#include "outside/rasterstages/stage_arguments.h"
#include "outside/rasterstages/stage_bitmap.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kDib2RtlProgram = {
    "dib2rtl",
    "usage: dib2rtl PARAMETER-FILE\n"
    "Writes the part of the target bitmap the parameter file names as an HP-RTL file,\n"
    "scaled and turned to the sheet's placement (stand-in of the outside converter).\n"
    "Exit status: 0 written; 1 arguments or parameter file; 2 the target cannot be read;\n"
    "3 the RTL file was not written.\n"};

// TIFF PackBits of one row (RTL compression method 2): repeats of three or
// more bytes as runs, the rest as literal groups of at most 128.
void PackBits(const uint8_t* row, size_t n, std::string* out) {
  // Each pass writes one group: a run header of 1 minus the run length followed by the byte, or a
  // literal header of count minus 1 followed by the bytes. For AA AA AA AA 01 02 that gives FD AA,
  // then 01 01 02.
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out->push_back(static_cast<char>(static_cast<int8_t>(1 - static_cast<int>(run))));
      out->push_back(static_cast<char>(row[i]));
      i += run;
      continue;
    }
    size_t start = i, count = 0;
    while (i < n && count < 128) {
      // The literal group stops before three equal bytes so that they start a run on the next
      // pass. It never stops at its first byte, because the run test has just failed there.
      if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
      ++count;
    }
    out->push_back(static_cast<char>(count - 1));
    out->append(reinterpret_cast<const char*>(row + start), count);
  }
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
long RoundPixels(double v) { return static_cast<long>(std::floor(v + 0.5)); }

}  // namespace

int Dib2Rtl_Convert(const RastPrmDib2Rtl& p, std::string* why) {
  // Code 1 is no turn and codes 2 to 4 are one to three quarter turns, as the pixel loop maps
  // them.
  if (p.rotation < 1 || p.rotation > 4) {
    *why = "rotation code " + std::to_string(p.rotation) + " is not 1 to 4";
    return kDib2RtlArguments;
  }
  // The negated tests also reject a NaN scale, which fails every comparison.
  if (!(p.scaleX > 0) || !(p.scaleY > 0) || p.scaleX > kRastStageMaxEnlargement ||
      p.scaleY > kRastStageMaxEnlargement) {
    *why = "the scales must be above 0 and at most 64";
    return kDib2RtlArguments;
  }
  const RastStageInfo info = RastStage_LoadInfo(p.targetPath, why);
  if (!info) return kDib2RtlTarget;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bits = h.biBitCount;
  const BmpPoint from{static_cast<int>(p.areaLeft), static_cast<int>(p.areaBottom)};
  const BmpPoint to{static_cast<int>(p.areaRight), static_cast<int>(p.areaTop)};
  // The edges are inclusive, so equal edges still make a one-pixel region; only reversed edges are
  // empty.
  if (p.areaRight < p.areaLeft || p.areaTop < p.areaBottom) {
    *why = "the region to convert of " + p.targetPath + " is empty";
    return kDib2RtlTarget;
  }
  uint64_t in_bytes = 0;
  std::unique_ptr<BmpRect, int (*)(BmpRect*)> reader(BmpRect_Open(p.targetPath.c_str(), &from, &to, &in_bytes),
                                                     &BmpRect_Close);
  if (!reader) {
    *why = "cannot read the region to convert of " + p.targetPath;
    return kDib2RtlTarget;
  }
  // The row count is inclusive: a top of 9 and a bottom of 0 give 10 rows.
  const int64_t w = reader->width, ht = static_cast<int64_t>(reader->top) - reader->bottom + 1;
  // The region's rows as stored, top row first: the quarter turns read it
  // by columns, so it is held once, no larger than the pass's target.
  const int colours = Dib_ColorCount(&h);
  const size_t stride = static_cast<size_t>(in_bytes);
  std::vector<uint8_t> region(stride * static_cast<size_t>(ht) + 4);
  // The first row read lands in the last slot and each later row one slot higher.
  for (int64_t y = ht - 1; y >= 0; --y) {
    if (BmpRect_ReadRow(region.data() + static_cast<size_t>(y) * stride, reader.get()) != 1) {
      *why = "cannot read the rows of " + p.targetPath;
      return kDib2RtlTarget;
    }
  }
  // An index beyond the palette's colour count reads as black instead of reading past the table.
  auto entry = [&](int index) { return index < colours ? info->bmiColors[index] : RGBQUAD{0, 0, 0, 0}; };
  // Scaled size before the turn, then the raster's size after it.
  const int64_t sw = std::max<long>(1, RoundPixels(static_cast<double>(w) * p.scaleX));
  const int64_t sh = std::max<long>(1, RoundPixels(static_cast<double>(ht) * p.scaleY));
  const bool quarter = p.rotation == 2 || p.rotation == 4;
  // A quarter turn swaps the sides: a 300 x 200 scaled raster with code 2 becomes 200 wide and 300
  // high.
  const int64_t out_w = quarter ? sh : sw, out_h = quarter ? sw : sh;
  // The size limit counts three bytes a pixel even when the raster will be written as monochrome.
  if (out_w > 0x7FFFFFFF || out_h > 0x7FFFFFFF ||
      static_cast<double>(out_w) * static_cast<double>(out_h) * 3 > kRastStageMaxOutputBytes) {
    *why = "the scaled raster of " + std::to_string(out_w) + " x " + std::to_string(out_h) +
           " pixels is larger than a device takes";
    return kDib2RtlOutput;
  }
  if (!(static_cast<double>(h.biXPelsPerMeter) <= kRastStageMaxResolution)) {
    *why = "the target's resolution " + std::to_string(h.biXPelsPerMeter) +
           " pixels a metre is beyond what a device takes (at most 188976, 4800 dpi)";
    return kDib2RtlTarget;
  }
  // 1-bit targets print monochrome: 1 for the darker of the two entries.
  const bool mono = bits == 1;
  auto level = [&](int i) {
    const RGBQUAD c = entry(i);
    return 299 * c.rgbRed + 587 * c.rgbGreen + 114 * c.rgbBlue;
  };
  // Brightness uses 299/587/114 weights. The darker entry gets the ink bit, and when both levels
  // are equal, index 0 does.
  const int darker = level(1) < level(0) ? 1 : 0;
  // 11811 pixels a metre times 0.0254 is 299.9994, which rounds to 300 dpi.
  const long dpi = RoundPixels(static_cast<double>(h.biXPelsPerMeter) * 0.0254);

  std::string head = "\x1b" "E";
  head += "\x1b&u" + std::to_string(dpi) + "D";
  head += "\x1b*t" + std::to_string(dpi) + "R";
  head += "\x1b*r" + std::to_string(out_w) + "S";
  head += "\x1b*r" + std::to_string(out_h) + "T";
  head += "\x1b*p" + std::to_string(p.positionX) + "X";
  head += "\x1b*p" + std::to_string(p.positionY) + "Y";
  if (!mono) head += std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11);
  // This starts raster graphics and selects compression method 2, so every row transfer below
  // carries PackBits data.
  head += "\x1b*r1A\x1b*b2M";

  const std::string temp = RastStage_TempBeside(p.rtlPath);
  BmpFileGuard file{temp.c_str()};
  file.file = crt_fopen(temp.c_str(), "wb");
  if (!file.file || std::fwrite(head.data(), 1, head.size(), file.file) != head.size()) {
    *why = "cannot write " + p.rtlPath;
    return kDib2RtlOutput;
  }
  // Mono rows hold eight pixels a byte, rounded up (10 pixels need 2 bytes); colour rows hold
  // three bytes a pixel.
  const size_t row_bytes = mono ? static_cast<size_t>((out_w + 7) / 8) : static_cast<size_t>(out_w * 3);
  std::vector<uint8_t> row(row_bytes);
  std::string packed;
  for (int64_t Y = 0; Y < out_h; ++Y) {
    // Clearing matters for mono rows, where only ink bits are ever set.
    std::fill(row.begin(), row.end(), 0);
    for (int64_t X = 0; X < out_w; ++X) {
      // (u, v): the pixel of the scaled, unturned raster, v from the top;
      // each code above 1 turns a quarter counter-clockwise.
      int64_t u = X, v = Y;
      if (p.rotation == 2) u = sw - 1 - Y, v = X;
      if (p.rotation == 3) u = sw - 1 - X, v = sh - 1 - Y;
      if (p.rotation == 4) u = Y, v = sh - 1 - X;
      // Nearest source pixel: with u 5, w 3 and sw 6, sx is 15 / 6 = 2.
      const int64_t sx = u * w / sw, sy = v * ht / sh;
      const uint8_t* src = region.data() + static_cast<size_t>(sy) * stride;
      if (bits == 24) {
        const uint8_t* s = src + sx * 3;
        uint8_t* out = row.data() + X * 3;
        // BMP rows store blue, green, red; the RTL row takes red, green, blue.
        out[0] = s[2], out[1] = s[1], out[2] = s[0];
        continue;
      }
      const int index = Bmp_PaletteIndex(src, static_cast<uint64_t>(sx), bits);
      if (mono) {
        // Bits are filled from the most significant end: X 9 goes to byte 1 under mask 0x40.
        if (index == darker) row[static_cast<size_t>(X >> 3)] |= static_cast<uint8_t>(0x80 >> (X & 7));
      } else {
        const RGBQUAD c = entry(index);
        uint8_t* out = row.data() + X * 3;
        out[0] = c.rgbRed, out[1] = c.rgbGreen, out[2] = c.rgbBlue;
      }
    }
    packed.clear();
    PackBits(row.data(), row.size(), &packed);
    // Each row transfer command states the byte count of the packed data that follows it.
    const std::string lead = "\x1b*b" + std::to_string(packed.size()) + "W";
    if (std::fwrite(lead.data(), 1, lead.size(), file.file) != lead.size() ||
        std::fwrite(packed.data(), 1, packed.size(), file.file) != packed.size()) {
      *why = "cannot write " + p.rtlPath;
      return kDib2RtlOutput;
    }
  }
  const std::string tail = "\x1b*rC\x1b" "E";
  if (std::fwrite(tail.data(), 1, tail.size(), file.file) != tail.size() || !file.Close()) {
    *why = "cannot write " + p.rtlPath;
    return kDib2RtlOutput;
  }
  // keep is set only after Close has succeeded; every earlier return leaves it false.
  file.keep = true;
  if (!RastStage_PutInPlace(temp, p.rtlPath)) {
    *why = "cannot write " + p.rtlPath;
    return kDib2RtlOutput;
  }
  return kDib2RtlDone;
}

int Dib2Rtl_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  int rc = 0;
  if (!RastStage_OneFileArgument(argc, argv, kDib2RtlProgram, "one parameter file is needed", kDib2RtlArguments,
                                 &rc))
    return rc;
  RastPrmDib2Rtl p;
  std::string why;
  // A parameter file that cannot be read is reported with the argument code; otherwise the exit
  // code is the conversion's own.
  if (!RastPrm_ReadDib2Rtl(argv[1], &p, &why)) return RastStage_Report(kDib2RtlProgram, kDib2RtlArguments, why);
  return RastStage_Report(kDib2RtlProgram, Dib2Rtl_Convert(p, &why), why);
}
