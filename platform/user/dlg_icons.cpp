// Icon and cursor handles: loaded from module resources or drawn for the
// predefined IDI_/IDC_ names, copied, converted to and from bitmaps, drawn.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/errors.h"
#include "platform/user/dlg_icon_art.h"
#include "platform/user/dlg_resources_internal.h"
#include "platform/user/resources.h"

namespace {

// One icon or cursor behind a handle: its pixels, the hot spot, the kind, and whether it belongs
// to the shared cache. DestroyIcon leaves shared entries in place.
struct IconObject {
  UiPixelImage image;
  POINT hot{0, 0};
  bool isIcon = true;
  bool shared = false;
};

// The process-wide registry. Its lock guards both maps and next. Handles are issued by
// incrementing next and are never reused while the process runs.
struct IconTable {
  std::mutex lock;
  std::map<HICON, IconObject> icons;
  // Shared handles of LoadIcon/LoadCursor/LoadImage(LR_SHARED).
  std::map<std::tuple<HMODULE, uintptr_t, std::string, bool, int>, HICON> shared;
  HICON next = 0x00C10001u;
};

IconTable& Icons() {
  static IconTable* t = new IconTable();  // shared handles live through exit
  return *t;
}

// Takes the lock itself, so callers must not already hold t.lock.
HICON AddIcon(IconObject object) {
  auto& t = Icons();
  std::lock_guard<std::mutex> guard(t.lock);
  HICON h = t.next++;
  t.icons.emplace(h, std::move(object));
  return h;
}

// An integer id gives an empty string. In the cache key, ids are therefore told apart by the
// uintptr_t slot, and string names by this text.
std::string NameText(LPCSTR name) {
  return IS_INTRESOURCE(name) ? std::string() : std::string(name);
}

// Draws a module's icon or cursor, or a predefined one for module 0.
bool PaintIcon(HINSTANCE instance, LPCSTR name, bool isIcon, int size, IconObject* out) {
  if (!name) return false;
  out->isIcon = isIcon;
  // A predefined picture is tried only for module 0 with an integer id. If the stock painter does
  // not know the id, the lookup falls through to the module's resources.
  if (instance == 0 && IS_INTRESOURCE(name)) {
    UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    if (isIcon ? user::PaintStockIcon(id, size, &out->image) : user::PaintStockCursor(id, size, &out->image, &out->hot))
      return true;
  }
  user::PaintedResource res;
  // Needs a group resource that has an icon painter. The painter is then called with the requested
  // size.
  if (!user::FindPaintedResource(instance, name, isIcon ? RT_GROUP_ICON : RT_GROUP_CURSOR, &res) || !res.icon)
    return false;
  out->image = res.icon(size);
  out->hot = res.hot;
  // A painter drew at 32: keep the hot spot where it points.
  if (!isIcon && size != 32 && size > 0) out->hot = POINT{res.hot.x * size / 32, res.hot.y * size / 32};
  size_t count = static_cast<size_t>(std::max(0, out->image.width)) * static_cast<size_t>(std::max(0, out->image.height));
  // Rejects an empty painter result, or one with fewer than width * height pixels, so later code
  // can index every pixel.
  return out->image.width > 0 && out->image.height > 0 && out->image.pixels.size() >= count;
}

}  // namespace

namespace user {

// A size of 0 or less means 32. With shared set, the first load of a given module, name, kind and
// size is cached, and later calls return that same handle. Otherwise each call makes a new handle
// that the caller owns.
HICON LoadIconImage(HINSTANCE instance, LPCSTR name, bool isIcon, int size, bool shared) {
  if (size <= 0) size = 32;
  auto key = std::make_tuple(instance, IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0,
                             NameText(name), isIcon, size);
  if (shared) {
    auto& t = Icons();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.shared.find(key);
    if (it != t.shared.end()) return it->second;
  }
  IconObject object;
  // Painting runs with the lock released, so two threads may paint the same key at once. The
  // emplace below decides which handle is kept.
  if (!PaintIcon(instance, name, isIcon, size, &object)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  object.shared = shared;
  HICON h = AddIcon(std::move(object));
  if (!shared) return h;
  auto& t = Icons();
  std::lock_guard<std::mutex> guard(t.lock);
  // emplace keeps any entry already stored. When two threads race, the handle added second is
  // erased from icons, and both callers return the stored one.
  auto [it, added] = t.shared.emplace(key, h);
  if (!added) t.icons.erase(h);  // another thread was first
  return it->second;
}

}  // namespace user

// Always uses the shared cache at 32 pixels, so DestroyIcon never frees the handles returned here.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return user::LoadIconImage(instance, name, true, 32, true); }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  return user::LoadIconImage(instance, name, false, 32, true);
}

