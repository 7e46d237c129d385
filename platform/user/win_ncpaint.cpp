// Non-client painting: frames, captions with their icon and boxes, then
// the painters other parts registered (menu bars, scroll bars).
#include <cstring>

#include "platform/user/paint.h"
#include "platform/user/resources.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

namespace {

thread_local HWND tSnapshotActive = 0;

constexpr int kBoxWidth = 16;

void Fill(HDC dc, int l, int t, int r, int b, HBRUSH brush) {
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, brush);
}

// The icon a caption shows: the window's own small or large icon, else the
// class's, else the system's application icon (as a window without one
// shows on a display).
HICON CaptionIcon(HWND hwnd) {
  if (auto w = win::Local(hwnd)) {
    if (w->smallIcon) return w->smallIcon;
    if (w->bigIcon) return w->bigIcon;
  }
  if (HICON small = static_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICONSM))) return small;
  if (HICON big = static_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON))) return big;
  static const HICON application = LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION));
  return application;
}

// The glyphs of the caption boxes, drawn in `ink` inside a raised box; a
// box the style does not ask for beside one it does is drawn greyed, with
// the embossed highlight under its glyph.
enum class BoxGlyph { Close, Minimize, Maximize, Restore };

void GlyphOnce(HDC dc, const RECT& box, BoxGlyph glyph, HBRUSH ink, int shift) {
  const int cx = (box.left + box.right) / 2 - 4 + shift, cy = (box.top + box.bottom) / 2 - 4 + shift;
  switch (glyph) {
    case BoxGlyph::Close:
      for (int i = 0; i < 8; ++i) {
        Fill(dc, cx + i, cy + i, cx + i + 2, cy + i + 1, ink);
        Fill(dc, cx + 7 - i, cy + i, cx + 9 - i, cy + i + 1, ink);
      }
      break;
    case BoxGlyph::Minimize:
      Fill(dc, cx + 1, cy + 7, cx + 7, cy + 9, ink);
      break;
    case BoxGlyph::Maximize:
      Fill(dc, cx, cy - 1, cx + 9, cy + 1, ink);  // the thick top of a window
      Fill(dc, cx, cy + 1, cx + 1, cy + 8, ink);
      Fill(dc, cx + 8, cy + 1, cx + 9, cy + 8, ink);
      Fill(dc, cx, cy + 7, cx + 9, cy + 8, ink);
      break;
    case BoxGlyph::Restore:
      // Two windows, the front one lower left.
      Fill(dc, cx + 2, cy - 1, cx + 9, cy + 1, ink);
      Fill(dc, cx + 8, cy + 1, cx + 9, cy + 5, ink);
      Fill(dc, cx + 6, cy + 4, cx + 9, cy + 5, ink);
      Fill(dc, cx, cy + 2, cx + 7, cy + 4, ink);
      Fill(dc, cx, cy + 4, cx + 1, cy + 9, ink);
      Fill(dc, cx + 6, cy + 4, cx + 7, cy + 9, ink);
      Fill(dc, cx, cy + 8, cx + 7, cy + 9, ink);
      break;
  }
}

void CaptionBox(HDC dc, RECT box, BoxGlyph glyph, bool enabled) {
  DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  if (!enabled) GlyphOnce(dc, box, glyph, GetSysColorBrush(COLOR_BTNHIGHLIGHT), 1);
  GlyphOnce(dc, box, glyph, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT), 0);
}

}  // namespace

namespace win {

void SetSnapshotActiveWindow(HWND top) { tSnapshotActive = top; }

void PaintFrame(HWND hwnd) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) return;
  HDC dc = FrameDC(hwnd);
  if (!dc) return;
  RECT wr{0, 0, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top};
  DWORD style = s.style, ex = s.exStyle;
  RECT in = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), ex & ~WS_EX_CLIENTEDGE, false);
  int frame = in.left;
  RECT r = wr;
  if (frame >= 3) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < frame; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (frame == 2) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else if (frame == 1) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int h = CaptionHeight(ex);
    RECT cap{r.left, r.top, r.right, r.top + h - 1};
    bool active = (s.flags & kSlotCaptionActive) != 0 || (tSnapshotActive && tSnapshotActive == hwnd);
    FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{r.left, r.top + h - 1, r.right, r.top + h};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    RECT textRect = cap;
    const bool iconSlot = (style & WS_SYSMENU) && !(ex & WS_EX_DLGMODALFRAME) && !(ex & WS_EX_TOOLWINDOW);
    textRect.left += iconSlot ? 20 : 3;
    if (iconSlot) {
      if (HICON icon = CaptionIcon(hwnd))
        DrawIconEx(dc, cap.left + 2, cap.top + (cap.bottom - cap.top - 16) / 2, icon, 16, 16, 0, 0, DI_NORMAL);
    }
    if (style & WS_SYSMENU) {
      // The close box, and left of it the minimize and maximize boxes: both
      // are shown when the style asks for either, the other one greyed.
      RECT box{cap.right - 2 - kBoxWidth, cap.top + 2, cap.right - 2, cap.bottom - 2};
      CaptionBox(dc, box, BoxGlyph::Close, true);
      textRect.right = box.left - 2;
      const bool canMin = (style & WS_MINIMIZEBOX) != 0, canMax = (style & WS_MAXIMIZEBOX) != 0;
      if ((canMin || canMax) && !(ex & WS_EX_TOOLWINDOW)) {
        RECT max{box.left - 2 - kBoxWidth, box.top, box.left - 2, box.bottom};
        RECT min{max.left - kBoxWidth, box.top, max.left, box.bottom};
        CaptionBox(dc, max, (style & WS_MAXIMIZE) ? BoxGlyph::Restore : BoxGlyph::Maximize, canMax);
        CaptionBox(dc, min, (style & WS_MINIMIZE) ? BoxGlyph::Restore : BoxGlyph::Minimize, canMin);
        textRect.right = min.left - 2;
      }
    }
    char text[kWindowTextMax + 1];
    std::memcpy(text, s.text, sizeof text);
    HGDIOBJ oldFont = SelectObject(dc, MessageFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextA(dc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    r.top += h;
  }
  if (style & WS_MINIMIZE) {
    // Below a minimised window's caption only the frame's face shows.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(hwnd, dc);
    return;
  }
  if (s.menu && !(style & WS_CHILD)) r.top += 19;
  if (ex & WS_EX_CLIENTEDGE) {
    RECT edge{s.client.left - 2, s.client.top - 2, s.client.right + 2, s.client.bottom + 2};
    if (style & WS_VSCROLL) edge.right += 16;
    if (style & WS_HSCROLL) edge.bottom += 16;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  for (auto painter : NonClientPainters()) painter(hwnd, dc, wr);
  ReleaseDC(hwnd, dc);
}

}  // namespace win
