// RASTER.DRW: the raster road's sample sheet. Its images hold smooth ramps
// and large shapes, so a raster that places them one pixel off still matches
// the monitor's picture inside them; its vectors are thin, so the ink of the
// two pictures can be matched within a pixel or two.
#include "raster/vekrast/raster_sample.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_split.h"

namespace {

using Layout = RastSampleLayout;
using RB = DrawDbRecordBuilder;

struct Rgb {
  uint8_t r, g, b;
};

// A bottom-up Windows bitmap of 1, 8 or 24 bits. `pixel` gives, for (x, y)
// counted from the top-left, the colour (24 bits) or the palette index.
DrawDbBytes Bitmap(int w, int h, int bits, int ppm, const std::vector<Rgb>& palette,
                   const std::function<uint32_t(int, int)>& pixel) {
  const size_t row = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  const size_t offset = 54 + palette.size() * 4;
  DrawDbBytes out(offset + row * static_cast<size_t>(h), 0);
  auto put = [&](size_t at, uint32_t v, size_t n) { std::memcpy(out.data() + at, &v, n); };
  out[0] = 'B', out[1] = 'M';
  put(2, static_cast<uint32_t>(out.size()), 4);
  put(10, static_cast<uint32_t>(offset), 4);
  put(14, 40, 4), put(18, static_cast<uint32_t>(w), 4), put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2), put(28, static_cast<uint32_t>(bits), 2);
  put(34, static_cast<uint32_t>(row * static_cast<size_t>(h)), 4);
  put(38, static_cast<uint32_t>(ppm), 4), put(42, static_cast<uint32_t>(ppm), 4);
  put(46, static_cast<uint32_t>(palette.size()), 4);
  for (size_t i = 0; i < palette.size(); ++i) {
    out[54 + i * 4] = palette[i].b, out[55 + i * 4] = palette[i].g, out[56 + i * 4] = palette[i].r;
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = out.data() + offset + row * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == 24) {
        dst[x * 3] = static_cast<uint8_t>(v), dst[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
        dst[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
      } else if (bits == 8) {
        dst[x] = static_cast<uint8_t>(v);
      } else if (v) {
        dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
  return out;
}

bool WriteSampleFile(const std::string& path, const DrawDbBytes& bytes) {
  HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  return CloseHandle(h) && ok;
}

// The background: red grows to the right, green upward, blue stays.
DrawDbBytes BackImage() {
  return Bitmap(Layout::kBackWidth, Layout::kBackHeight, 24, Layout::kBackPpm, {}, [](int x, int y) {
    const uint32_t r = static_cast<uint32_t>(40 + x * 200 / (Layout::kBackWidth - 1));
    const uint32_t g = static_cast<uint32_t>(40 + (Layout::kBackHeight - 1 - y) * 200 / (Layout::kBackHeight - 1));
    return r << 16 | g << 8 | 160u;
  });
}

// The 1-bit image: a broad border, a broad diagonal and a disc in ink
// (palette entry 0, black; the drawing gives it red), paper elsewhere.
DrawDbBytes InkImage() {
  const int w = Layout::kInkWidth, h = Layout::kInkHeight;
  return Bitmap(w, h, 1, Layout::kInkPpm, {{0, 0, 0}, {255, 255, 255}}, [w, h](int x, int y) -> uint32_t {
    const bool border = x < 40 || y < 40 || x >= w - 40 || y >= h - 40;
    const double along = static_cast<double>(x) / w - static_cast<double>(y) / h;
    const bool diagonal = std::fabs(along) < 0.06;
    const double dx = x - w * 0.75, dy = y - h * 0.3;
    const bool disc = dx * dx + dy * dy < 90.0 * 90.0;
    return border || diagonal || disc ? 0 : 1;
  });
}

// The 8-bit image: a palette of 256 blues and greens, the index growing to
// the right.
DrawDbBytes GreyImage() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(30 + i / 4), static_cast<uint8_t>(60 + i * 3 / 4), static_cast<uint8_t>(255 - i / 2)};
  return Bitmap(Layout::kGreyWidth, Layout::kGreyHeight, 8, Layout::kGreyPpm, palette,
                [](int x, int) { return static_cast<uint32_t>(x * 255 / (Layout::kGreyWidth - 1)); });
}

// A strip all of ink (palette entry 0).
DrawDbBytes StripImage(int w, int h) {
  return Bitmap(w, h, 1, Layout::kStripPpm, {{0, 0, 0}, {255, 255, 255}}, [](int, int) -> uint32_t { return 0; });
}

// The metafile: a pale yellow field with an orange ellipse in it, both
// filled. Its frame is in hundredths of a millimetre; what it draws is in
// the reference device's pixels.
bool WriteMetafile(const std::string& path) {
  const RECT frame{0, 0, static_cast<int>(Layout::kMetaWidth * 100), static_cast<int>(Layout::kMetaHeight * 100)};
  HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, "vekrast\0raster sample\0");
  if (!dc) return false;
  const double px_x = static_cast<double>(GetDeviceCaps(dc, HORZRES)) / GetDeviceCaps(dc, HORZSIZE);
  const double px_y = static_cast<double>(GetDeviceCaps(dc, VERTRES)) / GetDeviceCaps(dc, VERTSIZE);
  const int w = static_cast<int>(std::lround(Layout::kMetaWidth * px_x));
  const int h = static_cast<int>(std::lround(Layout::kMetaHeight * px_y));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH field = CreateSolidBrush(RGB(250, 240, 150));
  HGDIOBJ old_brush = SelectObject(dc, field);
  Rectangle(dc, 0, 0, w, h);
  HBRUSH orange = CreateSolidBrush(RGB(240, 140, 40));
  SelectObject(dc, orange);
  Ellipse(dc, w / 5, h / 5, w * 4 / 5, h * 4 / 5);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(field);
  DeleteObject(orange);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  if (!emf) return false;
  DeleteEnhMetaFile(emf);
  return true;
}

