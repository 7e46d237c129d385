// X events as the layer's input: pointer and keys become the raw input
// entries (posted to the owning thread), focus becomes activation, closes
// and window-manager moves become the layer's own requests.
#include <algorithm>
#include <cstring>

#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"
#include "platform/user/x11/x11_display_impl.h"
#include "platform/user/x11/x11_keys.h"

namespace x11 {
namespace {

// X buttons 1 to 3 are left, middle and right; any other button gives -1, which Handle takes as no
// layer button. The wheel buttons 4 to 7 are handled before this is reached.
int LayerButton(unsigned button) {
  switch (button) {
    case 1: return UI_LEFT;
    case 2: return UI_MIDDLE;
    case 3: return UI_RIGHT;
    default: return -1;
  }
}

// The first character of UTF-8 text, and whether it is the only one.
uint32_t OnlyChar(const std::string& text, bool* single) {
  *single = false;
  // Empty text gives 0 and leaves single false.
  if (text.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(text[0]);
  // The length comes from the lead byte: below 0x80 is one byte, 110xxxxx is two, 1110xxxx is
  // three, and anything else is taken as four. For "é" (C3 A9), 0xC3 >> 5 is 6, so the length is
  // 2.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
  // A sequence cut short by the end of the text gives 0, with single still false.
  if (len > text.size()) return 0;
  uint32_t code = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // Continuing the example: 0xC3 & 0x1F is 3, and (3 << 6) | (0xA9 & 0x3F) is 0xE9. Single is true
  // only when this one character is the whole text.
  for (size_t i = 1; i < len; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  *single = len == text.size();
  return code;
}

// Encodes by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, else four. For
// example, 0xE9 becomes 0xC3 0xA9.
std::string Utf8Of(uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace

// Drains only what is already queued, so it does not block. Lost is checked again after each read,
// so a connection that broke on the way stops the drain at once.
void Display::Impl::HandleEvents() {
  while (!lost && dpy != nullptr && XPending(dpy) > 0) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (lost) return;
    // The input method sees every event first (its composition keys).
    if (XFilterEvent(&ev, 0)) continue;
    Handle(ev);
  }
}

// The order matters. The keyboard mapping, MIT-SHM completions, a new window manager and the
// tray's events are handled before the window lookup, because their window is not one of ours.
void Display::Impl::Handle(XEvent& ev) {
  if (ev.type == MappingNotify) {
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  // With its default of -1 this matches no event type.
  if (ev.type == shmCompletion) {
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(ev);
    HWND shown = HwndOf(done.drawable);
    if (XWin* w = shown ? Find(shown) : nullptr) PutDone(*w, done.shmseg);
    return;
  }
  // A MANAGER message on the root whose selection (data.l[1]) is the WM_S selection means a window
  // manager has just started.
  if (ev.type == ClientMessage && ev.xclient.window == root && ev.xclient.message_type == atoms.manager &&
      static_cast<Atom>(ev.xclient.data.l[1]) == atoms.wmSelection) {
    ManagerArrived();
    return;
  }
  if (TrayEvent(ev)) return;
  // Events for windows not in byId are dropped here. This includes windows already forgotten.
  HWND hwnd = HwndOf(ev.xany.window);
  XWin* w = hwnd ? Find(hwnd) : nullptr;
  if (w == nullptr) return;
  switch (ev.type) {
    case Expose:
      Repaint(hwnd, ev.xexpose);
      break;
    case MapNotify:
      w->viewable = true;
      // Focus can only be set on a viewable window. A window that was asked to take focus, or that
      // the layer already holds as foreground, gets it now that it is mapped.
      if (w->focusWhenMapped || GetForegroundWindow() == hwnd) {
        w->focusWhenMapped = false;
        XSetInputFocus(dpy, w->id, RevertToParent, CurrentTime);
      }
      break;
    case UnmapNotify:
      w->viewable = false;
      break;
    case ConfigureNotify:
      Configured(*w, ev.xconfigure);
      break;
    case PropertyNotify:
      if (ev.xproperty.atom == atoms.wmState || ev.xproperty.atom == atoms.netWmState) StateReported(*w, ev.xproperty);
      break;
    case ButtonPress:
    case ButtonRelease: {
      bool press = ev.type == ButtonPress;
      // The pointer is kept in root coordinates. LayerPoint moves it to the parked place for a
      // desktop icon.
      POINT pt{ev.xbutton.x_root, ev.xbutton.y_root};
      pointer = pt;
      lastTime = ev.xbutton.time;
      unsigned button = ev.xbutton.button;
      POINT at = LayerPoint(*w, pt);
      // Buttons 4 and 6 give +1 and buttons 5 and 7 give -1. Buttons 6 and 7 are the horizontal
      // wheel. Only presses are passed on.
      if (button >= 4 && button <= 7) {
        if (press) Ui_RawWheel(hwnd, at, (button == 4 || button == 6) ? 1 : -1, button >= 6);
        break;
      }
      int layerButton = LayerButton(button);
      if (layerButton < 0) break;
      // The left button's state and press point are what StartDrag uses as the drag's anchor.
      if (button == 1) {
        leftDown = press;
        if (press) pressPoint = pt;
      }
      // While dragging, buttons never reach the layer. The left button's release ends the drag at
      // the release point.
      if (drag.active) {
        // The move or resize takes the pointer until the button goes up.
        if (!press && button == 1) {
          DragTo(pt);
          drag = Drag{};
        }
        ButtonsChanged(button, press);
        break;
      }
      // A press focuses the window, using the event's time rather than CurrentTime.
      if (press && w->viewable) XSetInputFocus(dpy, w->id, RevertToParent, ev.xbutton.time);
      Ui_RawMouseButton(hwnd, at, layerButton, press, static_cast<DWORD>(ev.xbutton.time));
      ButtonsChanged(button, press);
      break;
    }
    case MotionNotify: {
      // Of a burst of motion, only the latest counts.
      while (XCheckTypedWindowEvent(dpy, w->id, MotionNotify, &ev)) {
      }
      // The loop above leaves ev holding the newest queued motion for this window.
      POINT pt{ev.xmotion.x_root, ev.xmotion.y_root};
      pointer = pt;
      if (drag.active) DragTo(pt);
      else Ui_RawMouseMove(hwnd, LayerPoint(*w, pt));
      break;
    }
    case KeyPress:
    case KeyRelease:
      lastTime = ev.xkey.time;
      Key(*w, ev.xkey, ev.type == KeyPress);
      break;
    case FocusIn:
    case FocusOut:
      Focus(*w, ev.type == FocusIn, ev.xfocus.detail);
      break;
    // WM_DELETE_WINDOW becomes the layer's close box, run on the window's own thread.
    case ClientMessage:
      if (ev.xclient.message_type == atoms.protocols &&
          static_cast<Atom>(ev.xclient.data.l[0]) == atoms.deleteWindow) {
        user::PostToWindowThread(hwnd, [hwnd] { Ui_CloseBox(hwnd); });
      }
      break;
    default:
      break;
  }
}

// A release posts the virtual key recorded at its press, so it matches that press (including
// VK_PROCESSKEY) even if the modifiers changed. A key not recorded falls back to its unshifted
// keysym.
void Display::Impl::Key(XWin& w, XKeyEvent& e, bool press) {
  unsigned keycode = e.keycode;
  if (!press) {
    auto it = keysDown.find(keycode);
    int vk = it != keysDown.end() ? it->second : VirtualKeyOf(static_cast<uint32_t>(XLookupKeysym(&e, 0)));
    if (it != keysDown.end()) keysDown.erase(it);
    if (vk) Ui_RawKey(w.hwnd, vk, false, 1, static_cast<int>(keycode), true);
    return;
  }
  // A press of a keycode still recorded as down counts as a repeat.
  bool repeat = keysDown.count(keycode) != 0;
  KeySym sym = 0;
  std::string text;
  // The input method gives the composed UTF-8 text. Text longer than the 128-byte buffer gets a
  // status other than Chars or Both, so no text is taken. XLookupNone clears the keysym.
  if (w.ic != nullptr) {
    char buf[128];
    Status status = 0;
    int n = Xutf8LookupString(w.ic, &e, buf, sizeof buf, &sym, &status);
    if (status == XLookupChars || status == XLookupBoth) text.assign(buf, static_cast<size_t>(std::max(0, n)));
    if (status == XLookupChars || status == XLookupNone) sym = status == XLookupNone ? 0 : sym;
  } else {
    // Without an input method, the keysym looked up with the modifiers gives at most one
    // character. Control characters and DEL type nothing.
    XLookupString(&e, nullptr, 0, &sym, nullptr);
    uint32_t ch = KeysymChar(static_cast<uint32_t>(sym));
    if (ch >= 0x20 && ch != 0x7F) text = Utf8Of(ch);
  }
  // The unshifted keysym (index 0) names the key, so Shift+1 is still VK '1'. The looked-up keysym
  // is used only when that one has no virtual key.
  int vk = VirtualKeyOf(static_cast<uint32_t>(XLookupKeysym(&e, 0)));
  if (vk == 0) vk = VirtualKeyOf(static_cast<uint32_t>(sym));
  bool shift = (e.state & ShiftMask) != 0, ctrl = (e.state & ControlMask) != 0, caps = (e.state & LockMask) != 0;
  bool alt = (e.state & Mod1Mask) != 0;
  bool single = false;
  uint32_t ch = OnlyChar(text, &single);
  // The program's TranslateMessage types what the key itself types; other
  // text comes as characters after a VK_PROCESSKEY, as from an input method.
  bool byKey = vk != 0 && (text.empty() || ctrl || alt || (single && TranslatedFromKey(vk, ch, shift, ctrl, caps)));
  // Example: an unmodified 'a' gives vk 'A' and text "a", and TranslatedFromKey matches, so it
  // goes as the key. Shift+1 typing "!" does not match, so it goes as VK_PROCESSKEY followed by
  // '!'.
  if (byKey) {
    keysDown[keycode] = vk;
    Ui_RawKey(w.hwnd, vk, true, 1, static_cast<int>(keycode), repeat);
    return;
  }
  // A key with no virtual key and no text posts nothing and is not recorded as down.
  if (text.empty()) return;
  // Recorded so that the release posts VK_PROCESSKEY up.
  keysDown[keycode] = VK_PROCESSKEY;
  Ui_RawKey(w.hwnd, VK_PROCESSKEY, true, 1, static_cast<int>(keycode), repeat);
  int dropped = 0;
  // Each character is sent as its CP932 bytes. Characters that cannot be converted are counted and
  // are not sent.
  for (const std::string& c : Cp932Characters(text, &dropped)) Ui_RawChar(w.hwnd, c.data(), c.size());
  if (dropped) XBell(dpy, 0);  // a character the suite's text cannot hold
}

void Display::Impl::Focus(XWin& w, bool in, int detail) {
  // Focus that follows the pointer, or moves between a window and its subwindows, does not change
  // which top-level window has focus.
  if (detail == NotifyPointer || detail == NotifyInferior) return;
  HWND hwnd = w.hwnd;
  if (in) {
    // The activation is decided on the owning thread, by the layer's state as it is when the call
    // runs.
    if (w.ic) XSetICFocus(w.ic);
    user::PostToWindowThread(hwnd, [hwnd] {
      if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd) && GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
    });
    return;
  }
  if (w.ic) XUnsetICFocus(w.ic);
  // Focus that moved to another window of this program is that window's
  // activation; only focus leaving the program deactivates.
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  // Lost is rechecked because the round trip can break the connection. A focus that landed on
  // another of our windows posts nothing here.
  if (lost || HwndOf(focus) != 0) return;
  user::PostToWindowThread(hwnd, [hwnd] {
    if (GetActiveWindow() == hwnd) SetActiveWindow(0);
  });
}

void Display::Impl::Configured(XWin& w, const XConfigureEvent& e) {
  int x = e.x, y = e.y;
  // Events the window manager sends itself carry root coordinates (ICCCM). Real ones are relative
  // to the parent, which may be a reparenting manager's frame, so they are translated.
  if (!e.send_event && e.window == w.id) {
    // A reparenting window manager reports the position in its frame.
    Window child = 0;
    XTranslateCoordinates(dpy, w.id, root, 0, 0, &x, &y, &child);
  }
  RECT now{x, y, x + e.width, y + e.height};
  // A rect equal to the one stored posts nothing. This covers the echo of our own move or resize.
  if (std::memcmp(&now, &w.rect, sizeof now) == 0) return;
  // The window manager moved or sized it: the layer follows.
  w.rect = now;
  HWND hwnd = w.hwnd;
  // The owning thread compares with the layer's rect again, since the layer may have moved the
  // window since.
  user::PostToWindowThread(hwnd, [hwnd, now] {
    // A minimised window stays parked in the layer; it is restored to the
    // place it had (a manager that moves an icon moves nothing there).
    if (IsIconic(hwnd)) return;
    RECT cur{};
    GetWindowRect(hwnd, &cur);
    if (std::memcmp(&cur, &now, sizeof now) == 0) return;
    SetWindowPos(hwnd, 0, now.left, now.top, now.right - now.left, now.bottom - now.top, SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

void Display::Impl::StartDrag(XWin& w, int hit) {
  WindowState s;
  bool destroyed = false;
  // Nothing starts for a window the layer no longer has or that is destroyed.
  if (!Snapshot(w.hwnd, &s, &destroyed, nullptr) || destroyed) return;
  drag.hwnd = w.hwnd;
  drag.hit = hit;
  drag.anchor = pressPoint;
  drag.start = s.rect;
  // A fixed-size window gets its current size as both minimum and maximum, so a resize drag cannot
  // change it.
  drag.minWidth = s.fixedSize ? s.rect.right - s.rect.left : s.minWidth;
  drag.minHeight = s.fixedSize ? s.rect.bottom - s.rect.top : s.minHeight;
  drag.maxWidth = s.fixedSize ? s.rect.right - s.rect.left : s.maxWidth;
  drag.maxHeight = s.fixedSize ? s.rect.bottom - s.rect.top : s.maxHeight;
  // The button may have gone up before the layer asked: the move ends
  // where the pointer was released.
  drag.active = true;
  // The button was already up, so the drag makes a single move to the last pointer position and
  // ends.
  if (!leftDown) {
    DragTo(pointer);
    drag = Drag{};
  }
}

void Display::Impl::DragTo(POINT pt) {
  if (!drag.active) return;
  // Every step is measured from the anchor against the starting rect, so errors never add up over
  // many motions.
  int dx = pt.x - drag.anchor.x, dy = pt.y - drag.anchor.y;
  RECT r = drag.start;
  if (drag.hit == HTCAPTION) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  } else {
    if (drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT) r.left += dx;
    if (drag.hit == HTRIGHT || drag.hit == HTTOPRIGHT || drag.hit == HTBOTTOMRIGHT) r.right += dx;
    if (drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT) r.top += dy;
    if (drag.hit == HTBOTTOM || drag.hit == HTBOTTOMLEFT || drag.hit == HTBOTTOMRIGHT) r.bottom += dy;
    // Keeps the edge opposite the moving one fixed and limits the size; a maxSize of 0 means no
    // maximum. Example: right is 500, the minimum is 100, and the left edge is dragged to 450. The
    // size 50 becomes 100, so left becomes 400.
    auto clamp = [](LONG& moving, LONG fixed, int minSize, int maxSize, bool movingIsLow) {
      int size = movingIsLow ? fixed - moving : moving - fixed;
      int want = std::max(size, minSize);
      if (maxSize > 0) want = std::min(want, maxSize);
      moving = movingIsLow ? fixed - want : fixed + want;
    };
    // An axis whose low edge is not dragged is clamped on its high edge. So a pure top drag still
    // keeps the width within its limits.
    bool leftEdge = drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT;
    bool topEdge = drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT;
    if (leftEdge) clamp(r.left, r.right, drag.minWidth, drag.maxWidth, true);
    else clamp(r.right, r.left, drag.minWidth, drag.maxWidth, false);
    if (topEdge) clamp(r.top, r.bottom, drag.minHeight, drag.maxHeight, true);
    else clamp(r.bottom, r.top, drag.minHeight, drag.maxHeight, false);
  }
  HWND hwnd = drag.hwnd;
  // Every step posts its own SetWindowPos to the window's thread.
  user::PostToWindowThread(hwnd, [hwnd, r] {
    SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

}  // namespace x11
