// The image pass: the drawing's background image and its pasted images,
// drawn into the image layer. Metafiles are played into their rectangle;
// bitmaps are cut to their crop, scaled to the view and set into the layer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawlib/dib_ops.h"
#include "drawlib/images/image_type.h"
#include "drawlib/meta_files.h"
#include "drawlib/paste_records.h"
#include "drawlib/prog_dlg.h"
#include "drawlib/render/renderer_state.h"
#include "toolframe/mem_blocks.h"

namespace {

// Scale factors and per-pixel scales at or below this count as zero, and the image is not drawn.
constexpr double kImageTol = 0.00001;

// Where and how a bitmap is pasted: its anchor, an optional crop, the ink colour for one-bit
// images, and its scale on each axis.
struct BitmapPlace {
  const char* path;
  double x, y;            // position in image pixels
  bool crop;
  int32_t left, top, right, bottom;  // crop, pixels from the top, right and bottom exclusive
  uint8_t red, green, blue;
  double x_factor, y_factor;
};

bool IsWhite(const RGBQUAD& q) { return q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255; }

// A one-bit image's ink takes the element's colour; its paper is black
// unless images are drawn on white.
void Recolour(BITMAPINFO* info, const BitmapPlace& p, bool white_behind) {
  // Only a one-bit image has the two-entry palette recoloured; deeper images keep their own
  // colours.
  if (info->bmiHeader.biBitCount != 1) return;
  for (int i = 0; i < 2; ++i) {
    RGBQUAD& q = info->bmiColors[i];
    if (!IsWhite(q)) {
      q.rgbRed = p.red;
      q.rgbGreen = p.green;
      q.rgbBlue = p.blue;
    } else if (!white_behind) {
      q.rgbRed = q.rgbGreen = q.rgbBlue = 0;
    }
  }
}

// Cuts the crop, maps its corners through the view transform, fits the piece to the layer, loads
// it reduced or loads it and then scales it, and sets it into the layer; any failing step draws
// nothing.
void DrawBitmap(const BitmapPlace& p) {
  MonRenderer& r = MonState();
  // A NaN factor fails the `>` test, so it is dropped together with tiny and infinite factors.
  if (!(p.x_factor > kImageTol) || !(p.y_factor > kImageTol) || !std::isfinite(p.x_factor) ||
      !std::isfinite(p.y_factor))
    return;
  const char* path = p.path;
  // Images of the convert class are drawn from the bitmap that r.converted gives back; a null path
  // ends the drawing.
  if (Img_QueryClass(path) == IMG_CLASS_CONVERT) path = r.converted.Bmp(path);
  if (!path) return;
  BITMAPINFOHEADER head{};
  // Pixels per metre must be positive because the conversion to drawing units divides by them; a
  // negative (top-down) height is accepted and taken as its absolute value.
  if (!Img_GetInfoHeader(path, &head) || head.biWidth <= 0 || head.biHeight == 0 ||
      head.biXPelsPerMeter <= 0 || head.biYPelsPerMeter <= 0)
    return;
  const int width = head.biWidth, height = std::abs(head.biHeight);
  int left = 0, top = 0, right = width, bottom = height;
  if (p.crop) {
    left = std::max(0, p.left);
    top = std::max(0, p.top);
    right = std::min(p.right, int32_t(width));
    bottom = std::min(p.bottom, int32_t(height));
    // Reversed crop edges are swapped: in a 100-wide image, left 50 and right 20 become 20..50.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  if (right - left < 1 || bottom - top < 1) return;
  // The crop's corners in drawing units (rows counted from the image's
  // bottom), then in device units counted from the layer's bottom.
  const int row_low = height - bottom, row_high = height - top;
  auto drawing_x = [&](double px) {
    // The scaled pixel is truncated, then times 1000 over pixels per metre: at 4000 per metre, 200
    // pixels become 50.
    return std::trunc(p.x + px * p.x_factor) * 1000.0 / head.biXPelsPerMeter;
  };
  auto drawing_y = [&](double py) {
    return std::trunc(p.y + py * p.y_factor) * 1000.0 / head.biYPelsPerMeter;
  };
  const double dx0 = (drawing_x(left) - r.ox) * r.s, dx1 = (drawing_x(right) - r.ox) * r.s;
  const double dy0 = (drawing_y(row_low) - r.oy) * r.s, dy1 = (drawing_y(row_high) - r.oy) * r.s;
  // Device pixels per image pixel on each axis, which decide between reducing and scaling below.
  const double sx = (dx1 - dx0) / (right - left), sy = (dy1 - dy0) / (bottom - top);
  // Positions beyond 1e9 device units are also refused.
  if (!(sx > kImageTol) || !(sy > kImageTol) || std::fabs(dx0) > 1e9 || std::fabs(dy0) > 1e9) return;
  // Describes the image layer's size and depth so that Dib_FitRect can clip the piece to it.
  BITMAPINFOHEADER layer{};
  layer.biSize = sizeof layer;
  layer.biWidth = int(r.w);
  layer.biHeight = int(r.h);
  layer.biPlanes = 1;
  layer.biBitCount = WORD(r.display_bits);
  const BmpPoint position{int(std::trunc(dx0 + 1)), int(std::trunc(dy0 + 1))};
  // The second corner is inclusive because right and bottom are exclusive.
  const BmpPoint c1{left, row_low}, c2{right - 1, row_high - 1};
  BmpPoint origin{0, 0}, start{0, 0}, end{0, 0};
  if (Dib_FitRect(&layer, &position, &origin, &head, &c1, &c2, &start, &end, sx, sy, 0) != 0) return;
  ProgDlg_Open(0, 0, "ｲﾒｰｼﾞ貼り付け中");
  BITMAPINFO* info = nullptr;
  void* pixels = nullptr;
  bool loaded = false;
  // When both scales are below 1, the image is read already reduced; otherwise the rectangle is
  // read and then scaled.
  if (sx < 1 && sy < 1) {
    loaded = Dib_LoadBmpReduced(path, &start, &end, &info, &pixels, sx, sy) == 0;
  } else if (Dib_LoadBmpRect(path, &start, &end, &pixels, &info) == 0) {
    loaded = Dib_Scale(&info, &pixels, sx, sy, 3) == 0;
  }
  if (loaded && info && pixels) {
    Recolour(info, p, r.white_behind != 0);
    const int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
    // origin.y counts from the layer's bottom and this call counts from its top: with a layer 480
    // high, an image 100 high and origin.y 30, the top row is 350.
    SetDIBitsToDevice(r.layer_dc, origin.x, int(r.h) - h - origin.y, DWORD(w), DWORD(h), 0, 0, 0,
                      UINT(h), pixels, info, DIB_RGB_COLORS);
  }
  Mem_Free(info);
  Mem_Free(pixels);
  ProgDlg_Close();
}

void DrawMetafile(const PasteRecord& rec) {
  MonRenderer& r = MonState();
  // Paste positions are held in hundredths; for a metafile the factors hold its width and height.
  const double x = rec.x * 0.01, y = rec.y * 0.01;
  const double width = rec.x_factor, height = rec.y_factor;
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  auto dev_x = [&](double v) { return double(Math_RoundHalfAway((v - r.ox) * r.s)); };
  // Flips y so that row 0 is the top: a value equal to oy lands on row h - 1.
  auto dev_y = [&](double v) { return double(Math_RoundHalfAway(r.h - (v - r.oy) * r.s - 1)); };
  double l = dev_x(x), rt = dev_x(x + width), t = dev_y(y + height), b = dev_y(y);
  if (l > rt) std::swap(l, rt);
  if (t > b) std::swap(t, b);
  // 2^28 keeps every edge within LONG range before the RECT is built.
  const double limit = 1 << 28;
  if (std::fabs(l) > limit || std::fabs(rt) > limit || std::fabs(t) > limit || std::fabs(b) > limit) return;
  RECT rect{LONG(l), LONG(t), LONG(rt), LONG(b)};
  if (r.white_behind) {
    // FillRect leaves out the right and bottom edges, so the fill is grown by one pixel to cover
    // the whole rectangle.
    RECT fill{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(r.layer_dc, &fill, white);
    DeleteObject(white);
  }
  Meta_Play(r.layer_dc, &rect, rec.path);
}

}  // namespace

void MonDraw_DrawBackgroundImage() {
  MonRenderer& r = MonState();
  if (!r.layer_active || !r.has_background_image || !r.show_background) return;
  BitmapPlace p{r.background_name.c_str(), double(r.background_x), double(r.background_y), false, 0, 0, 0, 0,
                r.background_rgb[0], r.background_rgb[1], r.background_rgb[2], 1.0, 1.0};
  // Drawn only when Img_CheckUsable1 answers 0.
  if (Img_CheckUsable1(p.path) == 0) DrawBitmap(p);
}

void MonDraw_DrawPaste(const uint8_t* record, int length) {
  MonRenderer& r = MonState();
  // Only as many pasted images as the drawing counts are drawn.
  if (++r.pastes_drawn > r.paste_count || !r.show_pasted || !r.layer_active) return;
  if (!record || length < int(kPasteRecordSize)) return;
  PasteRecord rec;
  std::memcpy(&rec, record, sizeof rec);
  PasteRecord_Terminate(&rec);
  // A record is tried as a metafile first and taken as a bitmap otherwise.
  if (Meta_Check(rec.path) == 0) {
    DrawMetafile(rec);
    return;
  }
  if (Img_CheckUsable1(rec.path) != 0) return;
  // The crop applies only when crop_flag is 0.
  BitmapPlace p{rec.path, double(rec.x), double(rec.y), rec.crop_flag == 0, rec.crop[0], rec.crop[1],
                rec.crop[2], rec.crop[3], rec.red, rec.green, rec.blue, rec.x_factor, rec.y_factor};
  DrawBitmap(p);
}
