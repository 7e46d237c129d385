// Progress bar ("msctls_progress32"): a range, a position clamped to it, a
// step; drawn as classic blocks, or as one bar with PBS_SMOOTH.
#include <algorithm>
#include <mutex>

#include "platform/user/cc_common.h"
#include "platform/user/commctrl.h"
#include "platform/user/ctl_paint_util.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace user::cc {
namespace {

// Per-window state, kept in g_progress and handed to ProgressMessage and Paint by
// RegisterStateClass; the defaults give a range of 0..100, a step of 10 and the system colours.
struct Progress {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
};
StateMap<Progress> g_progress;

// An empty or inverted range (high <= low) pins every position to low; otherwise v is clamped into
// the range, e.g. with 0..100 a value of 150 becomes 100.
int Clamp(const Progress& p, int v) {
  if (p.high <= p.low) return p.low;
  return std::clamp(v, p.low, p.high);
}

// The answer of the range messages: the previous range as two 16-bit words.
LRESULT OldRange(const Progress& p) {
  // Only the low 16 bits of each bound fit in the answer, low bound in the low word and high bound
  // in the high word.
  return MAKELRESULT(static_cast<WORD>(p.low), static_cast<WORD>(p.high));
}

// Returns the previous position and repaints only when the clamped value differs, so setting the
// current value again causes no redraw.
LRESULT SetPos(HWND hwnd, Progress& p, int v) {
  int old = p.pos;
  p.pos = Clamp(p, v);
  if (p.pos != old) InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

// The old range is captured before the fields change; the position is then re-clamped, e.g. pos 80
// with a new range 0..50 becomes 50.
LRESULT SetRange(HWND hwnd, Progress& p, int low, int high) {
  LRESULT old = OldRange(p);
  p.low = low;
  p.high = high;
  p.pos = Clamp(p, p.pos);
  InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

void Paint(HWND hwnd, const Progress& p) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  ctl::FillColour(hdc, rc, p.back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : p.back);
  DrawSunken(hdc, rc);
  RECT inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
  COLORREF barColor = p.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.bar;
  DWORD style = StyleOf(hwnd);
  bool vertical = (style & PBS_VERTICAL) != 0;
  int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
  long span = static_cast<long>(p.high) - p.low;
  // The filled share of the bar's length: length 100, range 0..200 and pos 50 give 100*50/200 = 25
  // pixels; the 64-bit product keeps wide ranges from overflowing, and a zero span or length fills
  // nothing.
  int filled = (span > 0 && length > 0) ? static_cast<int>(static_cast<long long>(length) * (p.pos - p.low) / span) : 0;
  if (filled > 0) {
    HBRUSH brush = CreateSolidBrush(barColor);
    if (style & PBS_SMOOTH) {
      RECT bar = inner;
      if (vertical) bar.top = inner.bottom - filled; else bar.right = inner.left + filled;
      FillRect(hdc, &bar, brush);
    } else {
      // Classic blocks: two thirds of the bar's thickness wide, 2 pixels apart.
      int thick = vertical ? inner.right - inner.left : inner.bottom - inner.top;
      // Blocks advance by block+2: thickness 12 gives 8-pixel blocks at 0, 10 and 20 for filled
      // 25; the last block is drawn whole to 28, capped only by the full length.
      int block = std::max(2, thick * 2 / 3);
      for (int at = 0; at < filled; at += block + 2) {
        int end = std::min(at + block, length);
        RECT b = inner;
        // Vertical bars fill upward from the bottom edge.
        if (vertical) { b.bottom = inner.bottom - at; b.top = inner.bottom - end; }
        else { b.left = inner.left + at; b.right = inner.left + end; }
        FillRect(hdc, &b, brush);
      }
    }
    DeleteObject(brush);
  }
  EndPaint(hwnd, &ps);
}

LRESULT ProgressMessage(HWND hwnd, Progress* p, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case PBM_SETRANGE:
      // The bounds come from unsigned 16-bit words, so only 0..65535 can be set this way.
      return SetRange(hwnd, *p, LOWORD(static_cast<uintptr_t>(lp)), HIWORD(static_cast<uintptr_t>(lp)));
    case PBM_SETRANGE32:
      return SetRange(hwnd, *p, static_cast<int>(wp), static_cast<int>(lp));
    case PBM_GETRANGE:
      if (lp) {
        auto* r = reinterpret_cast<PBRANGE*>(lp);
        r->iLow = p->low;
        r->iHigh = p->high;
      }
      // A nonzero wp asks for the low bound, zero for the high bound.
      return wp ? p->low : p->high;
    case PBM_SETPOS:
      return SetPos(hwnd, *p, static_cast<int>(wp));
    case PBM_GETPOS:
      return p->pos;
    case PBM_DELTAPOS:
      // wp is added as a signed delta and the sum is clamped by SetPos.
      return SetPos(hwnd, *p, p->pos + static_cast<int>(wp));
    case PBM_SETSTEP: {
      int old = p->step;
      p->step = static_cast<int>(wp);
      return old;
    }
    case PBM_STEPIT: {
      // Past either end the bar starts over from the other one.
      int old = p->pos;
      long next = static_cast<long>(p->pos) + p->step;
      // Example with range 0..100, step 10: pos 95 gives 105, past high, so pos becomes 0; a
      // negative step that goes below low jumps to high.
      if (next > p->high) next = p->low;
      else if (next < p->low) next = p->high;
      p->pos = Clamp(*p, static_cast<int>(next));
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = p->bar;
      p->bar = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = p->back;
      p->back = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

void RegisterProgressClass() {
  RegisterStateClass<Progress, &g_progress, ProgressMessage, Paint>(PROGRESS_CLASS);
}

}  // namespace user::cc
