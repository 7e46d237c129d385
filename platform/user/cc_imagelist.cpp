// Image lists: equally sized images kept as 32-bit pixels with alpha (a
// mask becomes alpha 0), drawn with alpha blending. Handles are 32-bit
// values of this process (slot index and a reuse counter).
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/commctrl.h"
#include "platform/user/dlg_icon_art.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

using Pixels = std::vector<uint32_t>;  // 0xAARRGGBB, top-down rows

// One list's image size, flags, background and images. Every entry of images holds exactly cx*cy
// pixels, whether AddStrip, ImageList_SetImageCount or ImageList_ReplaceIcon made it, so drawing
// can index rows by cx alone.
struct ImageList {
  int cx = 16;
  int cy = 16;
  // ILC_* creation flags; AddStrip reads ILC_MASK and the colour-depth bits from them.
  UINT flags = 0;
  // Background that drawing uses to flatten partly transparent pixels into opaque ones; CLR_NONE
  // leaves them to be blended with the destination.
  COLORREF back = CLR_NONE;
  std::vector<Pixels> images;
};

// A slot keeps its reuse counter after its list is destroyed, so a handle made before the destroy
// no longer matches once the slot holds a new list.
struct Slot {
  uint16_t reuse = 0;
  std::unique_ptr<ImageList> list;
};

// g_mutex guards g_slots and every list in it; the exported functions copy what they need out of a
// list before calling GDI.
std::mutex g_mutex;
std::vector<Slot> g_slots;

// The low 16 bits are index+1, so no live handle is 0, and the high 16 bits are the reuse counter:
// slot 2 after one destroy gives (1 << 16) | 3 = 0x00010003.
HIMAGELIST HandleOf(size_t index, uint16_t reuse) {
  return static_cast<HIMAGELIST>((static_cast<uint32_t>(reuse) << 16) | static_cast<uint32_t>(index + 1));
}

// The list behind a handle; call with g_mutex held.
ImageList* Find(HIMAGELIST handle) {
  uint32_t index = (handle & 0xFFFFu);
  // Index 0, which a null handle gives, and indexes past the table fail here.
  if (index == 0 || index > g_slots.size()) return nullptr;
  Slot& slot = g_slots[index - 1];
  // A handle made before the slot's last destroy carries an older counter and is rejected even
  // though the slot now holds a list.
  if (slot.reuse != static_cast<uint16_t>(handle >> 16)) return nullptr;
  return slot.list.get();
}

