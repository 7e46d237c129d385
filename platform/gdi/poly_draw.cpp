// PolyDraw: a point list with a type per point, drawn through the line and
// Bézier calls so the pen, the path and the position rules stay theirs.
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/meta_hook.h"

using namespace gdi;

namespace {

// The types are checked before anything is drawn, as GDI does.
bool ValidTypes(const BYTE* types, int count) {
  for (int i = 0; i < count;) {
    BYTE t = types[i] & ~PT_CLOSEFIGURE;
    if (t == PT_MOVETO || t == PT_LINETO) {
      ++i;
    } else if (t == PT_BEZIERTO) {
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
        return false;
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

BOOL PolyDraw(HDC hdc, const POINT* pts, const BYTE* types, int count) {
  auto dc = FindDc(hdc);
  if (!dc || count < 0 || (count > 0 && (!pts || !types)) || !ValidTypes(types, count)) return FALSE;
  GDI_META(hdc, PolyDraw(pts, types, count));
  POINT start{static_cast<LONG>(dc->st.pos.x), static_cast<LONG>(dc->st.pos.y)};
  auto close = [&] {
    if (dc->pathOpen) CloseFigure(hdc);
    else LineTo(hdc, start.x, start.y);
  };
  for (int i = 0; i < count;) {
    BYTE t = types[i] & ~PT_CLOSEFIGURE;
    if (t == PT_MOVETO) {
      MoveToEx(hdc, pts[i].x, pts[i].y, nullptr);
      start = pts[i];
      if (types[i] & PT_CLOSEFIGURE) close();
      ++i;
    } else if (t == PT_LINETO) {
      // Lines up to a closing point go as one PolylineTo (joins, one dash run).
      int j = i;
      while (j < count && (types[j] & ~PT_CLOSEFIGURE) == PT_LINETO) {
        ++j;
        if (types[j - 1] & PT_CLOSEFIGURE) break;
      }
      PolylineTo(hdc, pts + i, static_cast<DWORD>(j - i));
      if (types[j - 1] & PT_CLOSEFIGURE) close();
      i = j;
    } else {
      PolyBezierTo(hdc, pts + i, 3);
      if (types[i + 2] & PT_CLOSEFIGURE) close();
      i += 3;
    }
  }
  return TRUE;
}
