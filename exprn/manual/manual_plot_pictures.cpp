/*
 * Makes the 16 mark pictures of the plot dialog as bitmap statics. Size and Position give the
 * layout for the display, and Draw renders one mark into a bitmap. Create makes each control with
 * its bitmap, and Destroy frees both and zeroes the slots, so calling it twice is harmless.
 */
#include "exprn/manual/manual_plot_pictures.h"

#include <cmath>
#include <cstring>

#include "drawlib/symbols.h"
#include "exprn/mark_canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "toolframe/wnd_geometry.h"
#include "toolframe/wnd_misc.h"

int ManualPlotPictures_Size(bool high_res) { return high_res ? 22 : 16; }

POINT ManualPlotPictures_Position(int index, bool high_res) {
  if (index == 0) return high_res ? POINT{268, 41} : POINT{203, 30};
  // Pictures 1 to 15 form five columns; for example, index 7 gives column 1 and row 1, which is
  // (99, 102) at low resolution.
  const int c = (index - 1) % 5, r = (index - 1) / 5;
  return high_res ? POINT{75 + 53 * c, 111 + 26 * r} : POINT{59 + 40 * c, 82 + 20 * r};
}

HBITMAP ManualPlotPictures_Draw(int mark, int size) {
  MarkCanvas canvas(size);
  HDC dc = canvas.dc();
  if (!dc) return 0;
  // The mark fills the picture but for a margin of two pixels; y grows down.
  const double centre = (size - 1) / 2.0;
  MarkFrame frame;
  Mark_MakeFrame(mark, size - 5, centre, centre, &frame);
  auto px = [](double v) { return static_cast<int>(std::lround(v)); };
  for (int i = 0; i < Mark_StrokeCount(mark); ++i) {
    MarkStroke s = Mark_StrokeOf(frame, Mark_StrokeCode(mark, i));
    // Mirrors y about the centre; for size 16, a stroke at y 3 lands at 12.
    const double y1 = 2 * centre - s.y1, y2 = 2 * centre - s.y2;
    if (s.kind == 1) {
      // A dot is a 3 x 3 black square centred on the point.
      PatBlt(dc, px(s.x1) - 1, px(y1) - 1, 3, 3, BLACKNESS);
    } else if (s.kind == 2) {
      MoveToEx(dc, px(s.x1), px(y1), nullptr);
      LineTo(dc, px(s.x2), px(y2));
    } else {
      // A circle's radius comes in x2. The +1 on the right and bottom edges is there because
      // Ellipse leaves them out.
      const double r = s.x2;
      Ellipse(dc, px(s.x1 - r), px(y1 - r), px(s.x1 + r) + 1, px(y1 + r) + 1);
    }
  }
  return canvas.Take();
}

void ManualPlotPictures_Create(HWND dialog, ManualPlotPictures* p) {
  const bool high_res = Disp_IsHighRes() != 0;
  const int size = ManualPlotPictures_Size(high_res);
  for (int i = 0; i < 16; ++i) {
    HWND control = Wnd_CreateBitmapStatic(dialog, 0);
    // A control that fails to be created is skipped, and both of its slots stay zero.
    if (!control) continue;
    p->controls[i] = control;
    // Picture 0, the centre of the text positions, shows mark 3.
    p->bitmaps[i] = ManualPlotPictures_Draw(i == 0 ? 3 : i, size);
    Wnd_SetStaticBitmap(control, p->bitmaps[i]);
    const POINT at = ManualPlotPictures_Position(i, high_res);
    const SIZE extent{size, size};
    Wnd_MoveInArea(control, &at, &extent);
  }
}

void ManualPlotPictures_Destroy(ManualPlotPictures* p) {
  for (int i = 0; i < 16; ++i) {
    if (p->controls[i]) DestroyWindow(p->controls[i]);
    if (p->bitmaps[i]) DeleteObject(p->bitmaps[i]);
    p->controls[i] = 0;
    p->bitmaps[i] = 0;
  }
}
