// The colours of the tool's statics: the fields that show values stand on
// white, the notes of 21400 are teal on the dialog's own ground.
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "tools/pset/pset_dialogs.h"

INT_PTR PSet_StaticColours(WPARAM wp, LPARAM lp) {
  HDC dc = static_cast<HDC>(wp);
  HWND control = static_cast<HWND>(lp);
  const int id = GetDlgCtrlID(control);
  if (id == kAnyIdNote || id == kAnyIdNote + 1) {
    SetTextColor(dc, RGB(0, 128, 128));
    SetBkMode(dc, TRANSPARENT);
    return static_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (DWORD(GetWindowLongA(control, GWL_STYLE)) & WS_BORDER) {
    SetBkColor(dc, RGB(255, 255, 255));
    return static_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
  }
  return FALSE;
}
