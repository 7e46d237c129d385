// LoadBitmap and LoadImage: module bitmaps drawn by code, icons and cursors
// at a size, and BMP files.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/user/dlg_icon_art.h"
#include "platform/user/dlg_resources_internal.h"
#include "platform/user/resources.h"

namespace {

// Needs at least width * height pixels; any pixels beyond that are ignored. The caller owns the
// returned bitmap.
HBITMAP BitmapFromImage(const UiPixelImage& image) {
  size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFO bi = user::TopDown32Info(image.width, image.height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  if (!bitmap || !bits) return 0;
  // A bitmap is opaque: transparent painter pixels come out as their colour.
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < count; ++i) out[i] = image.pixels[i] & 0x00FFFFFFu;
  return bitmap;
}

// Reads the whole file into memory. A size of more than 256 MiB, or one that needs the high DWORD,
// is refused with ERROR_FILE_INVALID.
bool ReadWholeFile(LPCSTR path, std::vector<BYTE>* out) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  constexpr DWORD kMaxBmp = 256u << 20;
  if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxBmp) {
    CloseHandle(file);
    SetLastError(ERROR_FILE_INVALID);
    return false;
  }
  out->resize(size);
  DWORD read = 0;
  // ReadFile is skipped for an empty file. read then stays 0, which matches size, so the empty
  // buffer counts as a success.
  BOOL ok = size == 0 || ReadFile(file, out->data(), size, &read, nullptr);
  CloseHandle(file);
  if (!ok || read != size) {
    SetLastError(ERROR_FILE_INVALID);
    return false;
  }
  return true;
}

// A BMP file as a DIB section of its own depth; every size is checked
// against the file before anything is read from it.
HBITMAP LoadBmpFile(LPCSTR path) {
  std::vector<BYTE> file;
  if (!ReadWholeFile(path, &file)) return 0;
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  if (file.size() < sizeof fh + sizeof ih) {
    SetLastError(ERROR_FILE_INVALID);
    return 0;
  }
  std::memcpy(&fh, file.data(), sizeof fh);
  std::memcpy(&ih, file.data() + sizeof fh, sizeof ih);
  // INT32_MIN has no positive height: it is refused with the other bad sizes.
  int height = ih.biHeight == INT32_MIN ? 0 : ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  int bpp = ih.biBitCount;
  bool bppOk = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (fh.bfType != 0x4D42 || ih.biSize < sizeof ih || ih.biWidth <= 0 || height <= 0 || !bppOk ||
      (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS) || ih.biSize > file.size() - sizeof fh) {
    SetLastError(ERROR_FILE_INVALID);
    return 0;
  }
  // The palette length is biClrUsed when set, otherwise 2^bpp for depths up to 8, and never more
  // than 256. Deeper formats get no palette here.
  size_t colors = bpp <= 8 ? (ih.biClrUsed ? ih.biClrUsed : (1u << bpp)) : 0;
  if (colors > 256) colors = 256;
  // Three colour masks are read after a plain 40-byte BI_BITFIELDS header. A longer header is
  // treated as holding them itself, so none are read after it.
  size_t masks = ih.biCompression == BI_BITFIELDS && ih.biSize == sizeof ih ? 3 : 0;
  size_t infoBytes = ih.biSize + (colors + masks) * sizeof(RGBQUAD);
  // Rows pad to four bytes: width 10 at 24 bpp gives (240 + 31) / 32 * 4 = 32 bytes. The 64-bit
  // arithmetic keeps a huge width times height from wrapping.
  uint64_t stride = ((static_cast<uint64_t>(ih.biWidth) * bpp + 31) / 32) * 4;
  uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
  // bfOffBits is checked against the file size before it is subtracted, so the last comparison
  // cannot underflow.
  if (infoBytes > file.size() - sizeof fh || fh.bfOffBits > file.size() || file.size() - fh.bfOffBits < pixelBytes) {
    SetLastError(ERROR_FILE_INVALID);
    return 0;
  }
  // The info block as CreateDIBSection reads it: header of 40 bytes, then
  // masks and colours.
  std::vector<BYTE> info(sizeof ih + (colors + masks) * sizeof(RGBQUAD));
  // The header is cut down to 40 bytes, dropping any extended fields. The palette and masks are
  // then copied from right after the original, longer header.
  BITMAPINFOHEADER h = ih;
  h.biSize = sizeof ih;
  std::memcpy(info.data(), &h, sizeof h);
  std::memcpy(info.data() + sizeof h, file.data() + sizeof fh + ih.biSize, (colors + masks) * sizeof(RGBQUAD));
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, 0, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The pixel rows are copied exactly as stored, bottom-up or top-down according to the sign kept
  // in biHeight.
  std::memcpy(bits, file.data() + fh.bfOffBits, static_cast<size_t>(pixelBytes));
  return bitmap;
}

}  // namespace

// Looks up the module's RT_BITMAP painter and converts its image to an opaque DIB. A missing
// resource or painter sets ERROR_RESOURCE_NAME_NOT_FOUND.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  user::PaintedResource res;
  if (!user::FindPaintedResource(instance, name, RT_BITMAP, &res) || !res.bitmap) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  return BitmapFromImage(res.bitmap());
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type == IMAGE_BITMAP) {
    // File loads ignore cx and cy.
    if (flags & LR_LOADFROMFILE) return LoadBmpFile(name);
    // The drawn bitmap, stretched when a size is asked.
    HBITMAP bitmap = LoadBitmapA(instance, name);
    if (!bitmap || (cx <= 0 && cy <= 0)) return bitmap;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    // A missing dimension keeps the bitmap's own: a 16 by 16 bitmap with cx 32 and cy 0 becomes 32
    // by 16.
    int w = cx > 0 ? cx : bm.bmWidth, h = cy > 0 ? cy : bm.bmHeight;
    if (w == bm.bmWidth && h == bm.bmHeight) return bitmap;
    UiPixelImage blank;
    blank.width = w;
    blank.height = h;
    blank.pixels.assign(static_cast<size_t>(w) * h, 0);
    // Creates a blank target of the new size and stretches the original into it. The original is
    // then deleted, so the caller receives only the scaled bitmap.
    HBITMAP scaled = BitmapFromImage(blank);
    HDC src = CreateCompatibleDC(0), dst = CreateCompatibleDC(0);
    HGDIOBJ o1 = SelectObject(src, bitmap), o2 = SelectObject(dst, scaled);
    StretchBlt(dst, 0, 0, w, h, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(src, o1);
    SelectObject(dst, o2);
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(bitmap);
    return scaled;
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    if (flags & LR_LOADFROMFILE) {
      SetLastError(ERROR_NOT_SUPPORTED);  // no icon files of our own exist
      return 0;
    }
    // Icons are square; the size is taken from cx, else cy, else 32.
    int size = cx > 0 ? cx : (cy > 0 ? cy : 32);
    return user::LoadIconImage(instance, name, type == IMAGE_ICON, size, (flags & LR_SHARED) != 0);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
