/*
 * Draws the two type pictures as bitmaps with PinMark_Shape, the same geometry the device marks
 * use, and shows them in static controls placed by the display's size. Create and Destroy share
 * the PinMarkPictures arrays. Destroy zeroes them, so it may run before a Create and again
 * afterwards.
 */
#include "exprn/join/pin_mark_pictures.h"

#include <cmath>

#include "exprn/join/pin_mark_geometry.h"
#include "exprn/mark_canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "toolframe/wnd_geometry.h"
#include "toolframe/wnd_misc.h"

int PinMarkPictures_Size(bool high_res) { return high_res ? 48 : 36; }

POINT PinMarkPictures_Position(int type, bool high_res) {
  if (high_res) return type == 1 ? POINT{107, 103} : POINT{215, 103};
  return type == 1 ? POINT{78, 76} : POINT{156, 76};
}

HBITMAP PinMarkPictures_Draw(int type, int size) {
  MarkCanvas canvas(size);
  HDC dc = canvas.dc();
  if (!dc) return 0;
  // The mark fills the picture but for a margin of three pixels; y grows
  // down, which the symmetric marks do not mind.
  const double centre = (size - 1) / 2.0;
  // For 36 pixels: the shape size is 30, the centre 17.5, r = 3.75 and h = 15, so the strokes
  // reach from 2.5 to 32.5 before rounding.
  const PinMarkShape shape = PinMark_Shape(type, size - 6, {centre, centre});
  auto px = [](double v) { return static_cast<int>(std::lround(v)); };
  for (int i = 0; i < shape.stroke_count; ++i) {
    const PinMarkStroke& s = shape.strokes[i];
    MoveToEx(dc, px(s.x1), px(s.y1), nullptr);
    LineTo(dc, px(s.x2), px(s.y2));
  }
  if (type != kPinMarkPlus) {
    // GDI leaves out the right and bottom edges of the Ellipse box, hence the + 1. The dot is a 3
    // x 3 black square about the centre pixel.
    Ellipse(dc, px(centre - shape.r), px(centre - shape.r), px(centre + shape.r) + 1, px(centre + shape.r) + 1);
    PatBlt(dc, px(centre) - 1, px(centre) - 1, 3, 3, BLACKNESS);
  }
  return canvas.Take();
}

void PinMarkPictures_Create(HWND dialog, PinMarkPictures* p) {
  const bool high_res = Disp_IsHighRes() != 0;
  const int size = PinMarkPictures_Size(high_res);
  for (int i = 0; i < 2; ++i) {
    HWND control = Wnd_CreateBitmapStatic(dialog, 0);
    // A control that could not be created leaves its entries 0 and gets no bitmap.
    if (!control) continue;
    p->controls[i] = control;
    p->bitmaps[i] = PinMarkPictures_Draw(i + 1, size);
    Wnd_SetStaticBitmap(control, p->bitmaps[i]);
    const POINT at = PinMarkPictures_Position(i + 1, high_res);
    const SIZE extent{size, size};
    Wnd_MoveInArea(control, &at, &extent);
  }
}

void PinMarkPictures_Destroy(PinMarkPictures* p) {
  for (int i = 0; i < 2; ++i) {
    if (p->controls[i]) DestroyWindow(p->controls[i]);
    if (p->bitmaps[i]) DeleteObject(p->bitmaps[i]);
    p->controls[i] = 0;
    p->bitmaps[i] = 0;
  }
}
