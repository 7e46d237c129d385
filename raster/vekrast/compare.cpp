/*
 * Checks a raster output against its drawing. VekRast_Compare reads P1.RTL, P2.RTL and so on from
 * outdir, composes their rasters into one page and loads the sheet record. It renders the sheet's
 * drawing at the raster's resolution twice, images on black and ink on white. RastCompare_Measure
 * then gets a callback that finds each render pixel on the page through VekRastPaperMap, while
 * guard objects close the drawing and end the renderer on every return.
 */
#include "raster/vekrast/compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "driver/common/drv_pens.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "raster/job/plan_values.h"
#include "raster/plan/colour_mode.h"
#include "raster/vekrast/rtl_decode.h"
#include "raster/vekrast/vekrast.h"

namespace {

// Joins with a separator in the folder's own style: "/" when the folder starts with "/", else a
// backslash. So "out" and "P1.RTL" give "out\P1.RTL", and an empty folder gives the name alone.
std::string FolderFile(const std::string& folder, const std::string& name) {
  if (folder.empty() || Path_EndsInSeparator(folder)) return folder + name;
  return folder + (folder[0] == '/' ? "/" : "\\") + name;
}

// False when the mapped path does not exist, cannot be opened, or the read fails partway.
bool ReadWhole(const std::string& path, std::string* bytes) {
  const auto native = Kernel_MapPath(path.c_str(), PathMust::Exist);
  if (!native) return false;
  std::ifstream in(*native, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A 24-bit picture of the renderer, top row first: its pixels and its
// drawing context, freed together.
struct Picture {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  ~Picture() {
    if (dc) Dib_DeleteMemDC(dc, bitmap);
  }
  const gdi::Surface* Surface() const { return bitmap ? gdi::BitmapSurface(bitmap) : nullptr; }
};

struct Window {
  double ox = 0, oy = 0, s = 1;
  int w = 0, h = 0;
};

// The vectors and texts alone on white: every pixel that is not white is ink.
bool RenderInk(MonDrawHandle handle, const Window& v, std::vector<uint8_t>* ink) {
  MonDraw_SetBkColor(handle, 255, 255, 255);
  MonDraw_SetBackground(handle, 1, 0);
  MonDraw_SetDisplay(handle, 1, 1, 0, 0);
  Picture p;
  if (!MonDraw_Render(handle, v.ox, v.oy, v.w / v.s, v.h / v.s, v.w, v.h, &p.dc, &p.bitmap)) return false;
  const gdi::Surface* s = p.Surface();
  if (!s || s->bpp != 24) return false;
  ink->assign(static_cast<size_t>(v.w) * v.h, 0);
  for (int y = 0; y < v.h; ++y) {
    const uint8_t* row = s->Row(y);
    // Any channel below 255 counts as ink.
    for (int x = 0; x < v.w; ++x)
      (*ink)[static_cast<size_t>(y) * v.w + x] = row[3 * x] != 255 || row[3 * x + 1] != 255 || row[3 * x + 2] != 255;
  }
  return true;
}

// The images alone on black: their pixels and where they lie. (The images
// of a sheet hold no pure black where the comparison should look.)
bool RenderImages(MonDrawHandle handle, const Window& v, std::vector<uint8_t>* mask, std::vector<uint8_t>* rgb) {
  MonDraw_SetBackground(handle, 0, 0);
  MonDraw_SetBkColor(handle, 0, 0, 0);
  MonDraw_SetDisplay(handle, 1, 1, 1, 1);
  Picture p;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = v.w;
  info.bmiHeader.biHeight = v.h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // A w x h 24-bit section made here, filled, viewed and drawn by one pass between the image-layer
  // calls rather than by MonDraw_Render.
  if (Dib_CreateSection(0, &info, &p.dc, &p.bitmap, nullptr) != 0) return false;
  MonDraw_FillBackground(p.dc, v.w, v.h, -1);
  MonDraw_SetView(p.dc, v.ox, v.oy, v.w / v.s, v.h / v.s, v.w, v.h);
  MonDraw_SetClip(v.w, v.h);
  if (MonDraw_ImageLayerBegin()) {
    MonDraw_SetPass(0, 1, 0);
    MonDraw_Pass(p.dc);
    MonDraw_ImageLayerEnd();
  }
  MonDraw_SetPass(1, 1, 1);
  const gdi::Surface* s = p.Surface();
  if (!s || s->bpp != 24) return false;
  mask->assign(static_cast<size_t>(v.w) * v.h, 0);
  rgb->assign(static_cast<size_t>(v.w) * v.h * 3, 0);
  for (int y = 0; y < v.h; ++y) {
    const uint8_t* row = s->Row(y);
    for (int x = 0; x < v.w; ++x) {
      const size_t i = static_cast<size_t>(y) * v.w + x;
      uint8_t* dst = rgb->data() + i * 3;
      // The surface holds blue, green, red, and rgb gets red, green, blue. Any nonzero channel
      // marks an image pixel, so pure black reads as no image.
      dst[0] = row[3 * x + 2], dst[1] = row[3 * x + 1], dst[2] = row[3 * x];
      (*mask)[i] = dst[0] || dst[1] || dst[2];
    }
  }
  return true;
}

}  // namespace

// Returns pixels per metre. The candidates are the device resolution and, when the record's double
// at byte 1744 is finite and positive, the device resolution times it, each divided by 1 to 64.
// The first whose lround(x * 0.0254) equals dpi wins: for 11811, 300 dpi matches at n = 1 and 150
// at 5905. Otherwise it is dpi / 0.0254, rounded.
long VekRast_RasterResolution(const VekSheetRecord& record, long dpi) {
  RasterJob job;
  job.record = record;
  const long device = RastPlan_DeviceResolution(job);
  double scale_x = 0;
  std::memcpy(&scale_x, reinterpret_cast<const uint8_t*>(&record) + 1744, 8);
  const long scaled = std::isfinite(scale_x) && scale_x > 0 ? static_cast<long>(std::trunc(device * scale_x)) : device;
  for (long base : {device, scaled})
    for (long n = 1; n <= 64 && base / n > 0; ++n)
      if (std::lround((base / n) * 0.0254) == dpi) return base / n;
  return std::lround(dpi / 0.0254);
}

// An affine map from drawing millimetres to paper pixels at k = ppm / 1000 per millimetre. It
// applies rotation by angle in radians and the sheet's x and y scales, then adds the offsets times
// k. At angle 0 and scales 1, x lands at k * (x_offset + x).
VekRastPaperMap::VekRastPaperMap(const VekSheetRecord& record, long ppm) {
  const VekPrintCondition& sheet = record.print;
  const double angle = sheet.angle, k = ppm * 0.001;
  const double c = std::cos(angle), n = std::sin(angle);
  xx_ = k * c * sheet.x_scale, xy_ = -k * n * sheet.y_scale, x0_ = k * sheet.x_offset;
  yx_ = k * n * sheet.x_scale, yy_ = k * c * sheet.y_scale, y0_ = k * sheet.y_offset;
}

// Rounds to nearest with halves up: 2.5 gives 3, -2.5 gives -2.
void VekRastPaperMap::Pixel(double x, double y, long* px, long* py) const {
  *px = static_cast<long>(std::floor(x0_ + xx_ * x + xy_ * y + 0.5));
  *py = static_cast<long>(std::floor(y0_ + yx_ * x + yy_ * y + 0.5));
}

namespace {

// Draws the misses as a picture on white: images paled halfway to white, ink grey, and each miss
// kind over them in orange, red or blue. A later put overrides an earlier one.
bool WriteMisses(const RastCompareInput& in, const RastCompareResult& r, const std::string& png) {
  gdi::Surface s;
  s.width = in.width, s.height = in.height, s.bpp = 24;
  s.stride = (static_cast<size_t>(in.width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> bits(s.stride * static_cast<size_t>(in.height), 255);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const size_t i = static_cast<size_t>(y) * in.width + x;
      uint8_t* d = bits.data() + static_cast<size_t>(y) * s.stride + static_cast<size_t>(x) * 3;  // blue, green, red
      auto put = [d](int red, int green, int blue) {
        d[0] = static_cast<uint8_t>(blue), d[1] = static_cast<uint8_t>(green), d[2] = static_cast<uint8_t>(red);
      };
      if (in.image[i]) put(128 + in.image_rgb[i * 3] / 2, 128 + in.image_rgb[i * 3 + 1] / 2, 128 + in.image_rgb[i * 3 + 2] / 2);
      if (in.ink[i]) put(150, 150, 150);
      switch (r.misses[i]) {
        case kRastMissImage: put(255, 128, 0); break;
        case kRastMissRenderInk: put(230, 0, 0); break;
        case kRastMissRasterInk: put(0, 0, 230); break;
        default: break;
      }
    }
  s.bits = bits.data();
  s.topDown = true;
  return gdi::WritePng(s, png);
}

}  // namespace

bool VekRast_Compare(const std::string& outdir, RastCompareResult* result, std::string* why,
                     const std::string& misses_png) {
  std::vector<RtlRaster> rasters;
  int files = 0;
  // Numbering stops at the first missing file, so P3.RTL after a missing P2.RTL is never read.
  for (;; ++files) {
    const std::string path = FolderFile(outdir, "P" + std::to_string(files + 1) + ".RTL");
    if (GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    std::string bytes, decode_why;
    std::vector<RtlRaster> more;
    if (!ReadWhole(path, &bytes)) {
      *why = "cannot read " + Kernel_UserPath(path.c_str());
      return false;
    }
    if (!Rtl_Decode(bytes, &more, &decode_why)) {
      *why = Kernel_UserPath(path.c_str()) + " is not RTL the raster road writes: " + decode_why;
      return false;
    }
    for (RtlRaster& r : more) rasters.push_back(std::move(r));
  }
  if (files == 0 || rasters.empty()) {
    *why = "no RTL files (P1.RTL ...) with a raster in " + Kernel_UserPath(outdir.c_str());
    return false;
  }
  const std::string record_path = FolderFile(outdir, kVekRastRecordFile);
  std::string record_bytes;
  if (!ReadWhole(record_path, &record_bytes) || record_bytes.size() != sizeof(VekSheetRecord)) {
    *why = "no sheet record of " + std::to_string(sizeof(VekSheetRecord)) + " bytes: " + Kernel_UserPath(record_path.c_str());
    return false;
  }
  VekSheetRecord record;
  std::memcpy(static_cast<void*>(&record), record_bytes.data(), sizeof record);
  // The path's last byte is forced to 0 so the name read from the file ends within the field.
  record.drawing_path[sizeof record.drawing_path - 1] = 0;
  const long dpi = rasters.front().dpi;
  // Every raster must share the first's resolution, and it must be positive, before they are
  // composed into one page.
  for (const RtlRaster& r : rasters)
    if (r.dpi != dpi || dpi <= 0) {
      *why = "the rasters do not share one resolution";
      return false;
    }
  RtlPage page;
  if (!Rtl_Compose(rasters, &page, why)) return false;
  rasters.clear();
  const long ppm = VekRast_RasterResolution(record, dpi);

  // Ender and Closer are declared only after init and open succeed, so the earlier failures end
  // nothing. Destroyed in reverse order, they close the drawing before ending the renderer.
  if (!MonDraw_Init()) {
    *why = "the monitor renderer does not start: its stroke fonts or fill patterns are missing";
    return false;
  }
  struct Ender {
    ~Ender() { MonDraw_End(); }
  } ender;
  MonDrawHandle handle = MonDraw_Open(record.drawing_path, 0, 0, 1);
  if (!handle) {
    *why = "cannot open the sheet's drawing " + Kernel_UserPath(record.drawing_path);
    return false;
  }
  struct Closer {
    MonDrawHandle h;
    ~Closer() { MonDraw_Close(h); }
  } closer{handle};
  double frame[4] = {0, 0, 0, 0};
  MonDraw_GetFrame(handle, &frame[0], &frame[1], &frame[2], &frame[3]);
  if (!(frame[2] - frame[0] > 0.00001 && frame[3] - frame[1] > 0.00001)) {
    *why = "the sheet's drawing has no frame: " + Kernel_UserPath(record.drawing_path);
    return false;
  }
  // One render pixel is one raster pixel: drawing millimetres at the
  // raster's resolution times the placement's scale.
  Window v;
  v.s = ppm * 0.001 * static_cast<double>(record.print.x_scale);
  v.ox = frame[0], v.oy = frame[1];
  // One extra pixel past the frame: 420 mm at s = 11.811 gives ceil(4960.62) + 1 = 4962 pixels.
  // Sizes over 4e8 pixels are refused.
  v.w = static_cast<int>(std::ceil((frame[2] - frame[0]) * v.s)) + 1;
  v.h = static_cast<int>(std::ceil((frame[3] - frame[1]) * v.s)) + 1;
  if (!(v.s > 0) || v.w <= 0 || v.h <= 0 || static_cast<double>(v.w) * v.h > 4e8) {
    *why = "the render of the sheet at the raster's resolution has no usable size";
    return false;
  }
  RastCompareInput in;
  in.width = v.w, in.height = v.h;
  if (!RenderImages(handle, v, &in.image, &in.image_rgb) || !RenderInk(handle, v, &in.ink)) {
    *why = "the monitor renderer could not draw the sheet at " + std::to_string(v.w) + " x " + std::to_string(v.h);
    return false;
  }
  RasterJob job;
  job.record = record;
  in.ink_outside_images = RastPlan_FormColourMode(job) == kRastModePlain;
  double widest = 0;
  for (int pen = 1; pen <= 50; ++pen) widest = std::max(widest, DraftRast_PenWidthMm(&record.print.block, pen));
  // Half the widest of pens 1 to 50 in pixels, plus one: 0.5 mm at 11811 pixels per metre gives
  // ceil(2.95) + 1 = 4.
  in.ink_reach = static_cast<int>(std::ceil(widest * ppm * 0.001 / 2)) + 1;
  // Page rows count down from the top paper pixel, so a paper y equal to top maps to row 0.
  const long top = page.bottom + page.height - 1;
  const VekRastPaperMap paper(record, ppm);
  in.raster = [&](int x, int y) -> const uint8_t* {
    long px = 0, py = 0;
    // Render rows run down from the top while drawing y grows upward, hence v.h - 1 - y. Pixels
    // within two of the page edge return null. The lambda holds references to paper, v, page and
    // top, which outlive RastCompare_Measure's call.
    paper.Pixel(v.ox + x / v.s, v.oy + (v.h - 1 - y) / v.s, &px, &py);
    const long col = px - page.left, row = top - py;
    if (col < 2 || row < 2 || col >= page.width - 2 || row >= page.height - 2) return nullptr;
    return page.rgb.data() + (static_cast<size_t>(row) * static_cast<size_t>(page.width) + static_cast<size_t>(col)) * 3;
  };
  in.keep_misses = !misses_png.empty();
  *result = RastCompare_Measure(in);
  if (in.keep_misses && !WriteMisses(in, *result, misses_png)) {
    *why = "cannot write the picture of the misses " + misses_png;
    return false;
  }
  return true;
}
