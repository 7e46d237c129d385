// Trackbar ("msctls_trackbar32"): a thumb on a channel between a minimum
// and a maximum; the user's moves reach the parent as WM_HSCROLL (or
// WM_VSCROLL with TBS_VERT) with the TB_ codes and the trackbar in lParam.
#include <algorithm>
#include <mutex>
#include <set>

#include "platform/user/cc_common.h"
#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::cc {
namespace {

// The thumb is kThumbWidth pixels along the channel and centred on the position's pixel. With 11
// it covers offset-5 through offset+5, because Thumb adds 1 to the far edge.
constexpr int kThumbWidth = 11;  // along the channel
constexpr int kThumbLength = 21;  // across it
constexpr int kMargin = 8;        // channel ends from the control's ends

// Per-window state kept in g_track. TBM_SETPOS, range changes and user moves all pass through
// Clamp, so pos stays within min..max. When max < min, pos is pinned to min.
struct Trackbar {
  int min = 0;
  int max = 100;
  int pos = 0;
  // The step between automatic ticks. It is read only with TBS_AUTOTICKS, and zero or a negative
  // value draws none.
  int ticFreq = 1;
  // The default 20 is one fifth of the default 0..100 range. Until TBM_SETPAGESIZE sets
  // pageSizeSet, RangeChanged recomputes it.
  int pageSize = 20;
  bool pageSizeSet = false;
  int lineSize = 1;
  // The marks set by TBM_SETTIC. The std::set keeps them ascending and without duplicates, so
  // TBM_GETTIC's index counts in that order.
  std::set<int> tics;
  int selStart = 0;
  int selEnd = 0;
  // dragging and dragOffset live from a press on the thumb until button-up or loss of capture.
  // paging does the same for a press beside it.
  bool dragging = false;
  int dragOffset = 0;
  bool paging = false;
  // Set by a key-down and cleared by the matching key-up, so TB_ENDTRACK goes out once per key
  // run.
  bool keyHeld = false;
};
StateMap<Trackbar> g_track;

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }

// Takes a long so that sums like pos + pageSize are clamped before they are narrowed to int. An
// inverted range returns min instead of calling std::clamp with lo > hi.
int Clamp(const Trackbar& t, long v) {
  if (t.max < t.min) return t.min;
  return static_cast<int>(std::clamp<long>(v, t.min, t.max));
}

