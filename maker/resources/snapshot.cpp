/*
 * Turns library resources into PNG files. A dialog is found in the registered module, and its
 * template bytes are copied with the font size rewritten for the current screen. It is then built
 * with a procedure that only accepts initialisation, painted to a file and destroyed. Images are
 * looked up through the catalogue, so only ids listed as icon, cursor or bitmap are written.
 * Bitmaps go straight to the PNG writer, while icons and cursors are first taken as a 32-bit
 * top-down pixel image.
 */
#include "maker/resources/snapshot.h"

#include <cstring>
#include <vector>

#include "maker/resources/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/surface.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message is left to default handling.
INT_PTR PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// Both sides must reach the threshold: 1280 x 1024 is large, but 1280 x 800 or 1024 x 1024 is not.
bool LargeDisplay() {
  return GetSystemMetrics(SM_CXSCREEN) >= 1280 && GetSystemMetrics(SM_CYSCREEN) >= 1024;
}

}  // namespace

bool VekRes_SnapshotDialog(int id, const std::string& png_path, std::string* error) {
  const HMODULE module = VekRes_Register();
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), MAKEINTRESOURCEA(RT_DIALOG));
  const void* block = found ? LockResource(LoadResource(module, found)) : nullptr;
  if (!block) {
    *error = "no dialog template " + std::to_string(id);
    return false;
  }
  // The template is copied because SetDialogTemplatePointSize writes into the bytes; the
  // registered block keeps its 9 points.
  std::vector<BYTE> copy(static_cast<const BYTE*>(block),
                         static_cast<const BYTE*>(block) + SizeofResource(module, found));
  user::SetDialogTemplatePointSize(copy.data(), LargeDisplay() ? 12 : 9);
  const HWND dialog = CreateDialogIndirectParamA(module, copy.data(), 0, PlainDialogProc, 0);
  if (!dialog) {
    *error = "dialog " + std::to_string(id) + " could not be made";
    return false;
  }
  const bool ok = Ui_Snapshot(dialog, png_path);
  DestroyWindow(dialog);
  if (!ok) *error = "cannot write " + png_path;
  return ok;
}

bool VekRes_WriteImage(int id, const std::string& png_path, std::string* error) {
  const HMODULE module = VekRes_Register();
  for (const VekResEntry& e : VekRes_Catalogue()) {
    // An id listed only as a dialog or menu, such as 4201, never matches here and ends in the "no
    // image" error.
    if (e.id != id || e.kind == VekResKind::Dialog || e.kind == VekResKind::Menu) continue;
    UiPixelImage image;
    if (e.kind == VekResKind::Bitmap) {
      const HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)));
      const bool ok = bitmap && gdi::WritePng(bitmap, png_path);
      if (bitmap) DeleteObject(bitmap);
      if (!ok) *error = "cannot write " + png_path;
      return ok;
    }
    const HICON icon = e.kind == VekResKind::Icon ? LoadIconA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)))
                                                  : LoadCursorA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)));
    POINT hot{};
    if (!icon || !Ui_IconImage(icon, &image, &hot)) {
      *error = "cannot load image " + std::to_string(id);
      return false;
    }
    // Only the icon handle is destroyed here; the cursor handle is left as loaded.
    if (e.kind == VekResKind::Icon) DestroyIcon(icon);
    // The mask is the file's alpha: a viewer shows the picture over its own
    // background, as a display shows an icon or a cursor.
    gdi::Surface surface;
    surface.width = image.width;
    surface.height = image.height;
    surface.bpp = 32;
    surface.stride = static_cast<size_t>(image.width) * 4;
    // The surface borrows the image's pixel vector rather than owning it; image is a local of this
    // iteration, so it outlives the WritePng call.
    surface.bits = reinterpret_cast<uint8_t*>(image.pixels.data());
    surface.topDown = true;
    const bool ok = gdi::WritePng(surface, png_path, gdi::PngAlpha::Straight);
    if (!ok) *error = "cannot write " + png_path;
    return ok;
  }
  *error = "no image " + std::to_string(id);
  return false;
}
