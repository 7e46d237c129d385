// Metrics of a classic desktop at 96 dpi, system colours, the screen and
// work area, and the cursor (position in the table header: one per user).
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/gdi/gdi_ext.h"
#include "platform/user/present_report.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

using namespace win;

namespace {

// State shared by the functions below. mu guards workAreaSet, workArea and brushes. cursor and
// cursorCount are atomics that are read and written without taking mu.
struct Settings {
  std::mutex mu;
  bool workAreaSet = false;
  RECT workArea{};
  HBRUSH brushes[32] = {};
  std::atomic<HCURSOR> cursor{0};
  std::atomic<int> cursorCount{0};
};
// The Settings object is made on the first call and never deleted, so it is never destroyed and
// stays reachable even from code that runs during static destruction.
Settings& S() {
  static Settings* s = new Settings;
  return *s;
}

// Indexed directly by the COLOR_ value, from 0 up to 28 with no gaps. GetSysColor and
// GetSysColorBrush check the index against kColorCount, so any index outside the table yields 0.
constexpr COLORREF kClassicColors[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
};
// The count comes from the table itself (29 entries), so adding a colour at the end widens the
// range that both lookups accept.
constexpr int kColorCount = sizeof(kClassicColors) / sizeof(kClassicColors[0]);

// The memset leaves every field this function does not set at zero. It also supplies the
// terminator: strncpy copies at most LF_FACESIZE - 1 bytes, so the last byte keeps the zero from
// the memset.
void MessageFontInto(LOGFONTA* lf, bool bold) {
  std::memset(lf, 0, sizeof *lf);
  lf->lfHeight = -12;  // 9 pt at 96 dpi
  lf->lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf->lfCharSet = SHIFTJIS_CHARSET;
  std::strncpy(lf->lfFaceName, "ＭＳ Ｐゴシック", LF_FACESIZE - 1);
}

}  // namespace

namespace win {

// The static is initialised once, and thread-safely, on the first call. Every caller then gets the
// same handle, so none of them may delete it.
HFONT MessageFont() {
  static HFONT font = [] {
    LOGFONTA lf;
    MessageFontInto(&lf, false);
    return CreateFontIndirectA(&lf);
  }();
  return font;
}

}  // namespace win

// The display and the work area are read on every call, even for the constant cases, and any
// unknown index returns 0. With a default work area of {0,0,800,560} on an 800x600 screen:
// SM_CXFULLSCREEN is 800, SM_CYFULLSCREEN is 541, SM_CXMAXIMIZED is 808 and SM_CYMAXIMIZED is 568.
int GetSystemMetrics(int index) {
  gdi::DeviceInfo d = gdi::DisplayInfo();
  RECT work = Ui_GetWorkArea();
  switch (index) {
    case SM_CXSCREEN: return d.width;
    case SM_CYSCREEN: return d.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return work.right - work.left;
    case SM_CYFULLSCREEN: return work.bottom - work.top - 19;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMAXIMIZED: return work.right - work.left + 8;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 8;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

// The second and fourth parameters are ignored. A null out fails for every action, including those
// that are not handled.
BOOL SystemParametersInfoA(UINT action, UINT, void* out, UINT) {
  if (!out) return FALSE;
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(out) = Ui_GetWorkArea();
      return TRUE;
    case SPI_GETICONTITLELOGFONT:
      MessageFontInto(static_cast<LOGFONTA*>(out), false);
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(out);
      // A cbSize of 0 is taken to mean the full structure. Any other size that differs returns
      // FALSE before anything is written.
      UINT size = m->cbSize ? m->cbSize : sizeof(NONCLIENTMETRICSA);
      if (size != sizeof(NONCLIENTMETRICSA)) return FALSE;
      std::memset(m, 0, sizeof *m);
      m->cbSize = size;
      m->iBorderWidth = 1;
      m->iScrollWidth = 16;
      m->iScrollHeight = 16;
      m->iCaptionWidth = 18;
      m->iCaptionHeight = 18;
      MessageFontInto(&m->lfCaptionFont, true);
      m->iSmCaptionWidth = 12;
      m->iSmCaptionHeight = 14;
      MessageFontInto(&m->lfSmCaptionFont, true);
      m->iMenuWidth = 18;
      m->iMenuHeight = 18;
      MessageFontInto(&m->lfMenuFont, false);
      MessageFontInto(&m->lfStatusFont, false);
      MessageFontInto(&m->lfMessageFont, false);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

DWORD GetSysColor(int index) {
  return index >= 0 && index < kColorCount ? kClassicColors[index] : 0;
}

// Each brush is made on first use under mu, then cached for the life of the process and shared by
// all callers. A caller must therefore not delete it.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kColorCount) return 0;
  Settings& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  if (!s.brushes[index]) s.brushes[index] = CreateSolidBrush(kClassicColors[index]);
  return s.brushes[index];
}

// The point is clamped into [0, w-1] x [0, h-1]. For example, on a 1024x768 screen, (-5, 900) is
// stored as (0, 767).
BOOL SetCursorPos(int x, int y) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  x = x < 0 ? 0 : (x >= w ? w - 1 : x);
  y = y < 0 ? 0 : (y >= h ? h - 1 : y);
  TableLock lock;
  if (!lock.ok()) return FALSE;
  SetCursorSlot(POINT{x, y});
  return TRUE;
}

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  TableLock lock;
  *out = GetCursorSlot();
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  // exchange returns the previous handle in one step. A change is reported only when the handle
  // actually differs, so setting the same cursor again reports nothing.
  HCURSOR old = S().cursor.exchange(cursor);
  if (old != cursor) user::ReportChange(0, UiChange::Cursor);
  return old;
}
HCURSOR GetCursor() { return S().cursor.load(); }
// The counter starts at 0. TRUE increments it, FALSE decrements it, and the new value is returned.
int ShowCursor(BOOL show) { return show ? ++S().cursorCount : --S().cursorCount; }
BOOL ClipCursor(const RECT*) { return TRUE; }
UINT GetDoubleClickTime() { return 500; }
LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELONG(8, 16)); }

// Clearing workAreaSet makes the work area follow the new size again, which discards any area set
// earlier by Ui_SetWorkArea.
void Ui_SetScreen(int width, int height) {
  gdi::SetDisplaySize(width, height);
  std::lock_guard<std::mutex> g(S().mu);
  S().workAreaSet = false;
}

void Ui_SetScreenSource(bool (*source)(int* width, int* height)) { gdi::SetDisplaySizeSource(source); }

// The area set here is returned unchanged by Ui_GetWorkArea until the next Ui_SetScreen.
void Ui_SetWorkArea(const RECT& area) {
  std::lock_guard<std::mutex> g(S().mu);
  S().workArea = area;
  S().workAreaSet = true;
}

// Returns the stored area if one was set. Otherwise it returns the screen less a 40-pixel bottom
// strip when the screen is taller than 40: 640x480 gives {0,0,640,440}, while a screen 30 high is
// returned whole. The lock is released before DisplayInfo is called.
RECT Ui_GetWorkArea() {
  {
    std::lock_guard<std::mutex> g(S().mu);
    if (S().workAreaSet) return S().workArea;
  }
  gdi::DeviceInfo d = gdi::DisplayInfo();
  return RECT{0, 0, d.width, d.height > 40 ? d.height - 40 : d.height};
}
