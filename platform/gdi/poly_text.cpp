// PolyTextOutA: one ExtTextOutA per entry, each written to metafiles as
// its own text record.
#include "platform/gdi/gdi.h"

BOOL PolyTextOutA(HDC hdc, const POLYTEXTA* texts, int count) {
  if (count < 0 || (count > 0 && !texts)) return FALSE;
  for (int i = 0; i < count; ++i) {
    const POLYTEXTA& t = texts[i];
    if (!ExtTextOutA(hdc, t.x, t.y, t.uiFlags, &t.rcl, t.lpstr, t.n, t.pdx)) return FALSE;
  }
  return TRUE;
}
