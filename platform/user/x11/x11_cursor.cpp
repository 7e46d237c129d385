// The layer's current cursor on the X windows: a font cursor for the
// standard ids, else one made once from the cursor's pixels (dark pixels
// drawn black, light ones white, transparent ones left out).
#include <vector>

#include "platform/user/x11/x11_display_impl.h"

namespace x11 {

// Each handle's X cursor is made at most once and cached in xcursors; a handle the model does not
// know returns 0 uncached, so a later call can try it again.
Cursor Display::Impl::CursorFor(HCURSOR handle) {
  auto known = xcursors.find(handle);
  if (known != xcursors.end()) return known->second;
  PointerShape shape;
  {
    std::lock_guard<std::mutex> lock(p.model().mu);
    auto it = p.model().cursors.find(handle);
    if (it == p.model().cursors.end()) return 0;
    shape = it->second;
  }
  Cursor made = 0;
  // A non-negative font selects a server font cursor; an empty image leaves 0, which is cached
  // like any other result.
  if (shape.font >= 0) {
    made = XCreateFontCursor(dpy, static_cast<unsigned>(shape.font));
  } else if (shape.image.width > 0 && shape.image.height > 0) {
    const int w = shape.image.width, h = shape.image.height, stride = (w + 7) / 8;
    std::vector<char> source(static_cast<size_t>(stride) * h, 0), mask(source.size(), 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t v = shape.image.pixels[static_cast<size_t>(y) * w + x];
        int alpha = static_cast<int>(v >> 24);
        // Brightness weighted 3:6:1 over red, green and blue: mid grey 0x808080 gives
        // (384+768+128)/10 = 128, which counts as light.
        int luma = (static_cast<int>((v >> 16) & 0xFF) * 3 + static_cast<int>((v >> 8) & 0xFF) * 6 +
                    static_cast<int>(v & 0xFF)) / 10;
        const size_t at = static_cast<size_t>(y) * stride + x / 8;
        const char bit = static_cast<char>(1 << (x % 8));  // X bitmaps: least significant bit first
        // Alpha of 128 or more makes a pixel shown; a set source bit is drawn in the foreground
        // colour (black), a clear one in the background colour (white).
        if (alpha >= 128) {
          mask[at] = static_cast<char>(mask[at] | bit);
          if (luma < 128) source[at] = static_cast<char>(source[at] | bit);
        }
      }
    }
    Pixmap src = XCreateBitmapFromData(dpy, root, source.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    Pixmap msk = XCreateBitmapFromData(dpy, root, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    made = XCreatePixmapCursor(dpy, src, msk, &black, &white, static_cast<unsigned>(shape.hot.x),
                               static_cast<unsigned>(shape.hot.y));
    XFreePixmap(dpy, src);
    XFreePixmap(dpy, msk);
  }
  xcursors[handle] = made;
  return made;
}

void Display::Impl::ShowCursor(Window w) {
  HCURSOR current = 0;
  {
    std::lock_guard<std::mutex> lock(p.model().mu);
    current = p.model().cursor;
  }
  // The model's lock is released first because CursorFor takes the same non-recursive mutex; with
  // no cursor the window falls back to its parent's.
  Cursor c = current ? CursorFor(current) : 0;
  if (c) XDefineCursor(dpy, w, c);
  else XUndefineCursor(dpy, w);
}

}  // namespace x11
