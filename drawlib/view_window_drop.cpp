// A file dropped on a view becomes its bitmap: a BMP file as it is, a
// metafile played onto a white 24-bit bitmap of the client size.
#include <cstring>

#include "drawlib/bmp_files.h"
#include "drawlib/mem_dc.h"
#include "drawlib/meta_files.h"
#include "drawlib/view_window.h"
#include "platform/gdi/gdi.h"
#include "platform/user/shell.h"
#include "platform/user/window.h"
#include "toolframe/mem_blocks.h"

void ViewWindow_ShowDroppedFile(HWND window, HDROP drop);

namespace {

bool loadBmp(const char* path, HDC* dc, HBITMAP* bitmap) {
  void* pixels = nullptr;
  BITMAPINFO* info = nullptr;
  if (Bmp_Load(path, &pixels, &info) != 0) return false;
  void* section = nullptr;
  // made is false when creation reports success but leaves the section pointer null, so the copy
  // below never writes through null.
  bool made = Dib_CreateSection(0, info, dc, bitmap, &section) == 0 && section;
  // Copies the image size computed from the loaded header, so the section and the loaded pixels
  // share one layout.
  if (made) std::memcpy(section, pixels, Dib_ImageSize(&info->bmiHeader));
  // The loaded pixels and header are freed on both paths; only the section is kept.
  Mem_Free(pixels);
  Mem_Free(info);
  return made;
}

bool playMetafile(HWND window, const char* path, HDC* dc, HBITMAP* bitmap) {
  RECT client{};
  GetClientRect(window, &client);
  // An empty client area gives no bitmap.
  if (client.right <= 0 || client.bottom <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = client.right;
  // A positive height makes the section bottom-up.
  info.bmiHeader.biHeight = client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  if (Dib_CreateSection(0, &info, dc, bitmap, nullptr) != 0) return false;
  Dib_FillColor(*dc, *bitmap, 255, 255, 255);
  // Right and bottom here are inclusive, one less than the client size: a 640x480 client plays
  // into 0,0 to 639,479.
  const RECT area{0, 0, client.right - 1, client.bottom - 1};
  Meta_Play(*dc, &area, path);
  return true;
}

}  // namespace

void ViewWindow_ShowDroppedFile(HWND window, HDROP drop) {
  char path[1024];
  UINT length = DragQueryFileA(drop, 0, path, sizeof path);
  // The path is already copied out, so the drop handle can be released before it is used.
  DragFinish(drop);
  if (length == 0) return;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  const bool shown = Meta_Classify(path) != 0 ? playMetafile(window, path, &dc, &bitmap) : loadBmp(path, &dc, &bitmap);
  if (!shown) return;
  // Only a nonzero result from ViewWindow_SetBitmap deletes the DC and bitmap here.
  if (ViewWindow_SetBitmap(window, dc, bitmap) != 0) Dib_DeleteMemDC(dc, bitmap);
}
