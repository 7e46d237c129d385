// Status bar ("msctls_statusbar32"): parts with texts, a simple mode with
// one text of its own, a size grip; it docks at its parent's client top or
// bottom, as high as its font needs, whenever it gets WM_SIZE.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/cc_common.h"
#include "platform/user/commctrl.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::cc {
namespace {

constexpr int kBorderY = 2;   // above the parts
constexpr int kGap = 2;       // between two parts
// The largest part count SB_SETPARTS accepts.
constexpr int kMaxParts = 256;

struct Part {
  std::string text;
  UINT type = 0;      // SBT_ bits
  LPARAM data = 0;    // SBT_OWNERDRAW: the caller's value instead of a text
};

// Per-window state in g_status; edges and parts start with one entry each and SB_SETPARTS resizes
// both to the same count, so a part index is valid for both.
struct StatusBar {
  // Right edge of each part in client pixels; -1 means the part runs to the client's right end,
  // less the grip.
  std::vector<int> edges{-1};
  std::vector<Part> parts{1};
  Part simpleText;
  bool simple = false;
  HFONT font = 0;
  int minHeight = 0;
  // Set while Place moves the window, so the WM_SIZE that the move produces does not place it
  // again.
  bool placing = false;
  COLORREF back = CLR_DEFAULT;
};
StateMap<StatusBar> g_status;

int BarHeight(const StatusBar& s) {
  // Text cell (font height plus a pixel above and below) inside the part's
  // one-pixel edge, below the top border and above a bottom one.
  int text = std::max(FontHeight(s.font) + 2, s.minHeight);
  // A font 16 pixels high gives a text cell of 18 and a bar of 2+1+18+1+2 = 24 pixels, unless
  // SB_SETMINHEIGHT asked for a taller cell.
  return kBorderY + 1 + text + 1 + kBorderY;
}

int GripWidth(HWND hwnd) {
  if (!(StyleOf(hwnd) & SBARS_SIZEGRIP)) return 0;
  HWND parent = GetParent(hwnd);
  // No grip while the bar has a parent and its root window is maximized; otherwise the grip is a
  // scroll bar's width.
  if (parent && IsZoomed(GetAncestor(hwnd, GA_ROOT))) return 0;
  return GetSystemMetrics(SM_CXVSCROLL);
}

// Docks the bar at the parent's client top (CCS_TOP) or bottom, the
// parent's client width wide.
void Place(HWND hwnd, StatusBar& s) {
  DWORD style = StyleOf(hwnd);
  HWND parent = GetParent(hwnd);
  // Nothing is moved with CCS_NORESIZE, without a parent, or while a placement is already in
  // progress.
  if ((style & CCS_NORESIZE) || !parent || s.placing) return;
  RECT pc;
  GetClientRect(parent, &pc);
  int height = BarHeight(s);
  int y;
  if (style & CCS_NOPARENTALIGN) {
    y = RectInParent(hwnd).top;
  } else if ((style & (CCS_TOP | CCS_NOMOVEY)) == CCS_TOP) {
    y = pc.top;
  } else {
    y = pc.bottom - height;
  }
  s.placing = true;
  SetWindowPos(hwnd, 0, pc.left, y, pc.right - pc.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The flag is cleared through a fresh lookup, so it is reset only if the window still has state
  // after SetWindowPos.
  if (StatusBar* again = g_status.Get(hwnd)) again->placing = false;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A part's rectangle in client coordinates; the last part stops short of
// the size grip.
bool PartRect(HWND hwnd, const StatusBar& s, int index, RECT* out) {
  RECT client;
  GetClientRect(hwnd, &client);
  int width = client.right;
  // In simple mode, or for SB_SIMPLEID, there is one rectangle spanning the width minus the grip.
  if (s.simple || index == static_cast<int>(SB_SIMPLEID)) {
    *out = {0, kBorderY, std::max(0, width - GripWidth(hwnd)), client.bottom};
    return true;
  }
  if (index < 0 || index >= static_cast<int>(s.edges.size())) return false;
  // Each part starts kGap past the previous edge: edges {100, 200, -1} on a 400-pixel bar with no
  // grip give 0..100, 102..200 and 202..400.
  int left = index == 0 ? 0 : std::max(0, s.edges[index - 1]) + kGap;
  // A part that follows a -1 edge starts at the right end, so its rectangle is empty and Paint
  // skips it.
  if (index > 0 && s.edges[index - 1] < 0) left = width;
  int right = s.edges[index] < 0 ? width - GripWidth(hwnd) : s.edges[index];
  *out = {left, kBorderY, std::max(left, right), client.bottom};
  return true;
}

Part* PartAt(StatusBar& s, int index) {
  // SB_SIMPLEID addresses a text kept apart from the parts, so simple mode leaves the part texts
  // untouched.
  if (index == static_cast<int>(SB_SIMPLEID)) return &s.simpleText;
  if (index < 0 || index >= static_cast<int>(s.parts.size())) return nullptr;
  return &s.parts[index];
}

void InvalidatePart(HWND hwnd, const StatusBar& s, int index) {
  RECT rc;
  // An index PartRect rejects repaints the whole client area instead.
  if (PartRect(hwnd, s, index, &rc)) InvalidateRect(hwnd, &rc, FALSE);
  else InvalidateRect(hwnd, nullptr, FALSE);
}

void DrawPartText(HDC hdc, const Part& part, RECT rc) {
  // Owner-draw parts get only their border in DrawPart; their data is not drawn here.
  if (part.type & SBT_OWNERDRAW) return;
  InflateRect(&rc, -3, -1);
  const std::string& text = part.text;
  if (part.type & SBT_NOTABPARSING) {
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return;
  }
  // Tabs split the text: left, centred, right.
  static const UINT kAlign[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  size_t start = 0;
  // "a\tb\tc" draws a left, b centred and c right; the third piece takes the rest of the text,
  // including any further tabs.
  for (int piece = 0; piece < 3 && start <= text.size(); ++piece) {
    size_t tab = piece < 2 ? text.find('\t', start) : std::string::npos;
    std::string seg = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    RECT r = rc;
    DrawTextA(hdc, seg.c_str(), static_cast<int>(seg.size()), &r, kAlign[piece] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
}

void DrawPart(HDC hdc, const Part& part, const RECT& rc) {
  if (!(part.type & SBT_NOBORDERS)) {
    RECT edge = rc;
    DrawEdge(hdc, &edge, (part.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  }
  DrawPartText(hdc, part, rc);
}

void DrawGrip(HDC hdc, const RECT& client, int size) {
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(hdc, dark);
  // Pairs of diagonals every 4 pixels in the bottom-right corner: a dark line, then a light one 2
  // pixels further out, until d reaches size.
  for (int d = 4; d < size; d += 4) {
    SelectObject(hdc, dark);
    MoveToEx(hdc, client.right - 1, client.bottom - d, nullptr);
    LineTo(hdc, client.right - d, client.bottom - 1);
    SelectObject(hdc, light);
    MoveToEx(hdc, client.right - 1, client.bottom - d - 2, nullptr);
    LineTo(hdc, client.right - d - 2, client.bottom - 1);
  }
  SelectObject(hdc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void Paint(HWND hwnd, const StatusBar& s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  ctl::FillColour(hdc, client, s.back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s.back);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  RECT rc;
  if (s.simple) {
    PartRect(hwnd, s, SB_SIMPLEID, &rc);
    DrawPart(hdc, s.simpleText, rc);
  } else {
    for (int i = 0; i < static_cast<int>(s.parts.size()); ++i) {
      if (PartRect(hwnd, s, i, &rc) && rc.right > rc.left) DrawPart(hdc, s.parts[i], rc);
    }
  }
  int grip = GripWidth(hwnd);
  // The grip is capped to the bar's height so it stays square within the client area.
  if (grip > 0) DrawGrip(hdc, client, std::min<int>(grip, client.bottom));
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

LRESULT TextAnswer(const Part& part) {
  // Low word is the text length, high word the SBT_ type bits; owner-draw parts report length 0.
  if (part.type & SBT_OWNERDRAW) return MAKELRESULT(0, static_cast<WORD>(part.type));
  return MAKELRESULT(static_cast<WORD>(part.text.size()), static_cast<WORD>(part.type));
}

LRESULT StatusMessage(HWND hwnd, StatusBar* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // The window name becomes part 0's text; a resource-id name is ignored.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->parts[0].text = cs->lpszName;
      Place(hwnd, *s);
      return 0;
    }
    case WM_SIZE:
      Place(hwnd, *s);
      return 0;
    case SB_SETPARTS: {
      int count = static_cast<int>(wp);
      // A count below 1 or above kMaxParts, or a null array, is refused; resizing keeps the texts
      // of parts whose index survives, and new parts start empty.
      if (count < 1 || count > kMaxParts || !lp) return FALSE;
      auto* edges = reinterpret_cast<const int*>(lp);
      s->edges.assign(edges, edges + count);
      s->parts.resize(static_cast<size_t>(count));
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case SB_GETPARTS: {
      int count = static_cast<int>(s->edges.size());
      if (lp) {
        // At most wp edges are copied, but the answer is always the full part count.
        int n = std::min(count, static_cast<int>(wp));
        std::copy_n(s->edges.begin(), std::max(0, n), reinterpret_cast<int*>(lp));
      }
      return count;
    }
    case SB_SETTEXTA: {
      // The low byte of wp is the part index (SB_SIMPLEID included) and the high byte carries the
      // SBT_ type bits.
      int index = LOBYTE(wp);
      Part* part = PartAt(*s, index);
      if (!part) return FALSE;
      part->type = static_cast<UINT>(wp & 0xFF00);
      if (part->type & SBT_OWNERDRAW) {
        part->data = lp;
        part->text.clear();
      } else {
        part->data = 0;
        part->text = lp ? reinterpret_cast<const char*>(lp) : "";
      }
      InvalidatePart(hwnd, *s, index);
      return TRUE;
    }
    case SB_GETTEXTA: {
      Part* part = PartAt(*s, static_cast<int>(wp & 0xFF));
      if (!part) return 0;
      if (lp && !(part->type & SBT_OWNERDRAW)) {
        // As on Windows the buffer has no size: SB_GETTEXTLENGTH tells it.
        std::memcpy(reinterpret_cast<char*>(lp), part->text.c_str(), part->text.size() + 1);
      }
      // For owner-draw parts the answer is the stored data, not a length and type.
      if (part->type & SBT_OWNERDRAW) return part->data;
      return TextAnswer(*part);
    }
    case SB_GETTEXTLENGTHA: {
      Part* part = PartAt(*s, static_cast<int>(wp & 0xFF));
      return part ? TextAnswer(*part) : 0;
    }
    case SB_SIMPLE:
      // Only chooses which text is drawn; part texts and edges are kept.
      s->simple = wp != 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SB_ISSIMPLE:
      return s->simple ? TRUE : FALSE;
    case SB_GETRECT: {
      if (!lp) return FALSE;
      return PartRect(hwnd, *s, static_cast<int>(wp), reinterpret_cast<RECT*>(lp)) ? TRUE : FALSE;
    }
    case SB_GETBORDERS: {
      if (!lp) return FALSE;
      auto* b = reinterpret_cast<int*>(lp);
      // Horizontal border, vertical border and gap between parts, in that order.
      b[0] = 0;
      b[1] = kBorderY;
      b[2] = kGap;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      // The new minimum takes effect only at the next Place, i.e. the next WM_SIZE; nothing is
      // redrawn now.
      s->minHeight = static_cast<int>(wp);
      return 0;
    case SB_SETBKCOLOR: {
      COLORREF old = s->back;
      s->back = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case WM_SETTEXT:
      // Window text and part 0 are the same text: setting it clears part 0's type and data, and
      // DefWindowProcA still gets the message.
      s->parts[0].type = 0;
      s->parts[0].data = 0;
      s->parts[0].text = lp ? reinterpret_cast<const char*>(lp) : "";
      InvalidatePart(hwnd, *s, 0);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_GETTEXT:
      return CopyTextOut(s->parts[0].text, reinterpret_cast<char*>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->parts[0].text.size());
    case WM_SETFONT:
      // Only redraws when asked; the bar's height follows the new font at the next WM_SIZE.
      s->font = static_cast<HFONT>(wp);
      if (LOWORD(static_cast<uintptr_t>(lp))) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(s->font);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterStatusBarClass() {
  RegisterStateClass<StatusBar, &g_status, StatusMessage, Paint>(STATUSCLASSNAME);
}

}  // namespace user::cc

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
  // Created with a zero rectangle; the Place call in WM_CREATE docks and sizes it against the
  // parent.
  return CreateWindowExA(0, STATUSCLASSNAME, text, static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                         static_cast<HMENU>(id), 0, nullptr);
}