// A pasted-image record: position (image pixels, or hundredths of a
// millimetre for a metafile), the two doubles (scales, or a metafile's
// height and width in millimetres) and the ink of a 1-bit image.
DrawDbBytes Paste(int32_t x, int32_t y, const std::string& file, double y_value, double x_value, Rgb ink) {
  DrawDbBytes rec = DrawDb_PasteRecord(x, y, file, ink.r, ink.g, ink.b);
  std::memcpy(rec.data() + 46, &y_value, 8);
  std::memcpy(rec.data() + 54, &x_value, 8);
  return rec;
}

int32_t Pixels(double mm, int ppm) { return static_cast<int32_t>(std::lround(mm * ppm * 0.001)); }

void AddVectors(DrawDbDrawing* d) {
  // Pens 1..4 in four colours, all thin: both pictures draw them a pixel or
  // two wide.
  const Rgb colours[4] = {{0, 0, 0}, {200, 0, 0}, {0, 120, 0}, {0, 0, 200}};
  for (int16_t pen = 1; pen <= 4; ++pen)
    DrawDb_SetPen(d, false, pen, colours[pen - 1].r, colours[pen - 1].g, colours[pen - 1].b, 0.1 + 0.05 * (pen - 1),
                  pen, pen);
  // Line kinds: solid in pens 1 and 2; a dashed and a chained line (a dash
  // pattern of its own, in millimetres) in pens 3 and 4, both short: the
  // monitor's dashes are pixel patterns that no raster repeats. The stroke
  // text keeps to characters the stroke fonts hold, which the monitor and
  // the raster draw alike.
  const int16_t solid1 = DrawDb_RegisterAttr(d, kAttrLine, 1, 0, nullptr);
  const int16_t solid2 = DrawDb_RegisterAttr(d, kAttrLine, 2, 0, nullptr);
  const int16_t dashed3 = DrawDb_RegisterAttr(d, kAttrLine, 3, 2, nullptr);
  const int16_t chain4 = DrawDb_RegisterAttr(d, kAttrLine, 4, 6, nullptr);
  const int16_t point = DrawDb_RegisterAttr(d, kAttrPoint, 1, 0, nullptr);
  double mark_size[3] = {3.0, 0, 0};
  const int16_t mark = DrawDb_RegisterAttr(d, kAttrMark, 2, 1, reinterpret_cast<uint8_t*>(mark_size));
  double arrow_size[3] = {4.0, 0, 0};
  const int16_t arrow = DrawDb_RegisterAttr(d, kAttrArrow, 1, 3, reinterpret_cast<uint8_t*>(arrow_size));
  double stroke_height[3] = {8.0, 0, 0};
  const int16_t stroke = DrawDb_RegisterAttr(d, kAttrText, 1, 1, reinterpret_cast<uint8_t*>(stroke_height));
  double outline_height[3] = {12.0, 0, 0};
  const int16_t outline = DrawDb_RegisterAttr(d, kAttrText, 4, 100, reinterpret_cast<uint8_t*>(outline_height));
  // Face circles and polylines take no face: they draw their outline only.
  const int16_t no_face = 0;

  // The frame's border, and a cross over the background and the 1-bit image
  // (the stage that knocks vectors out of pasted images works there).
  DrawDb_Append(d, RB(2, 1, 1, solid1).F64(5).F64(5).F64(415).F64(5).Bytes());                // 1 line
  DrawDb_Append(d, RB(2, 1, 1, solid1).F64(415).F64(5).F64(415).F64(292).Bytes());
  DrawDb_Append(d, RB(2, 1, 1, solid1).F64(415).F64(292).F64(5).F64(292).Bytes());
  DrawDb_Append(d, RB(2, 1, 1, solid1).F64(5).F64(292).F64(5).F64(5).Bytes());
  DrawDb_Append(d, RB(2, 1, 1, solid2).F64(30).F64(30).F64(270).F64(110).Bytes());
  DrawDb_Append(d, RB(2, 1, 1, solid2).F64(30).F64(110).F64(270).F64(30).Bytes());
  DrawDb_Append(d, RB(2, 1, 1, dashed3).F64(300).F64(110).F64(315).F64(110).Bytes());
  const int32_t chained = DrawDb_Append(d, RB(2, 1, 1, chain4).F64(330).F64(110).F64(345).F64(110).Bytes());
  const float chain[10] = {5, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  DrawDb_SetDash(d, chained, 4, chain);
  DrawDb_Append(d, RB(1, 1, 1, point).F64(200).F64(140).Bytes());                              // 1 point
  DrawDb_Append(d, RB(3, 1, 1, solid2).F64(20).F64(140).F64(50).F64(170).F64(80).F64(140).Bytes());  // 3 arc
  DrawDb_Append(d, RB(4, 1, 1, solid1).F64(120).F64(160).F64(20).Bytes());                     // 4 circle
  DrawDb_Append(d, RB(5, 1, 1, solid1).I16(no_face).F64(180).F64(160).F64(15).Bytes());        // 5 face circle
  DrawDb_Append(d, RB(6, 1, 1, solid2).I16(no_face).F64(210).F64(145).F64(240).F64(145).F64(240).F64(175)
                       .F64(210).F64(175).F64(210).F64(145).Bytes());                            // 6 face polyline
  DrawDb_Append(d, RB(7, 1, 1, stroke).F64(20).F64(200).F64(100).F64(200).F64(0).Text("RASTER 本").Bytes());  // 7
  DrawDb_Append(d, RB(8, 1, 1, stroke).F64(180).F64(205).F64(0).Text("5").Bytes());            // 8 circled text
  DrawDb_Append(d, RB(9, 1, 1, mark).F64(260).F64(160).Bytes());                                // 9 mark
  DrawDb_Append(d, RB(10, 1, 1, solid1).I16(arrow).F64(280).F64(140).F64(300).F64(170).F64(330).F64(170).Bytes());
  DrawDb_Append(d, RB(11, 1, 1, solid2).I16(arrow).F64(340).F64(140).F64(400).F64(140).Bytes());  // 11
  DrawDb_Append(d, RB(12, 1, 1, solid1).I16(arrow).F64(340).F64(200).F64(370).F64(230).F64(400).F64(200).Bytes());
  {
    RB spline(17, 1, 1, solid2);  // 17 spline: points with their tangent data
    for (int i = 0; i < 4; ++i) spline.F64(20 + i * 25.0).F64(240 + (i % 2) * 20.0).F64(0.5).F32(2.0f).F32(2.0f);
    DrawDb_Append(d, spline.Bytes());
  }
  {
    RB clothoid(18, 1, 1, solid1);  // 18 clothoid
    // A, start, start radius (0: straight), offset, end, end radius, offset.
    const double v[13] = {50, 110, 230, 0, 0, 160, 250, 100, 0, 0, 0, 0, 0};
    for (double x : v) clothoid.F64(x);
    DrawDb_Append(d, clothoid.Bytes());
  }
  DrawDb_Append(d, RB(19, 1, 1, stroke).I16(7).F64(200).F64(265).F64(M_PI / 6).Bytes());       // 19 symbol
  // The TrueType text, over nothing else, so its outline shows whole; its
  // end point lies its natural length (six characters of 12 mm) from its
  // start, so spreading the characters moves none of them.
  DrawDb_Append(d, RB(7, 1, 1, outline).F64(260).F64(255).F64(332).F64(255).F64(0).Text("アウトライン").Bytes());
}

}  // namespace

