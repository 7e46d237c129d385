// BUTTON: push buttons, check boxes, radio buttons, group boxes, pictures.
#include <algorithm>

#include "platform/user/ctl_controls.h"
#include "platform/user/ctl_paint_util.h"

namespace ctl {
namespace {

struct ButtonState : ControlBase {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed (BM_SETSTATE, mouse or space held)
  bool focused = false;
  bool mouseDown = false; // the left button went down on us and is held
  bool spaceDown = false;
  HBITMAP bitmap = 0;
  HICON icon = 0;
};

// The kind is read from the live style on every call, so a BM_SETSTYLE change takes effect at the
// next message or paint without any cached copy to update.
UINT Kind(HWND hwnd) { return Style(hwnd) & BS_TYPEMASK; }
bool IsCheckKind(UINT k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool IsRadioKind(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
// Push kinds also include user and owner-draw buttons. Paint sends every kind that is not a group
// box, or a check box or radio button without BS_PUSHLIKE, to PaintPush.
bool IsPushKind(UINT k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON || k == BS_OWNERDRAW; }

// Hit test in client coordinates with the right and bottom edges excluded. GET_X_LPARAM and
// GET_Y_LPARAM sign-extend, so a captured pointer left of or above the button gives negative
// values and counts as outside.
bool InsideClient(HWND hwnd, LPARAM lp) {
  RECT r{};
  GetClientRect(hwnd, &r);
  int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Invalidates only on a real change, so a stream of WM_MOUSEMOVE messages while the button is held
// does not repaint each time. No erase is asked for because every painter fills its own
// background.
void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The auto radio buttons of the group this one belongs to (siblings from
// the WS_GROUP item before it up to the next WS_GROUP item).
void UncheckGroupRadios(HWND hwnd) {
  // Walks back to the nearest sibling carrying WS_GROUP, which may be hwnd itself, or to the first
  // sibling when none before it has the style.
  HWND first = hwnd;
  while ((Style(first) & WS_GROUP) == 0) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == 0) break;
    first = prev;
  }
  // The forward scan stops at the next WS_GROUP sibling after the start, so the group runs from
  // first up to but not including that sibling.
  for (HWND w = first; w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (Style(w) & WS_GROUP) != 0) break;
    if (w == hwnd) continue;
    // The class name is compared without regard to case. A name longer than the buffer is cut
    // short and so cannot match.
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof(cls));
    if (CompareAsciiNoCase(cls, WC_BUTTONA) != 0) continue;
    if ((Style(w) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    // Sends BM_SETCHECK instead of touching state, so each sibling's own handler stores the value
    // and repaints. Plain BS_RADIOBUTTON siblings are left as they are.
    SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// What a completed click does before the parent hears of it.
void Clicked(HWND hwnd, ButtonState* s) {
  // The auto kinds change their own state before BN_CLICKED goes out, so a parent that reads
  // BM_GETCHECK in its handler sees the new value. Other kinds only notify.
  switch (Kind(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessageA(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked (0) to checked (1) to indeterminate (2) and back to 0.
      SendMessageA(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      // Checks itself first, then clears the rest of the group. UncheckGroupRadios skips hwnd.
      UncheckGroupRadios(hwnd);
      break;
    default:
      break;
  }
  Notify(hwnd, BN_CLICKED);
}

void DrawLabel(HDC hdc, HWND hwnd, ButtonState* s, RECT r, UINT align) {
  DWORD style = Style(hwnd);
  // An image is drawn instead of text only when the style asks for it and a handle of that type is
  // stored.
  if ((style & BS_BITMAP) != 0 && s->bitmap != 0) {
    DrawImageCentred(hdc, IMAGE_BITMAP, s->bitmap, r);
    return;
  }
  if ((style & BS_ICON) != 0 && s->icon != 0) {
    DrawImageCentred(hdc, IMAGE_ICON, s->icon, r);
    return;
  }
  std::string text = WindowText(hwnd);
  if (text.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  // BS_CENTER combines the BS_LEFT and BS_RIGHT bits, so this mask yields left, right, centre or
  // 0. With 0 the caller's default stays: DT_CENTER for push buttons, DT_LEFT for checks and group
  // boxes.
  UINT horz = style & BS_CENTER;
  UINT fmt = align;
  if (horz == BS_LEFT) fmt = DT_LEFT;
  else if (horz == BS_RIGHT) fmt = DT_RIGHT;
  else if (horz == BS_CENTER) fmt = DT_CENTER;
  // Multiline labels wrap from the top of the rectangle; single-line labels are centred
  // vertically.
  fmt |= (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
}

void PaintPush(HDC hdc, HWND hwnd, ButtonState* s, RECT r) {
  HBRUSH brush = AskColours(hwnd, hdc, WM_CTLCOLORBTN);
  (void)brush;
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // The default push button gets a one-pixel outer frame, and everything inside it moves in by one
  // pixel.
  if (Kind(hwnd) == BS_DEFPUSHBUTTON) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  RECT edge = r;
  // A pressed button shows a flat shadow frame instead of the raised edge, and its label shifts
  // one pixel right and down.
  if (s->pushed) {
    FrameRect(hdc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
  }
  RECT label = r;
  InflateRect(&label, -2, -2);
  if (s->pushed) OffsetRect(&label, 1, 1);
  DrawLabel(hdc, hwnd, s, label, DT_CENTER);
  if (s->focused) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(hdc, &focus);
  }
}

void PaintCheckOrRadio(HDC hdc, HWND hwnd, ButtonState* s, RECT r, bool radio) {
  HBRUSH back = AskColours(hwnd, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &r, back);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  // The box is 13 pixels square and centred vertically. For example, a client area 20 pixels tall
  // gives top = (0 + 20 - 13) / 2 = 3. With BS_LEFTTEXT the box sits at the right edge.
  constexpr int kBox = 13;
  bool leftText = (Style(hwnd) & BS_LEFTTEXT) != 0;
  int top = (r.top + r.bottom - kBox) / 2;
  int left = leftText ? r.right - kBox : r.left;
  RECT box{left, top, left + kBox, top + kBox};
  COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  // The box is filled with the face colour while pressed or disabled, and with the window colour
  // otherwise.
  COLORREF fill = GetSysColor((s->pushed || !enabled) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (radio) {
    HBRUSH b = CreateSolidBrush(fill);
    HPEN p = CreatePen(0, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
    Ellipse(hdc, box.left, box.top, box.right - 1, box.bottom - 1);
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(p);
    if (s->check == BST_CHECKED) {
      // Inset 4 on the left and top and 5 on the right and bottom, so the 13-pixel box gives a
      // 4-by-4 dot.
      RECT dot{box.left + 4, box.top + 4, box.right - 5, box.bottom - 5};
      FillColour(hdc, dot, mark);
    }
  } else {
    FillColour(hdc, box, fill);
    RECT edge = box;
    DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    if (s->check != BST_UNCHECKED) {
      COLORREF c = s->check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : mark;
      // Columns box.left+3 to +9 are set at row offsets 5, 6, 7, 8, 7, 6, 5. Three passes shift
      // these rows by -1, 0 and +1 for a three-pixel stroke. An indeterminate box draws the tick
      // in grey.
      for (int i = 0; i < 3; ++i) {  // a tick: down 2, then up
        for (int k = 0; k < 7; ++k) {
          int x = box.left + 3 + k;
          int y = box.top + (k < 3 ? 5 + k : 9 - (k - 2)) + i - 1;
          SetPixelV(hdc, x, y, c);
        }
      }
    }
  }
  RECT label = r;
  // The label keeps a 4-pixel gap from the box on whichever side the text lies.
  if (leftText) label.right = box.left - 4;
  else label.left = box.right + 4;
  SetTextColor(hdc, GetTextColor(hdc));
  DrawLabel(hdc, hwnd, s, label, DT_LEFT);
  if (s->focused) {
    RECT focus = label;
    // The focus rectangle is one pixel wider than the label on each side and one pixel shorter at
    // the top and bottom.
    InflateRect(&focus, 1, -1);
    DrawFocusRect(hdc, &focus);
  }
}

// The etched frame starts half a text height down, so its top line runs through the middle of the
// caption. The caption rectangle is filled with the parent's static brush to break that line, and
// it is clipped two pixels short of the right edge.
void PaintGroupBox(HDC hdc, HWND hwnd, ButtonState* s, RECT r) {
  HBRUSH back = AskColours(hwnd, hdc, WM_CTLCOLORSTATIC);
  std::string text = WindowText(hwnd);
  int th = TextHeight(hdc);
  RECT frame = r;
  frame.top += th / 2;
  DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
  if (!text.empty()) {
    RECT label{r.left + 8, r.top, r.left + 8 + TextWidth(hdc, text) + 4, r.top + th};
    label.right = std::min(label.right, r.right - 2);
    FillRect(hdc, &label, back);
    label.left += 2;
    DrawLabel(hdc, hwnd, s, label, DT_LEFT);
  }
}

void Paint(HWND hwnd, ButtonState* s) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == 0) return;
  RECT r{};
  GetClientRect(hwnd, &r);
  FontScope font(hdc, FontOf(hwnd, s));
  UINT kind = Kind(hwnd);
  // A check box or radio button with BS_PUSHLIKE falls through to PaintPush and looks like a push
  // button.
  if (kind == BS_GROUPBOX) PaintGroupBox(hdc, hwnd, s, r);
  else if (IsCheckKind(kind) && (Style(hwnd) & BS_PUSHLIKE) == 0) PaintCheckOrRadio(hdc, hwnd, s, r, false);
  else if (IsRadioKind(kind) && (Style(hwnd) & BS_PUSHLIKE) == 0) PaintCheckOrRadio(hdc, hwnd, s, r, true);
  else PaintPush(hdc, hwnd, s, r);
  EndPaint(hwnd, &ps);
}

LRESULT DialogCode(HWND hwnd) {
  UINT kind = Kind(hwnd);
  // Group boxes report DLGC_STATIC. The default and non-default push flags let the dialog manager
  // find the button that has the default look.
  if (kind == BS_GROUPBOX) return DLGC_STATIC;
  if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (IsPushKind(kind)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadioKind(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

LRESULT ButtonMessage(HWND hwnd, ButtonState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST:
      // HTTRANSPARENT passes hit tests through the group box to the windows beneath it, such as
      // the controls it frames.
      if (Kind(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(hwnd);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // DefWindowProcA stores the text or enabled state first, and only then is the button redrawn
      // with erase.
      LRESULT result = DefWindowProcA(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A group box takes no clicks. CS_DBLCLKS makes a fast second click arrive as
      // WM_LBUTTONDBLCLK, which is treated as a fresh press.
      if (Kind(hwnd) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // Capture keeps move and release messages coming when the pointer leaves the button, so
      // dragging off pops the button up and dragging back pushes it again.
      SetCapture(hwnd);
      s->mouseDown = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->mouseDown) SetPushed(hwnd, s, InsideClient(hwnd, lp));
      return 0;
    case WM_LBUTTONUP: {
      if (!s->mouseDown) return 0;
      // mouseDown is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that the release
      // causes finds nothing to cancel. Clicked runs last, after the button is drawn released, and
      // only when the pointer was released inside.
      s->mouseDown = false;
      bool inside = InsideClient(hwnd, lp);
      SetPushed(hwnd, s, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (inside) Clicked(hwnd, s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture taken away by another window cancels the press without a click.
      if (s->mouseDown) {
        s->mouseDown = false;
        SetPushed(hwnd, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && Kind(hwnd) != BS_GROUPBOX) {
        s->spaceDown = true;
        SetPushed(hwnd, s, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      // Only a release that matches an earlier space press clicks, so a key-up whose key-down went
      // elsewhere does nothing.
      if (wp == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        SetPushed(hwnd, s, false);
        Clicked(hwnd, s);
        return 0;
      }
      break;
    case WM_CHAR:
      // Swallows the character produced by the space key, since the press and release alone act on
      // it.
      if (wp == ' ') return 0;
      break;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (Style(hwnd) & BS_NOTIFY) Notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Losing focus cancels a keyboard or mouse press without a click.
      s->spaceDown = false;
      if (s->mouseDown && GetCapture() == hwnd) ReleaseCapture();
      s->mouseDown = false;
      SetPushed(hwnd, s, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      if (Style(hwnd) & BS_NOTIFY) Notify(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK: {
      UINT kind = Kind(hwnd);
      // Kinds without a check state always report unchecked.
      return (IsCheckKind(kind) || IsRadioKind(kind)) ? s->check : BST_UNCHECKED;
    }
    case BM_SETCHECK: {
      UINT kind = Kind(hwnd);
      if (!IsCheckKind(kind) && !IsRadioKind(kind)) return 0;
      // Only the low two bits are kept. An indeterminate request (2) on a kind other than the two
      // three-state kinds is stored as checked.
      UINT state = static_cast<UINT>(wp) & 3;
      if (state == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) state = BST_CHECKED;
      if (state == 3) state = BST_INDETERMINATE;
      if (state != s->check) {
        s->check = state;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      // Returns the check value with BST_PUSHED and BST_FOCUS added as they apply.
      return s->check | (s->pushed ? UINT{BST_PUSHED} : 0u) | (s->focused ? UINT{BST_FOCUS} : 0u);
    case BM_SETSTATE:
      SetPushed(hwnd, s, wp != 0);
      return 0;
    case BM_SETSTYLE: {
      // Only the kind changes, as on Windows: the dialog manager moves the
      // default look with BS_PUSHBUTTON / BS_DEFPUSHBUTTON alone, and an
      // icon or bitmap button keeps its image through it.
      DWORD style = (Style(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
      if (lp != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK: {
      // A disabled button ignores BM_CLICK. Otherwise a press and a release are sent at the client
      // centre. That point lies inside, so the click completes through the mouse handlers: focus
      // moves, the auto kinds update, and BN_CLICKED is sent.
      if (!IsWindowEnabled(hwnd)) return 0;
      RECT r{};
      GetClientRect(hwnd, &r);
      LPARAM at = MAKELPARAM(static_cast<WORD>(r.right / 2), static_cast<WORD>(r.bottom / 2));
      SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageA(hwnd, WM_LBUTTONUP, 0, at);
      return 0;
    }
    case BM_GETIMAGE:
      // Returns the stored handle of the requested type, or 0 for any other type.
      return wp == IMAGE_BITMAP ? static_cast<LRESULT>(s->bitmap)
                                : (wp == IMAGE_ICON ? static_cast<LRESULT>(s->icon) : 0);
    case BM_SETIMAGE:
      return SetImageSlot(hwnd, &s->bitmap, &s->icon, wp, lp, false);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterButtonClass() {
  RegisterControlClass(WC_BUTTONA, &ControlProc<ButtonState, ButtonMessage>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, 0, -1);
}

}  // namespace ctl