void RangeChanged(HWND hwnd, Trackbar& t, BOOL redraw) {
  // The automatic page is one fifth of the span and at least 1. For example, 0..100 gives 20, and
  // 0..3 gives max(1, 0) = 1.
  if (!t.pageSizeSet) t.pageSize = std::max(1, (t.max - t.min) / 5);
  // Narrowing the range pulls the thumb in. For example, pos 80 with a new max of 50 becomes 50.
  t.pos = Clamp(t, t.pos);
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

// The channel in client coordinates (along the long axis from kMargin to
// the far end less kMargin).
RECT Channel(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  if (Vertical(hwnd)) {
    // The 4-pixel channel sits at the middle of the short axis, but never more than kMargin from
    // the near edge. For example, a client 30 high gives min(8, 13) = 8, so the channel spans
    // 8..12.
    int x = std::min(kMargin, std::max(0, c.right / 2 - 2));
    // The far end never drops below kMargin, so a tiny control gets a zero-length channel rather
    // than a negative one.
    return {x, kMargin, x + 4, std::max(kMargin, c.bottom - kMargin)};
  }
  int y = std::min(kMargin, std::max(0, c.bottom / 2 - 2));
  return {kMargin, y, std::max(kMargin, c.right - kMargin), y + 4};
}

int ChannelLength(HWND hwnd) {
  RECT ch = Channel(hwnd);
  return Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left;
}

// Pixel offset along the channel of a position.
int Offset(HWND hwnd, const Trackbar& t, int pos) {
  if (t.max <= t.min) return 0;
  // A linear map from position to pixel, computed in long long so the product cannot overflow int.
  // For example, length 84, range 0..100 and pos 50 give 42.
  return static_cast<int>(static_cast<long long>(ChannelLength(hwnd)) * (pos - t.min) / (t.max - t.min));
}

int PosAt(HWND hwnd, const Trackbar& t, int along) {
  int length = ChannelLength(hwnd);
  // With no channel or an empty range, every point maps to min.
  if (length <= 0 || t.max <= t.min) return t.min;
  long long span = static_cast<long long>(t.max) - t.min;
  // The inverse of Offset, rounded to the nearest position by adding half the length before
  // dividing. For example, along 42 with length 84 and span 100 gives (4200 + 42) / 84 = 50.
  // Points before or past the channel are clamped to the ends.
  long long v = t.min + (static_cast<long long>(along) * span + length / 2) / length;
  return Clamp(t, static_cast<long>(std::clamp<long long>(v, t.min, t.max)));
}

RECT Thumb(HWND hwnd, const Trackbar& t) {
  RECT c;
  GetClientRect(hwnd, &c);
  RECT ch = Channel(hwnd);
  int at = Offset(hwnd, t, t.pos);
  if (Vertical(hwnd)) {
    int y = ch.top + at;
    // Across the channel, the thumb is kThumbLength long and centred on the channel's middle. It
    // is cut at 0 and at the client's far edge.
    int left = std::max(0, (ch.left + ch.right) / 2 - kThumbLength / 2);
    return {left, y - kThumbWidth / 2, std::min<int>(c.right, left + kThumbLength), y + kThumbWidth / 2 + 1};
  }
  int x = ch.left + at;
  int top = std::max(0, (ch.top + ch.bottom) / 2 - kThumbLength / 2);
  return {x - kThumbWidth / 2, top, x + kThumbWidth / 2 + 1, std::min<int>(c.bottom, top + kThumbLength)};
}

void Scroll(HWND hwnd, const Trackbar& t, UINT code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Only the thumb codes carry the position in the high word, cut to 16 bits. Every other code
  // sends 0 there.
  WORD high = (code == TB_THUMBPOSITION || code == TB_THUMBTRACK) ? static_cast<WORD>(t.pos) : 0;
  SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), high),
               static_cast<LPARAM>(hwnd));
}

