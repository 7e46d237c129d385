// SCROLLBAR controls: the same values and look as the window bars; a click
// sends WM_HSCROLL / WM_VSCROLL to the parent with the control as lParam.
#include "platform/user/ctl_controls.h"
#include "platform/user/ctl_scroll_model.h"

namespace ctl {
namespace {

// tracking and pressed never hold together: a press sets one of them, and button-up or lost
// capture clears both.
struct ScrollBarState : ControlBase {
  ScrollData data;
  bool tracking = false;  // thumb held
  bool pressed = false;   // button down on an arrow or the track
  // Distance from the thumb's start to the grab point, so the thumb keeps that offset under the
  // pointer instead of jumping to it.
  int grab = 0;
};

bool Vertical(HWND hwnd) { return (Style(hwnd) & SBS_VERT) != 0; }
// A size box or size grip paints as a plain face and ignores clicks.
bool IsBox(HWND hwnd) { return (Style(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

ScrollGeometry GeometryOf(HWND hwnd, const ScrollData& data) {
  RECT r{};
  GetClientRect(hwnd, &r);
  bool v = Vertical(hwnd);
  // The client rect is the bar, so clicks and Paint lay it out with the same length and thickness.
  return Layout(data, v ? r.bottom : r.right, v ? r.right : r.bottom);
}

int Along(HWND hwnd, LPARAM lp) { return Vertical(hwnd) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp); }

void ToParent(HWND hwnd, UINT code, int pos = 0) {
  HWND parent = GetParent(hwnd);
  if (parent == 0) return;
  // The position travels in wParam's high word, cut to 16 bits; a control without a parent sends
  // nothing.
  SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
               static_cast<LPARAM>(hwnd));
}

void Paint(HWND hwnd, ScrollBarState* s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  RECT r{};
  GetClientRect(hwnd, &r);
  if (IsBox(hwnd)) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    // The parent may set DC colours through WM_CTLCOLORSCROLLBAR; the brush it returns is not used
    // here.
    AskColours(hwnd, hdc, WM_CTLCOLORSCROLLBAR);
    PaintScrollBar(hdc, r, Vertical(hwnd), s->data, IsWindowEnabled(hwnd) != 0);
  }
  EndPaint(hwnd, &ps);
}

int SetInfo(HWND hwnd, ScrollBarState* s, const SCROLLINFO& info, bool redraw) {
  // Answers the clamped position from ScrollData::Set; redraw erases the whole client area.
  int pos = s->data.Set(info);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return pos;
}

LRESULT ScrollBarMessage(HWND hwnd, ScrollBarState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case SBM_SETPOS: {
      int old = s->data.pos;
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, static_cast<int>(wp), 0};
      // Answers the position from before the change; a nonzero lParam asks for a redraw.
      SetInfo(hwnd, s, info, lp != 0);
      return old;
    }
    case SBM_GETPOS:
      return s->data.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->data.pos;
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wp), static_cast<int>(lp), 0, 0, 0};
      // Only SBM_SETRANGEREDRAW repaints; both answer the old position, even when the new range
      // has clamped it.
      SetInfo(hwnd, s, info, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wp != 0) *reinterpret_cast<int*>(wp) = s->data.min;
      if (lp != 0) *reinterpret_cast<int*>(lp) = s->data.max;
      return 0;
    case SBM_SETSCROLLINFO:
      // A null SCROLLINFO changes nothing and reports the current position.
      if (lp == 0) return s->data.pos;
      return SetInfo(hwnd, s, *reinterpret_cast<const SCROLLINFO*>(lp), wp != 0);
    case SBM_GETSCROLLINFO:
      if (lp == 0) return FALSE;
      s->data.Get(reinterpret_cast<SCROLLINFO*>(lp));
      return TRUE;
    case SBM_ENABLE_ARROWS:
      s->data.disabledArrows = static_cast<UINT>(wp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on a useless bar, an empty track or a disabled arrow takes no capture and sends
      // nothing.
      if (IsBox(hwnd) || s->data.Useless()) return 0;
      ScrollGeometry g = GeometryOf(hwnd, s->data);
      int along = Along(hwnd, lp);
      ScrollPart part = HitPart(g, along);
      if (part == ScrollPart::None) return 0;
      if (part == ScrollPart::ArrowBack && (s->data.disabledArrows & ESB_DISABLE_UP)) return 0;
      if (part == ScrollPart::ArrowForward && (s->data.disabledArrows & ESB_DISABLE_DOWN)) return 0;
      // Capture sends the button-up here even off the control, so the gesture always ends; focus
      // is taken only with WS_TABSTOP.
      SetCapture(hwnd);
      if ((Style(hwnd) & WS_TABSTOP) != 0) SetFocus(hwnd);
      if (part == ScrollPart::Thumb) {
        s->tracking = true;
        s->grab = along - g.thumbStart;
        // Grabbing the thumb sends nothing yet; SB_THUMBTRACK starts with the first move.
        s->data.trackPos = s->data.pos;
      } else {
        s->pressed = true;
        // An arrow or page press sends one scroll code; holding the button does not repeat it.
        ToParent(hwnd, ScrollCodeFor(part));
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) {
        ScrollGeometry g = GeometryOf(hwnd, s->data);
        // Only trackPos follows the drag; data.pos stays until the parent sets it, for example
        // with SBM_SETPOS.
        s->data.trackPos = PosFromThumb(s->data, g, Along(hwnd, lp) - s->grab);
        ToParent(hwnd, SB_THUMBTRACK, s->data.trackPos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        ScrollGeometry g = GeometryOf(hwnd, s->data);
        s->data.trackPos = PosFromThumb(s->data, g, Along(hwnd, lp) - s->grab);
        s->tracking = false;
        // SB_THUMBPOSITION carries the final position, then SB_ENDSCROLL closes the gesture.
        ToParent(hwnd, SB_THUMBPOSITION, s->data.trackPos);
        ToParent(hwnd, SB_ENDSCROLL);
      } else if (s->pressed) {
        s->pressed = false;
        ToParent(hwnd, SB_ENDSCROLL);
      }
      // Both flags are cleared before capture is released, so the WM_CAPTURECHANGED this brings
      // does not send a second SB_ENDSCROLL.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      // If another window takes capture mid-gesture, SB_ENDSCROLL is still sent.
      if (s->tracking || s->pressed) {
        s->tracking = s->pressed = false;
        ToParent(hwnd, SB_ENDSCROLL);
      }
      return 0;
    case WM_KEYDOWN: {
      UINT code;
      switch (static_cast<int>(wp)) {
        // Left and up share SB_LINEUP whichever way the bar runs; each key sends its code and then
        // SB_ENDSCROLL.
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      ToParent(hwnd, code);
      ToParent(hwnd, SB_ENDSCROLL);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterScrollBarClass() {
  // With CS_DBLCLKS a second quick press arrives as WM_LBUTTONDBLCLK, which acts like a plain
  // press.
  RegisterControlClass(WC_SCROLLBARA, &ControlProc<ScrollBarState, ScrollBarMessage>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, -1);
}

}  // namespace ctl