// Shared handles are kept alive but still report success. An unknown or already destroyed handle
// fails with ERROR_INVALID_HANDLE.
BOOL DestroyIcon(HICON icon) {
  auto& t = Icons();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.icons.find(icon);
  if (it == t.icons.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!it->second.shared) t.icons.erase(it);
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Copies the image and hot spot out under the lock. Either out pointer may be null to skip that
// part.
bool Ui_IconImage(HICON icon, UiPixelImage* out, POINT* hotSpot) {
  auto& t = Icons();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.icons.find(icon);
  if (it == t.icons.end()) return false;
  if (out) *out = it->second.image;
  if (hotSpot) *hotSpot = it->second.hot;
  return true;
}

// The pixel vector is trimmed to exactly width * height, so surplus input pixels are not stored.
// The new handle is never shared.
HICON Ui_CreateIconFromImage(const UiPixelImage& image, bool isIcon, POINT hotSpot) {
  size_t count = static_cast<size_t>(std::max(0, image.width)) * static_cast<size_t>(std::max(0, image.height));
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  IconObject object;
  object.image = image;
  object.image.pixels.resize(count);
  object.isIcon = isIcon;
  object.hot = hotSpot;
  return AddIcon(std::move(object));
}

// Copies under the lock and adds outside it, because AddIcon takes the lock too. The copy is
// unshared, so it can be destroyed even when the source is a shared handle.
HICON CopyIcon(HICON icon) {
  IconObject copy;
  {
    auto& t = Icons();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.icons.find(icon);
    if (it == t.icons.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    copy = it->second;
  }
  copy.shared = false;
  return AddIcon(std::move(copy));
}

namespace {

// Builds a top-down DIB section of the given depth. For 1 bpp, the two-entry palette maps bit 0 to
// black and bit 1 to white. The local struct places the palette right after the header, where
// BITMAPINFO expects it.
HBITMAP MakeDib(int width, int height, int bpp, void** bits) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{};
  info.h = user::TopDown32Info(width, height).bmiHeader;
  info.h.biBitCount = static_cast<WORD>(bpp);
  if (bpp == 1) {
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    info.h.biClrUsed = 2;
  }
  return CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, 0, 0);
}

}  // namespace