// A user's move to a new position, then its notification.
void MoveBy(HWND hwnd, Trackbar& t, long target, UINT code) {
  // The parent is notified even when clamping leaves pos unchanged (for example, Page Down at
  // max). The control repaints only on a real change.
  int next = Clamp(t, target);
  if (next != t.pos) {
    t.pos = next;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  Scroll(hwnd, t, code);
}

// Every position with a tick mark: the ones set, the automatic ones and
// both ends.
std::set<int> TicPositions(HWND hwnd, const Trackbar& t) {
  // Works on a copy so the explicit marks are left untouched. The set merges automatic ticks that
  // coincide with explicit ones or with the ends.
  std::set<int> all = t.tics;
  all.insert(t.min);
  all.insert(t.max);
  // The loop runs in long so that v += ticFreq cannot overflow near INT_MAX. For example, 0..10
  // with frequency 3 adds 3, 6 and 9.
  if ((StyleOf(hwnd) & TBS_AUTOTICKS) && t.ticFreq > 0)
    for (long v = static_cast<long>(t.min) + t.ticFreq; v < t.max; v += t.ticFreq) all.insert(static_cast<int>(v));
  return all;
}

// TBM_GETNUMTICS: the marks between the ends, and the two ends.
int NumTics(HWND hwnd, const Trackbar& t) {
  if (StyleOf(hwnd) & TBS_NOTICKS) return 0;
  std::set<int> inner = TicPositions(hwnd, t);
  inner.erase(t.min);
  inner.erase(t.max);
  // The ends are removed and then counted as a fixed 2, so they count once even when min == max.
  // For example, 0..10 with auto ticks every 3 gives 3 + 2 = 5.
  return static_cast<int>(inner.size()) + 2;
}

void Paint(HWND hwnd, const Trackbar& t) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT c;
  GetClientRect(hwnd, &c);
  // Every invalidation in this file passes FALSE for erase, so the whole client area is filled
  // here.
  FillRect(hdc, &c, GetSysColorBrush(COLOR_BTNFACE));
  RECT ch = Channel(hwnd);
  RECT edge = ch;
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
  DWORD style = StyleOf(hwnd);
  if (!(style & TBS_NOTICKS)) {
    // A fresh pen is made for each paint, and it is deselected before DeleteObject.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(hdc, pen);
    // Ticks go just past the thumb's far side: below it when horizontal, right of it when
    // vertical. Each is 3 pixels long and starts 1 pixel out.
    RECT th = Thumb(hwnd, t);
    for (int v : TicPositions(hwnd, t)) {
      int at = Offset(hwnd, t, v);
      if (Vertical(hwnd)) {
        int y = ch.top + at;
        MoveToEx(hdc, th.right + 1, y, nullptr);
        LineTo(hdc, th.right + 4, y);
      } else {
        int x = ch.left + at;
        MoveToEx(hdc, x, th.bottom + 1, nullptr);
        LineTo(hdc, x, th.bottom + 4);
      }
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
  }
  // The thumb is drawn after the channel and ticks, so it covers them.
  if (!(style & TBS_NOTHUMB)) DrawRaised(hdc, Thumb(hwnd, t));
  // WM_SETFOCUS and WM_KILLFOCUS invalidate the control, so this rectangle appears and disappears
  // with focus.
  if (GetFocus() == hwnd) DrawFocusRect(hdc, &c);
  EndPaint(hwnd, &ps);
}

bool HandleKey(HWND hwnd, Trackbar& t, UINT msg, WPARAM vk) {
  UINT code;
  long target;
  switch (vk) {
    // Left and Up both step toward min, so on a TBS_VERT trackbar Up lowers the value.
    case VK_LEFT: case VK_UP: code = TB_LINEUP; target = static_cast<long>(t.pos) - t.lineSize; break;
    case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; target = static_cast<long>(t.pos) + t.lineSize; break;
    case VK_PRIOR: code = TB_PAGEUP; target = static_cast<long>(t.pos) - t.pageSize; break;
    case VK_NEXT: code = TB_PAGEDOWN; target = static_cast<long>(t.pos) + t.pageSize; break;
    case VK_HOME: code = TB_TOP; target = t.min; break;
    case VK_END: code = TB_BOTTOM; target = t.max; break;
    default: return false;
  }
  // Each auto-repeated key-down moves and notifies. A key-up sends TB_ENDTRACK only if a key-down
  // began the run.
  if (msg == WM_KEYDOWN) {
    t.keyHeld = true;
    MoveBy(hwnd, t, target, code);
  } else if (t.keyHeld) {
    t.keyHeld = false;
    Scroll(hwnd, t, TB_ENDTRACK);
  }
  return true;
}

LRESULT TrackMessage(HWND hwnd, Trackbar* t, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TBM_GETPOS: return t->pos;
    case TBM_GETRANGEMIN: return t->min;
    case TBM_GETRANGEMAX: return t->max;
    case TBM_SETPOS:
      t->pos = Clamp(*t, static_cast<long>(static_cast<int>(lp)));
      if (wp) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_SETRANGE:
      // The low word is min and the high word is max, each a signed 16-bit value, so 0xFFFF reads
      // as -1.
      t->min = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp)));
      t->max = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp)));
      RangeChanged(hwnd, *t, static_cast<BOOL>(wp));
      return 0;
    case TBM_SETRANGEMIN:
      t->min = static_cast<int>(lp);
      RangeChanged(hwnd, *t, static_cast<BOOL>(wp));
      return 0;
    case TBM_SETRANGEMAX:
      t->max = static_cast<int>(lp);
      RangeChanged(hwnd, *t, static_cast<BOOL>(wp));
      return 0;
    case TBM_SETTICFREQ:
      t->ticFreq = static_cast<int>(wp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_SETTIC: {
      int v = static_cast<int>(lp);
      // Marks outside the current range are refused with FALSE. Later range changes leave existing
      // marks in place.
      if (v < t->min || v > t->max) return FALSE;
      t->tics.insert(v);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case TBM_GETTIC: {
      int i = static_cast<int>(wp);
      // Indexes only the explicit marks, in ascending order, and not the automatic ticks or the
      // ends. An index out of range gives -1.
      if (i < 0 || i >= static_cast<int>(t->tics.size())) return -1;
      return *std::next(t->tics.begin(), i);
    }
    case TBM_CLEARTICS:
      t->tics.clear();
      if (wp) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_GETNUMTICS:
      return NumTics(hwnd, *t);
    case TBM_SETPAGESIZE: {
      int old = t->pageSize;
      t->pageSize = static_cast<int>(lp);
      // Returns the old size. From now on, range changes keep the caller's size.
      t->pageSizeSet = true;
      return old;
    }
    case TBM_GETPAGESIZE: return t->pageSize;
    case TBM_SETLINESIZE: {
      int old = t->lineSize;
      t->lineSize = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE: return t->lineSize;
    case TBM_SETSEL:
      t->selStart = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp)));
      t->selEnd = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp)));
      if (wp) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TBM_SETSELSTART: t->selStart = static_cast<int>(lp); return 0;
    case TBM_SETSELEND: t->selEnd = static_cast<int>(lp); return 0;
    case TBM_GETSELSTART: return t->selStart;
    case TBM_GETSELEND: return t->selEnd;
    case TBM_CLEARSEL: t->selStart = t->selEnd = 0; return 0;
    case TBM_GETTHUMBRECT:
      // A null lParam writes nothing.
      if (lp) *reinterpret_cast<RECT*>(lp) = Thumb(hwnd, *t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = Channel(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // State is fetched again because SetFocus sends focus messages whose handlers may destroy
      // the control.
      if (!(t = g_track.Get(hwnd))) return 0;
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT thumb = Thumb(hwnd, *t);
      // Capture is taken in both cases so the button-up arrives even off the control.
      SetCapture(hwnd);
      if (PtInRect(&thumb, pt)) {
        t->dragging = true;
        int centre = Vertical(hwnd) ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        // For example, a press at x = 40 on a thumb centred at 42 stores -2. Moves subtract it so
        // the thumb keeps the same distance from the cursor.
        t->dragOffset = (Vertical(hwnd) ? pt.y : pt.x) - centre;
      } else {
        // A click beside the thumb pages toward the click.
        t->paging = true;
        // A click on the near side of the thumb's leading edge pages up, and anything else pages
        // down. Each press pages once.
        bool before = Vertical(hwnd) ? pt.y < thumb.top : pt.x < thumb.left;
        MoveBy(hwnd, *t, static_cast<long>(t->pos) + (before ? -t->pageSize : t->pageSize),
               before ? TB_PAGEUP : TB_PAGEDOWN);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->dragging) {
        RECT ch = Channel(hwnd);
        // The grab offset is removed and the distance is measured from the channel's start. Every
        // move sends TB_THUMBTRACK, even when pos is unchanged.
        int along = Vertical(hwnd) ? GET_Y_LPARAM(lp) - t->dragOffset - ch.top
                                   : GET_X_LPARAM(lp) - t->dragOffset - ch.left;
        MoveBy(hwnd, *t, PosAt(hwnd, *t, along), TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
      if (t->dragging) {
        t->dragging = false;
        Scroll(hwnd, *t, TB_THUMBPOSITION);
        // State is fetched again between the two notifications because the parent's handler may
        // destroy the control.
        if ((t = g_track.Get(hwnd)) == nullptr) return 0;
        Scroll(hwnd, *t, TB_ENDTRACK);
      } else if (t->paging) {
        t->paging = false;
        Scroll(hwnd, *t, TB_ENDTRACK);
      }
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture to another window ends a drag or page without TB_ENDTRACK.
      t->dragging = t->paging = false;
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (HandleKey(hwnd, *t, msg, wp)) return 0;
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    // A new size moves the channel and thumb, so the control repaints.
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterTrackbarClass() {
  // Binds the trackbar class to g_track, TrackMessage and Paint.
  RegisterStateClass<Trackbar, &g_track, TrackMessage, Paint>(TRACKBAR_CLASS);
}

}  // namespace user::cc
