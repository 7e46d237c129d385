#include "drawlib/mem_dc.h"

#include <cstring>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/global_mem.h"
#include "platform/gdi/gdi.h"
#include "toolframe/mem_blocks.h"

namespace {
// The display when no reference DC is given; deleted by the caller when
// *owned is set.
HDC ReferenceDC(HDC reference, bool* owned) {
  *owned = false;
  if (reference) return reference;
  *owned = true;
  return CreateICA("DISPLAY", nullptr, nullptr, nullptr);
}

void ClearBlack(HDC dc, int width, int height) { PatBlt(dc, 0, 0, width, height, BLACKNESS); }

// The error codes of each step of making a memory DC.
struct MemDcErrors {
  int no_bitmap, no_dc, not_selected;
};

// A memory DC compatible with the reference with the new bitmap selected.
// The reference is deleted when owned, whatever happens; on a failure what
// was made goes too, and the code of the failed step comes back.
int SelectIntoMemoryDC(HDC ref, bool owned, HBITMAP bm, const MemDcErrors& errors, HDC* mem) {
  *mem = 0;
  if (!bm) {
    if (owned) DeleteDC(ref);
    return errors.no_bitmap;
  }
  HDC made = CreateCompatibleDC(ref);
  if (owned) DeleteDC(ref);
  if (!made) {
    DeleteObject(bm);
    return errors.no_dc;
  }
  if (!SelectObject(made, bm)) {
    DeleteDC(made);
    DeleteObject(bm);
    return errors.not_selected;
  }
  *mem = made;
  return 0;
}
}  // namespace

int Dib_CreateDDB(HDC reference, const BITMAPINFOHEADER* header, HDC* dc, HBITMAP* bitmap) {
  if (!header || !dc || !bitmap) return -9273;
  *dc = 0;
  *bitmap = 0;
  bool owned = false;
  HDC ref = ReferenceDC(reference, &owned);
  if (!ref) return -9274;
  int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bm = header->biBitCount == 1 ? CreateBitmap(header->biWidth, height, 1, 1, nullptr)
                                       : CreateCompatibleBitmap(ref, header->biWidth, height);
  HDC mem = 0;
  if (int rc = SelectIntoMemoryDC(ref, owned, bm, {-9275, -9276, -9277}, &mem)) return rc;
  ClearBlack(mem, header->biWidth, height);
  *dc = mem;
  *bitmap = bm;
  return 0;
}

int Dib_CreateSection(HDC reference, const BITMAPINFO* info, HDC* dc, HBITMAP* bitmap, void** section) {
  if (!info || !dc || !bitmap) return -9268;
  *dc = 0;
  *bitmap = 0;
  if (section) *section = nullptr;
  bool owned = false;
  HDC ref = ReferenceDC(reference, &owned);
  if (!ref) return -9262;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(ref, info, DIB_RGB_COLORS, &bits, 0, 0);
  HDC mem = 0;
  if (int rc = SelectIntoMemoryDC(ref, owned, bm, {-9263, -9264, -9265}, &mem)) return rc;
  // Sections start zeroed: black for true colour, entry 0 for palettes.
  // Clear through GDI so palette images become their black entry too.
  int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  if (info->bmiHeader.biBitCount > 8) ClearBlack(mem, info->bmiHeader.biWidth, height);
  *dc = mem;
  *bitmap = bm;
  if (section) *section = bits;
  return 0;
}

int Dib_DeleteMemDC(HDC dc, HBITMAP bitmap) {
  if (!DeleteDC(dc)) return -9267;
  if (!DeleteObject(bitmap)) return -9266;
  return 0;
}

int Dib_GetBits(HDC dc, HBITMAP bitmap, void** pixels, BITMAPINFO* header) {
  if (!dc || !bitmap) return -9269;
  if (!header) return -9278;
  BITMAP bm{};
  if (!GetObjectA(bitmap, sizeof bm, &bm)) return -9270;
  std::memset(&header->bmiHeader, 0, sizeof header->bmiHeader);
  BITMAPINFOHEADER& h = header->bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = bm.bmBitsPixel;
  h.biCompression = BI_RGB;
  uint64_t size = Dib_ImageSize(&h);
  if (size > kDibMaxBytes) return -9270;
  h.biSizeImage = static_cast<DWORD>(size);
  if (pixels) {
    *pixels = nullptr;
    auto* px = static_cast<uint8_t*>(Mem_GlobalAlloc(size ? size : 1));
    if (!px) return -9271;
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), px, header, DIB_RGB_COLORS) != bm.bmHeight) {
      Mem_Free(px);
      return -9272;
    }
    *pixels = px;
    return 0;
  }
  std::vector<uint8_t> row(Bmp_RowBytes64(bm.bmWidth, bm.bmBitsPixel) + 4);
  if (row.size() <= 4) return -9284;
  if (GetDIBits(dc, bitmap, 0, 1, row.data(), header, DIB_RGB_COLORS) != 1) return -9285;
  // The header describes the whole bitmap, not the test row.
  h.biHeight = bm.bmHeight;
  h.biSizeImage = static_cast<DWORD>(size);
  return 0;
}

int Dib_InfoFromBitmap(HBITMAP bitmap, BITMAPINFOHEADER* header) {
  if (!header) return -9434;
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return -9283;
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = bm.bmWidth;
  header->biHeight = bm.bmHeight;
  header->biPlanes = bm.bmPlanes;
  header->biBitCount = bm.bmBitsPixel;
  uint64_t size = Dib_ImageSize(header);
  header->biSizeImage = size > kDibMaxBytes ? 0 : static_cast<DWORD>(size);
  return 0;
}

int Dib_FillColor(HDC dc, HBITMAP bitmap, int red, int green, int blue) {
  BITMAP bm{};
  if (!dc || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return -1;
  HBRUSH brush = CreateSolidBrush(RGB(red, green, blue));
  if (!brush) return -1;
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // A null-pen rectangle leaves out its right column and bottom row.
  BOOL ok = Rectangle(dc, 0, 0, bm.bmWidth + 1, bm.bmHeight + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  return ok ? 0 : -1;
}

int Disp_GetCaps(int* width, int* height, int* bits_per_pixel) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) return -9261;
  if (width) *width = GetDeviceCaps(ic, HORZRES);
  if (height) *height = GetDeviceCaps(ic, VERTRES);
  if (bits_per_pixel) *bits_per_pixel = GetDeviceCaps(ic, BITSPIXEL) * GetDeviceCaps(ic, PLANES);
  DeleteDC(ic);
  return 0;
}