bool VekRast_WriteSample(const std::string& folder, std::string* error) {
  auto fail = [&](const std::string& why, DWORD code) {
    *error = why;
    SetLastError(code);
    return false;
  };
  if (GetFileAttributes(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(folder.c_str(), nullptr))
    return fail("cannot create the folder", GetLastError());
  char full[MAX_PATH];
  const DWORD length = GetFullPathName(folder.c_str(), sizeof full, full, nullptr);
  if (length == 0) return fail("cannot find the folder's full path", GetLastError());
  if (length >= sizeof full) return fail("the folder's full path is too long", ERROR_SUCCESS);
  auto join = [&](const char* name) {
    std::string p = full;
    if (!p.empty() && !Path_EndsInSeparator(p)) p += p[0] == '/' ? '/' : '\\';
    return p + name;
  };
  const std::string back = join("RBACK.BMP"), ink = join("RINK.BMP"), grey = join("RGREY.BMP"), meta = join("RMETA.EMF");
  const std::string strip_x = join("RSTRIPX.BMP"), strip_y = join("RSTRIPY.BMP");
  if (strip_x.size() >= 257) return fail("the folder's full path is too long for a pasted image", ERROR_SUCCESS);
  if (!WriteSampleFile(back, BackImage())) return fail("cannot write " + back, GetLastError());
  if (!WriteSampleFile(ink, InkImage())) return fail("cannot write " + ink, GetLastError());
  if (!WriteSampleFile(grey, GreyImage())) return fail("cannot write " + grey, GetLastError());
  if (!WriteMetafile(meta)) return fail("cannot write " + meta, GetLastError());
  if (!WriteSampleFile(strip_x, StripImage(Layout::kStripLong, Layout::kStripShort)))
    return fail("cannot write " + strip_x, GetLastError());
  if (!WriteSampleFile(strip_y, StripImage(Layout::kStripShort, Layout::kStripLong * 297 / 420)))
    return fail("cannot write " + strip_y, GetLastError());

  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, Layout::kFrameWidth, Layout::kFrameHeight);
  const double paper[4] = {0, 0, Layout::kFrameWidth, Layout::kFrameHeight};
  DrawDb_SetPaperRect(&d, paper);
  DrawDb_SetHeadItem(&d, 'D', "ラスタ見本 RASTER");
  DrawDb_SetFace(&d, 100, "ＭＳ ゴシック");
  const uint8_t four[4] = {0, 0, 0, 0};
  DrawDb_SetBackground(&d, true, back, Pixels(Layout::kBackX, Layout::kBackPpm), Pixels(Layout::kBackY, Layout::kBackPpm),
                       four);
  DrawDb_Append(&d, Paste(Pixels(Layout::kInkX, Layout::kInkPpm), Pixels(Layout::kInkY, Layout::kInkPpm), ink, 1.0, 1.0,
                          {255, 0, 0}));
  DrawDb_Append(&d, Paste(Pixels(Layout::kGreyX, Layout::kGreyPpm), Pixels(Layout::kGreyY, Layout::kGreyPpm), grey,
                          Layout::kGreyScale, Layout::kGreyScale, {0, 0, 0}));
  DrawDb_Append(&d, Paste(static_cast<int32_t>(Layout::kMetaX * 100), static_cast<int32_t>(Layout::kMetaY * 100), meta,
                          Layout::kMetaHeight, Layout::kMetaWidth, {0, 0, 0}));
  DrawDb_Append(&d, Paste(0, 0, strip_x, 1.0, 1.0, {90, 90, 200}));
  DrawDb_Append(&d, Paste(0, 0, strip_y, 1.0, 1.0, {90, 90, 200}));
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 5);
  AddVectors(&d);
  return DrawDb_Save(join("RASTER.DRW"), d, error);
}
