// Non-client painting: frames, captions and the close box, then the
// painters other parts registered (menu bars, scroll bars).
#include <cstring>

#include "platform/user/paint.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

namespace win {

void PaintFrame(HWND hwnd) {
  Slot s;
  if (!ReadSlot(hwnd, &s)) return;
  HDC dc = GetWindowDC(hwnd);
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
    bool active = (s.flags & kSlotCaptionActive) != 0;
    FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{r.left, r.top + h - 1, r.right, r.top + h};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    RECT textRect = cap;
    textRect.left += (style & WS_SYSMENU) && !(ex & WS_EX_DLGMODALFRAME) ? 20 : 3;
    if (style & WS_SYSMENU) {
      // The close box: a raised button with a cross.
      RECT box{cap.right - 18, cap.top + 2, cap.right - 2, cap.bottom - 2};
      DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
      HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
      int cx = (box.left + box.right) / 2 - 4, cy = (box.top + box.bottom) / 2 - 4;
      for (int i = 0; i < 8; ++i) {
        RECT a{cx + i, cy + i, cx + i + 2, cy + i + 1};
        RECT b{cx + 7 - i, cy + i, cx + 9 - i, cy + i + 1};
        FillRect(dc, &a, ink);
        FillRect(dc, &b, ink);
      }
      textRect.right = box.left - 2;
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
