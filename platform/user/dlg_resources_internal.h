// Between the resource registry and the icon, cursor and bitmap calls.
#pragma once

#include "platform/user/resources.h"

namespace user {

struct PaintedResource {
  UiIconPainter icon;      // icons and cursors
  UiBitmapPainter bitmap;  // bitmaps
  POINT hot{0, 0};         // cursors
};
// A module's icon (RT_GROUP_ICON), cursor (RT_GROUP_CURSOR) or bitmap
// (RT_BITMAP) painter; module 0 is the program.
bool FindPaintedResource(HMODULE module, LPCSTR name, uintptr_t type, PaintedResource* out);

}  // namespace user

namespace user {
// A module's icon or cursor at a size; shared handles are cached per
// module, name and size and never destroyed.
HICON LoadIconImage(HINSTANCE instance, LPCSTR name, bool isIcon, int size, bool shared);
}  // namespace user