// COLORREF keeps red in the low byte, so the channels are reordered into an opaque 0xAARRGGBB:
// RGB(255,0,0), which is 0x000000FF, becomes 0xFFFF0000.
uint32_t ToArgb(COLORREF c) {
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

// The bitmap's pixels as 32-bit top-down rows; false for a bad bitmap.
bool ReadBitmap(HBITMAP bitmap, int* width, int* height, Pixels* out) {
  BITMAP bm{};
  // A null bitmap, an object GetObjectA cannot describe, or zero width or height rejects the
  // bitmap.
  if (!bitmap || GetObjectA(bitmap, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight == 0) return false;
  int w = bm.bmWidth;
  // A negative bmHeight marks a top-down bitmap; only its size matters here, because the rows are
  // asked for in the layout TopDown32Info describes.
  int h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  BITMAPINFO bmi = user::TopDown32Info(w, h);
  out->assign(static_cast<size_t>(w) * h, 0);
  HDC dc = CreateCompatibleDC(0);
  int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), out->data(), &bmi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // On failure the width and height outputs keep whatever the caller set them to.
  if (lines <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

// Cuts a strip of images out of a bitmap's pixels; mask pixels other than
// black (or the mask colour) become transparent.
int AddStrip(HIMAGELIST handle, const Pixels& src, int w, int h, const Pixels* mask, bool useKey, uint32_t key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  // A bitmap narrower than one image adds nothing and reports -1.
  if (!list || w < list->cx) return -1;
  bool withMask = (list->flags & ILC_MASK) != 0;
  bool keepAlpha = false;
  // Only bits 1 to 7 of the flags are compared, so ILC_MASK and higher flags make no difference.
  // Source alpha is kept only for 32-bit lists and only when some pixel has nonzero alpha;
  // otherwise every pixel is forced opaque, so a bitmap whose alpha bytes are all zero does not
  // come out invisible.
  if ((list->flags & 0xFE) == ILC_COLOR32)
    keepAlpha = std::any_of(src.begin(), src.end(), [](uint32_t p) { return (p >> 24) != 0; });
  // Columns left over at the right after the last whole image are dropped: a strip 40 wide with cx
  // 16 gives 2 images.
  int count = w / list->cx;
  int first = static_cast<int>(list->images.size());
  for (int n = 0; n < count; ++n) {
    Pixels img(static_cast<size_t>(list->cx) * list->cy, 0);
    // A bitmap shorter than cy leaves the lower rows as transparent zeros; a taller one is cut off
    // at cy.
    for (int y = 0; y < std::min(h, list->cy); ++y) {
      for (int x = 0; x < list->cx; ++x) {
        size_t s = static_cast<size_t>(y) * w + static_cast<size_t>(n * list->cx + x);
        uint32_t p = src[s];
        if (!keepAlpha) p |= 0xFF000000u;
        // The mask and the key colour act only in lists created with ILC_MASK; a hidden pixel
        // becomes 0, fully transparent.
        if (withMask) {
          if (mask && ((*mask)[s] & 0x00FFFFFFu) != 0) p = 0;
          // The key is compared with the source's colour bits alone, so the source alpha does not
          // affect the match.
          if (useKey && (src[s] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) p = 0;
        }
        img[static_cast<size_t>(y) * list->cx + x] = p;
      }
    }
    list->images.push_back(std::move(img));
  }
  // The index of the first new image; the rest of the strip follows it in order.
  return first;
}

// Nearest-neighbour scaling: target column x reads source column x*width/cx, so a 32-wide icon
// scaled to 16 takes every second column. An empty source gives an all-transparent image.
Pixels Scaled(const UiPixelImage& in, int cx, int cy) {
  Pixels out(static_cast<size_t>(cx) * cy, 0);
  if (in.width <= 0 || in.height <= 0) return out;
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      out[static_cast<size_t>(y) * cx + x] =
          in.pixels[static_cast<size_t>(y * in.height / cy) * in.width + static_cast<size_t>(x * in.width / cx)];
  return out;
}

// Moves each colour channel percent of the way towards with, keeping p's alpha: a channel of 200
// moved 25 percent towards 0 gives (200*75)/100 = 150.
uint32_t Mix(uint32_t p, uint32_t with, int percent) {
  auto ch = [&](int shift) {
    int a = static_cast<int>((p >> shift) & 0xFF);
    int b = static_cast<int>((with >> shift) & 0xFF);
    return static_cast<uint32_t>((a * (100 - percent) + b * percent) / 100) << shift;
  };
  return (p & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  (void)grow;
  // Sizes above 4096 in either direction are refused; grow plays no part, because the vector grows
  // as images are added.
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  // The first slot without a list is reused before the table grows.
  size_t index = 0;
  while (index < g_slots.size() && g_slots[index].list) ++index;
  if (index == g_slots.size()) {
    // The cap keeps index+1 within the handle's low 16 bits.
    if (g_slots.size() >= 0xFFFF) return 0;
    g_slots.emplace_back();
  }
  Slot& slot = g_slots[index];
  slot.list = std::make_unique<ImageList>();
  slot.list->cx = cx;
  slot.list->cy = cy;
  slot.list->flags = flags;
  // initial only reserves room, capped at 1024; the list starts with no images.
  if (initial > 0) slot.list->images.reserve(static_cast<size_t>(std::min(initial, 1024)));
  return HandleOf(index, slot.reuse);
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!Find(handle)) return FALSE;
  Slot& slot = g_slots[(handle & 0xFFFFu) - 1];
  slot.list.reset();
  // Bumping the counter makes every outstanding handle to this slot fail in Find; the counter
  // wraps after 65536 destroys.
  slot.reuse = static_cast<uint16_t>(slot.reuse + 1);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  if (!list || count > 0xFFFF) return FALSE;
  // Growing appends fully transparent images of the list's size; shrinking drops images from the
  // end.
  list->images.resize(count, Pixels(static_cast<size_t>(list->cx) * list->cy, 0));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  if (!list) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  int w = 0, h = 0, mw = 0, mh = 0;
  Pixels src, maskPixels;
  if (!ReadBitmap(image, &w, &h, &src)) return -1;
  // A mask whose size differs from the image's is ignored, and the image is added without one.
  bool haveMask = mask && ReadBitmap(mask, &mw, &mh, &maskPixels) && mw == w && mh == h;
  return AddStrip(handle, src, w, h, haveMask ? &maskPixels : nullptr, false, 0);
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
  int w = 0, h = 0;
  Pixels src;
  if (!ReadBitmap(image, &w, &h, &src)) return -1;
  return AddStrip(handle, src, w, h, nullptr, true, ToArgb(maskColor));
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
  UiPixelImage image;
  POINT hot{};
  // A bad icon fails before the lock is taken; its size need not match the list's, because Scaled
  // fits it to cx by cy.
  if (!Ui_IconImage(icon, &image, &hot)) return -1;
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  if (!list) return -1;
  Pixels pixels = Scaled(image, list->cx, list->cy);
  // Index -1 appends and returns the new index; any other index out of range fails.
  if (index == -1) {
    list->images.push_back(std::move(pixels));
    return static_cast<int>(list->images.size()) - 1;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return -1;
  list->images[static_cast<size_t>(index)] = std::move(pixels);
  return index;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  if (!list) return FALSE;
  // Index -1 empties the list.
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  if (!list) return CLR_NONE;
  COLORREF old = list->back;
  list->back = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ImageList* list = Find(handle);
  return list ? list->back : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(handle, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST handle, int index, HDC hdc, int x, int y, int dx, int dy,
                      COLORREF background, COLORREF foreground, UINT style) {
  Pixels img;
  int cx, cy;
  COLORREF back;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    ImageList* list = Find(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    // The image is copied under the lock and drawn after the lock is released, so GDI calls never
    // run with g_mutex held and a concurrent Remove cannot pull the pixels away mid-draw.
    img = list->images[static_cast<size_t>(index)];
    cx = list->cx;
    cy = list->cy;
    back = list->back;
  }
  // dx and dy can only shrink the drawn part, which starts at the image's top-left corner; zero or
  // larger values draw the whole image.
  int w = (dx > 0 && dx < cx) ? dx : cx;
  int h = (dy > 0 && dy < cy) ? dy : cy;
  if (background != CLR_DEFAULT) back = background;
  // ILD_TRANSPARENT overrides any background from the list or from the caller.
  if (style & ILD_TRANSPARENT) back = CLR_NONE;
  if (style & ILD_MASK) {
    // Mask drawing: a pixel with any alpha becomes opaque black and a fully transparent one opaque
    // white.
    for (uint32_t& p : img) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    back = CLR_NONE;
  } else if (style & (ILD_BLEND25 | ILD_BLEND50)) {
    uint32_t with = ToArgb(foreground == CLR_DEFAULT || foreground == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT)
                                                                               : foreground);
    int percent = (style & ILD_BLEND50) ? 50 : 25;
    for (uint32_t& p : img) p = Mix(p, with, percent);
  }
  // Flattening onto the background: each channel becomes c*a/255 + b*(255-a)/255 and the pixel
  // turns opaque, so a = 128, c = 255 and b = 0 give 128.
  if (back != CLR_NONE) {
    uint32_t b = ToArgb(back);
    for (uint32_t& p : img) {
      uint32_t a = p >> 24;
      if (a == 255) continue;
      uint32_t out = 0xFF000000u;
      for (int shift : {0, 8, 16}) {
        uint32_t c = ((p >> shift) & 0xFF) * a / 255 + ((b >> shift) & 0xFF) * (255 - a) / 255;
        out |= c << shift;
      }
      p = out;
    }
  }
  // Premultiplied pixels for the alpha blend.
  BITMAPINFO bmi = user::TopDown32Info(cx, cy);
  void* bits = nullptr;
  // The DIB covers the whole image, but only its w by h corner at the origin is blended.
  HBITMAP dib = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, 0, 0);
  if (!dib || !bits) return FALSE;
  auto* dst = static_cast<uint32_t*>(bits);
  // AlphaBlend with AC_SRC_ALPHA expects colour channels already multiplied by alpha: 0x80FF0000
  // becomes 0x80800000.
  for (size_t i = 0; i < img.size(); ++i) {
    uint32_t p = img[i];
    uint32_t a = p >> 24;
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
    dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  // The pixels were written straight through bits, so pending GDI work is flushed before the
  // section is selected and read.
  GdiFlush();
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, dib);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  BOOL ok = AlphaBlend(hdc, x, y, w, h, mem, 0, 0, w, h, blend);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return ok;
}
