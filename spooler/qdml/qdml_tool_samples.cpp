// The sample documents of `vekqdml sample`.
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/vector_dc.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/paths.h"
#include "spooler/qdml/qdml_tool.h"

namespace {

// One TIFF page of bits 1, 8 or 24, white with a black square of a quarter
// of its width at its centre; dpi 0 writes no resolution.
bool WriteTiffPage(TIFF* tiff, int width, int height, int bits, int dpi) {
  // A 24-bit page has three 8-bit samples; 8-bit grey and 1-bit pages have one sample.
  const int samples = bits == 24 ? 3 : 1;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits == 1 ? 1 : 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  // Bilevel pages as fax images are: min-is-white, a set bit is dark.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               bits == 24 ? PHOTOMETRIC_RGB : bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // CCITT group 4 applies only to bilevel data, so the other depths use LZW.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  // One strip holds the whole image.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  // Each page is written as its own directory, marked as a page.
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  if (dpi > 0) {
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  // For the first page, 1654 x 2339: side 413, left 620, top 963.
  const int side = width / 4, left = (width - side) / 2, top = (height - side) / 2;
  // Bilevel rows pack eight pixels per byte, rounded up: 1654 pixels take 207 bytes.
  const size_t row_bytes = bits == 1 ? static_cast<size_t>((width + 7) / 8) : static_cast<size_t>(width) * samples;
  std::vector<unsigned char> row(row_bytes);
  for (int y = 0; y < height; ++y) {
    const bool band = y >= top && y < top + side;
    for (int x = 0; x < width; ++x) {
      const bool dark = band && x >= left && x < left + side;
      if (bits == 1) {
        // Each byte is cleared when its first pixel comes up. Dark pixels then set bits from the
        // most significant down, and under min-is-white a set bit shows black.
        if (x % 8 == 0) row[x / 8] = 0;
        if (dark) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      } else {
        for (int s = 0; s < samples; ++s) row[static_cast<size_t>(x) * samples + s] = dark ? 0 : 255;
      }
    }
    if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  // Writing the directory ends this page, so the next call's fields start a new one.
  return TIFFWriteDirectory(tiff) == 1;
}

bool WriteTiff(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  // 1654 x 2339 and 1169 x 1654 at 200 dpi are A4 and A5 portrait. The && chain stops at the first
  // page that fails, and the file is closed either way.
  const bool ok = WriteTiffPage(tiff, 1654, 2339, 1, 200) && WriteTiffPage(tiff, 1169, 1654, 8, 200) &&
                  WriteTiffPage(tiff, 600, 400, 24, 0);
  TIFFClose(tiff);
  return ok;
}

// A page of the PDF: a line of text a tenth of the height from the top, the
// black square at the centre and a drawing below it (a red circle on a blue
// cross), so that a converted page shows that text, fills and lines came
// through.
bool DrawSquarePage(HDC dc, double width_mm, double height_mm, int dpi, int page) {
  if (StartPage(dc) <= 0) return false;
  // At 72 dpi, A4 gives w 595 and h 841, so side is 148.
  const int w = static_cast<int>(width_mm / 25.4 * dpi), h = static_cast<int>(height_mm / 25.4 * dpi);
  const int side = w / 4;
  // A negative height asks for a character height of h/24, which is 35 at A4; weight 700 is bold.
  HFONT font = CreateFontA(-h / 24, 0, 0, 0, 700, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  char line[64];
  std::snprintf(line, sizeof line, "見本 PDF %d ページ", page);
  // The text starts an eighth across, at h/10 - h/48 down, which is 84 - 17 = 67 at A4.
  TextOutA(dc, w / 8, h / 10 - h / 48, line, static_cast<int>(std::strlen(line)));
  SelectObject(dc, old_font);
  DeleteObject(font);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, black);
  Rectangle(dc, (w - side) / 2, (h - side) / 2, (w + side) / 2, (h + side) / 2);
  SelectObject(dc, old);
  DeleteObject(black);
  // The circle's centre is 17/20 of the way down with radius h/16: 714 and 52 at A4. The blue
  // cross spans 4r across and 3r down.
  const int cx = w / 2, cy = h * 17 / 20, r = h / 16;
  HPEN blue = CreatePen(PS_SOLID, 3, RGB(0, 0, 255)), red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, blue);
  MoveToEx(dc, cx - 2 * r, cy, nullptr);
  LineTo(dc, cx + 2 * r, cy);
  MoveToEx(dc, cx, cy - r - r / 2, nullptr);
  LineTo(dc, cx, cy + r + r / 2);
  SelectObject(dc, red);
  // The null brush leaves the circle hollow, so the cross shows through it.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(blue);
  DeleteObject(red);
  return EndPage(dc) > 0;
}

bool WritePdf(const std::string& path) {
  gdi::VectorTarget target;
  target.path = path;
  // At 72 dpi one device unit is one point.
  target.dpiX = target.dpiY = 72;
  HDC dc = gdi::CreateVectorDC(target);
  if (!dc) return false;
  DOCINFOA info{sizeof(DOCINFOA), "two", nullptr, nullptr, 0};
  bool ok = StartDocA(dc, &info) > 0 && DrawSquarePage(dc, 210, 297, 72, 1);
  // The second page switches the paper to A5 landscape before it starts.
  target.paperWidthMm = 210, target.paperHeightMm = 148;
  ok = ok && gdi::ResetVectorDC(dc, target) && DrawSquarePage(dc, 210, 148, 72, 2);
  // A failure at any step aborts the document instead of ending it.
  ok = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
  DeleteDC(dc);
  return ok;
}

bool WriteText(const std::string& path) {
  std::string text;
  for (int i = 1; i <= 130; ++i) {
    char line[96];
    // Each line is a three-digit number, a space and a run of # signs, ended by CRLF.
    std::snprintf(line, sizeof line, "%03d ############################################################\r\n", i);
    text += line;
  }
  // Binary mode writes the CRLF bytes unchanged.
  FILE* file = crt_fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Both a short write and a failed close count as failure.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int QdmlTool_WriteSamples(const char* folder, const char** failed) {
  // libtiff and cairo take native paths; the text goes through the kernel.
  const auto native = Kernel_MapPath(folder, PathMust::Exist);
  // The comma operator sets *failed and returns 0. A folder that cannot be mapped is reported
  // under the first file's name.
  if (!native) return *failed = "three.tif", 0;
  if (!WriteTiff(*native + "/three.tif")) return *failed = "three.tif", 0;
  if (!WritePdf(*native + "/two.pdf")) return *failed = "two.pdf", 0;
  // The text file goes through the suite path with a backslash, not the native one.
  if (!WriteText(std::string(folder) + "\\text.qdf")) return *failed = "text.qdf", 0;
  return 1;
}