// Makes a new colour DIB and a 1-bit mask from a snapshot taken under the lock; the caller owns
// both bitmaps. Pixels with alpha below 128 become 0 in the colour bitmap and set bits in the
// mask, so alpha is reduced to on or off.
BOOL GetIconInfo(HICON icon, ICONINFO* out) {
  UiPixelImage image;
  POINT hot{};
  bool isIcon = true;
  {
    auto& t = Icons();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.icons.find(icon);
    if (!out || it == t.icons.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    image = it->second.image;
    hot = it->second.hot;
    isIcon = it->second.isIcon;
  }
  void* colorBits = nullptr;
  void* maskBits = nullptr;
  HBITMAP color = MakeDib(image.width, image.height, 32, &colorBits);
  HBITMAP mask = MakeDib(image.width, image.height, 1, &maskBits);
  if (!color || !mask || !colorBits || !maskBits) {
    if (color) DeleteObject(color);
    if (mask) DeleteObject(mask);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // Mask rows are padded to 32-bit boundaries: width 20 needs (20 + 31) / 32 * 4 = 4 bytes per
  // row.
  size_t maskStride = ((static_cast<size_t>(image.width) + 31) / 32) * 4;
  for (int y = 0; y < image.height; ++y) {
    auto* crow = static_cast<uint32_t*>(colorBits) + static_cast<size_t>(y) * image.width;
    auto* mrow = static_cast<uint8_t*>(maskBits) + static_cast<size_t>(y) * maskStride;
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      bool transparent = (p >> 24) < 128;
      crow[x] = transparent ? 0 : p;
      // Bits are filled from the high bit of each byte, so x = 9 sets 0x40 in byte 1.
      if (transparent) mrow[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  out->fIcon = isIcon ? TRUE : FALSE;
  // Icons report the image centre as their hot spot; only cursors report the stored point.
  out->xHotspot = isIcon ? static_cast<DWORD>(image.width / 2) : static_cast<DWORD>(hot.x);
  out->yHotspot = isIcon ? static_cast<DWORD>(image.height / 2) : static_cast<DWORD>(hot.y);
  out->hbmMask = mask;
  out->hbmColor = color;
  return TRUE;
}

// Builds a new handle from a mask and an optional colour bitmap. The caller keeps ownership of
// both bitmaps.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAP bm{};
  HBITMAP source = info->hbmColor ? info->hbmColor : info->hbmMask;
  if (!GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int width = bm.bmWidth;
  // For example, a 32 by 64 mask-only bitmap gives a 32 by 32 icon: its upper half is the AND mask
  // and its lower half the XOR image.
  int height = info->hbmColor ? bm.bmHeight : bm.bmHeight / 2;  // a mask-only icon is AND over XOR
  HDC dc = CreateCompatibleDC(0);
  auto readRows = [&](HBITMAP bitmap, int rows, std::vector<uint32_t>& pixels) {
    BITMAPINFO bi = user::TopDown32Info(width, rows);
    pixels.assign(static_cast<size_t>(width) * rows, 0);
    return GetDIBits(dc, bitmap, 0, static_cast<UINT>(rows), pixels.data(), &bi, DIB_RGB_COLORS) > 0;
  };
  std::vector<uint32_t> mask, color;
  BITMAP mbm{};
  GetObjectA(info->hbmMask, sizeof mbm, &mbm);
  // The mask is read at its full height. Without a colour bitmap that is twice the icon height, so
  // mask[i + count] below reads the XOR half.
  bool ok = readRows(info->hbmMask, mbm.bmHeight, mask) && (!info->hbmColor || readRows(info->hbmColor, height, color));
  DeleteDC(dc);
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UiPixelImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Any colour bit set in the mask pixel marks the pixel transparent; the mask's alpha byte is
    // ignored.
    bool transparent = (mask[i] & 0xFFFFFF) != 0;
    uint32_t rgb = info->hbmColor ? (color[i] & 0xFFFFFF)
                                  : ((mask[i + image.pixels.size()] & 0xFFFFFF) ? 0xFFFFFF : 0);
    // When the colour pixel carries a nonzero alpha, the mask is ignored and the pixel keeps that
    // alpha.
    if (info->hbmColor && (color[i] >> 24) != 0) {
      image.pixels[i] = color[i];  // a colour bitmap with alpha keeps it
    } else {
      image.pixels[i] = transparent ? 0 : (0xFF000000u | rgb);
    }
  }
  return Ui_CreateIconFromImage(image, info->fIcon != 0,
                                POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)});
}

// A cx or cy of 0 or less falls back to the image's own dimension. Any other size stretches the
// image through AlphaBlend.
bool Ui_DrawIcon(HDC hdc, int x, int y, HICON icon, int cx, int cy) {
  UiPixelImage image;
  if (!Ui_IconImage(icon, &image, nullptr)) return false;
  if (cx <= 0) cx = image.width;
  if (cy <= 0) cy = image.height;
  void* bits = nullptr;
  HBITMAP dib = MakeDib(image.width, image.height, 32, &bits);
  if (!dib || !bits) return false;
  // Premultiplied, as AlphaBlend takes it.
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t p = image.pixels[i];
    uint32_t a = p >> 24;
    // For example, 0x80FF0000 has a = 128 and r = 255 * 128 / 255 = 128, giving 0x80800000.
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, dib);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  BOOL ok = AlphaBlend(hdc, x, y, cx, cy, mem, 0, 0, image.width, image.height, blend);
  // The DIB is selected out of the memory DC before the DC and the DIB are deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return ok != FALSE;
}
