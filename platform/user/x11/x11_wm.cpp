// What a window manager does when there is one: moves and sizes that
// follow the pointer (_NET_WM_MOVERESIZE) and activation
// (_NET_ACTIVE_WINDOW). Without one the presenter does both itself. And
// the pointer grab that keeps a capture without a pressed button.
#include "platform/user/window.h"
#include "platform/user/x11/x11_display_impl.h"

namespace x11 {
namespace {

// _NET_WM_MOVERESIZE directions for the layer's hit codes.
long DirectionOf(int hit) {
  switch (hit) {
    case HTTOPLEFT: return 0;
    case HTTOP: return 1;
    case HTTOPRIGHT: return 2;
    case HTRIGHT: return 3;
    case HTBOTTOMRIGHT: return 4;
    case HTBOTTOM: return 5;
    case HTBOTTOMLEFT: return 6;
    case HTLEFT: return 7;
    default: return 8;  // move
  }
}

constexpr long kFromApplication = 1;
constexpr unsigned kButtonMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// A running EWMH window manager names a check window on the root, which
// names itself back; a stale property left by one that died does not.
bool EwmhManagerRunning(::Display* dpy, Window root, Atom checkAtom) {
  auto windowOf = [dpy, checkAtom](Window on) -> Window {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(dpy, on, checkAtom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32 && count == 1)
      found = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data) XFree(data);
    return found;
  };
  Window check = windowOf(root);
  return check != 0 && windowOf(check) == check;
}

}  // namespace

bool Display::Impl::WmRunning() {
  // An ICCCM manager holds WM_S<screen>; not every one says so.
  return XGetSelectionOwner(dpy, atoms.wmSelection) != 0 ||
         EwmhManagerRunning(dpy, root, atoms.netSupportingWmCheck);
}

bool Display::Impl::WmSupports(Atom what) {
  if (!EwmhManagerRunning(dpy, root, atoms.netSupportingWmCheck)) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy, root, atoms.netSupported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const auto* list = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(list[i]) == what;
  }
  if (data) XFree(data);
  return found;
}

void Display::Impl::AskWmMoveSize(XWin& w, int hit) {
  // A press already released asks for nothing: the click is over.
  if (!leftDown) return;
  // The window manager takes the pointer: our press's implicit grab goes,
  // and with it the release, which the manager's move loop takes.
  XUngrabPointer(dpy, lastTime);
  leftDown = false;
  buttonsDown &= ~1u;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w.id;
  ev.xclient.message_type = atoms.netWmMoveResize;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = pointer.x;
  ev.xclient.data.l[1] = pointer.y;
  ev.xclient.data.l[2] = DirectionOf(hit);
  ev.xclient.data.l[3] = 1;  // the left button
  ev.xclient.data.l[4] = kFromApplication;
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void Display::Impl::AskWmActivate(XWin& w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w.id;
  ev.xclient.message_type = atoms.netActiveWindow;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = kFromApplication;
  ev.xclient.data.l[1] = static_cast<long>(lastTime);
  ev.xclient.data.l[2] = 0;
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void Display::Impl::Activate(XWin& w) {
  if (!w.mapped) return;
  if (WmSupports(atoms.netActiveWindow)) {
    AskWmActivate(w);
    return;
  }
  XRaiseWindow(dpy, w.id);
  RaiseOwned(w.hwnd);
  if (w.viewable) XSetInputFocus(dpy, w.id, RevertToParent, CurrentTime);
  else w.focusWhenMapped = true;
}

void Display::Impl::RaiseOwned(HWND owner) {
  // What a window manager does for transient windows: the windows a window
  // owns (of any program of the user) stay above it, in the layer's order
  // among themselves, so a function dialog is never lost behind its tool.
  std::vector<Window> owned;  // topmost first
  for (HWND h = GetTopWindow(0); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    HWND o = GetWindow(h, GW_OWNER);
    for (int depth = 0; o != 0 && o != owner && depth < 32; ++depth) o = GetWindow(o, GW_OWNER);
    if (o != owner) continue;
    if (Window id = static_cast<Window>(Ui_DisplayWindow(h))) owned.push_back(id);
  }
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) XRaiseWindow(dpy, *it);
}

void Display::Impl::SetCapture(HWND top) {
  captureTop = top;
  if (top == 0 && grabbedFor != 0) {
    XUngrabPointer(dpy, CurrentTime);
    grabbedFor = 0;
    return;
  }
  GrabForCapture();
}

void Display::Impl::GrabForCapture() {
  // While a button is down the press's own grab holds the pointer; the
  // grab is taken when the buttons are up and the capture still held.
  if (captureTop == 0 || buttonsDown != 0 || drag.active || grabbedFor == captureTop) return;
  XWin* w = Find(captureTop);
  if (w == nullptr || !w->viewable) return;
  // Events over our own windows still come to them; the rest to this one.
  if (XGrabPointer(dpy, w->id, True, kButtonMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess)
    grabbedFor = captureTop;
}

void Display::Impl::ButtonsChanged(unsigned button, bool press) {
  if (button < 1 || button > 3) return;
  unsigned bit = 1u << (button - 1);
  if (press) buttonsDown |= bit;
  else buttonsDown &= ~bit;
  if (!press && buttonsDown == 0) GrabForCapture();
}

}  // namespace x11
