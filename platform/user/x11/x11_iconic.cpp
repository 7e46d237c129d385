// Shown, minimised and hidden on the display as the layer says, and the
// other way round: an iconify or restore a window manager does (its task
// bar, its own minimise button) becomes the layer's minimise or restore, so
// the program and the screen agree.
//
// With a window manager a minimised window is mapped iconic (ICCCM: the
// manager keeps it off the screen and lists it, where the operator restores
// it). Without one the operator would have nothing to restore it from: it
// is shown as Windows shows minimised windows on a desktop without a task
// bar, its caption at the size the layer draws it, in a slot along the
// bottom of the screen from the left; a double click there (or its restore
// box) restores it.
#include <algorithm>
#include <vector>

#include "platform/user/message.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"
#include "platform/user/x11/x11_display_impl.h"

namespace x11 {
namespace {

// WM_STATE's state (ICCCM), -1 when the window has none.
long ReadWmState(::Display* dpy, Window w, Atom wmState) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = -1;
  if (XGetWindowProperty(dpy, w, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count >= 1)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

bool NetStateHolds(::Display* dpy, Window w, Atom netWmState, Atom what) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy, w, netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32) {
    const auto* list = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(list[i]) == what;
  }
  if (data) XFree(data);
  return found;
}

// The state a manager gives the window as it maps it from withdrawn.
void SetInitialState(::Display* dpy, Window w, int state) {
  if (XWMHints* hints = XAllocWMHints()) {
    hints->flags = StateHint | InputHint;
    hints->input = True;
    hints->initial_state = state;
    XSetWMHints(dpy, w, hints);
    XFree(hints);
  }
}

}  // namespace

void Display::Impl::WriteNetWmState(XWin& w, bool hidden) {
  std::vector<Atom> states;
  if (w.modal) states.push_back(atoms.netWmStateModal);
  if (hidden) states.push_back(atoms.netWmStateHidden);
  if (states.empty())
    XDeleteProperty(dpy, w.id, atoms.netWmState);
  else
    XChangeProperty(dpy, w.id, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  w.netHidden = hidden;
}

RECT Display::Impl::DesktopSlot(const XWin& w) {
  int width = std::max<int>(1, w.parked.right - w.parked.left), height = std::max<int>(1, w.parked.bottom - w.parked.top);
  // The windows on the screen, of this program and of every other (each
  // spooler is a program of its own): a slot with one at its corner is
  // taken.
  std::vector<POINT> corners;
  Window rootOut = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(dpy, root, &rootOut, &parentOut, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (children[i] != w.id && XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
        corners.push_back(POINT{a.x, a.y});
    }
    if (children) XFree(children);
  }
  // The first free slot, left to right, then a row up.
  int perRow = std::max(1, DisplayWidth(dpy, screen) / width);
  for (int slot = 0;; ++slot) {
    RECT r{(slot % perRow) * width, DisplayHeight(dpy, screen) - (slot / perRow + 1) * height, 0, 0};
    r.right = r.left + width;
    r.bottom = r.top + height;
    bool taken = std::any_of(corners.begin(), corners.end(), [&](POINT c) { return c.x == r.left && c.y == r.top; });
    if (!taken || r.top < 0) return r;
  }
}

POINT Display::Impl::LayerPoint(const XWin& w, POINT root) const {
  if (!w.onDesktop) return root;
  return POINT{root.x - w.rect.left + w.parked.left, root.y - w.rect.top + w.parked.top};
}

void Display::Impl::ShowNormal(XWin& w) {
  if (w.onDesktop) {
    // Back from its desktop slot (the caller has moved it to its place).
    w.onDesktop = false;
    XRaiseWindow(dpy, w.id);
  }
  if (w.mapped && !w.wmIconic) {
    // The manager restored it (the layer followed): nothing to ask, and an
    // ask now would make its next iconify look older than our wish.
    w.iconic = false;
    return;
  }
  w.askedSerial = NextRequest(dpy);
  if (!w.mapped) {
    SetInitialState(dpy, w.id, NormalState);
    WriteNetWmState(w, false);
  }
  // Mapping an iconic window asks its manager to restore it (ICCCM).
  XMapRaised(dpy, w.id);
  w.mapped = true;
  w.iconic = w.wmIconic = false;
}

void Display::Impl::ShowMinimized(XWin& w) {
  // Already so: an icon of its manager, or on the desktop without one.
  if (w.iconic && (w.onDesktop || w.wmIconic)) return;
  if (!WmRunning()) {
    // Programs minimising at once each take a slot of their own: the
    // server serves only this one from the look at the screen to the map.
    XGrabServer(dpy);
    RECT slot = DesktopSlot(w);
    w.rect = slot;
    w.onDesktop = true;
    XMoveResizeWindow(dpy, w.id, slot.left, slot.top, static_cast<unsigned>(slot.right - slot.left),
                      static_cast<unsigned>(slot.bottom - slot.top));
    if (!w.mapped) {
      SetInitialState(dpy, w.id, NormalState);
      WriteNetWmState(w, false);
    }
    XMapRaised(dpy, w.id);
    XUngrabServer(dpy);
    XFlush(dpy);
    w.mapped = true;
    w.iconic = true;
    w.wmIconic = false;
    return;
  }
  if (!w.mapped) {
    w.askedSerial = NextRequest(dpy);
    SetInitialState(dpy, w.id, IconicState);
    WriteNetWmState(w, true);
    XMapWindow(dpy, w.id);
    w.mapped = true;
  } else if (!w.wmIconic) {
    w.askedSerial = NextRequest(dpy);
    XIconifyWindow(dpy, w.id, screen);
  }
  w.iconic = w.wmIconic = true;
}

void Display::Impl::ManagerArrived() {
  // Windows minimised while no manager ran were shown on the desktop: they
  // are handed to it now, as icons it lists, at the place they are
  // restored to.
  std::vector<HWND> icons;
  for (auto& [h, w] : wins)
    if (w.onDesktop) icons.push_back(h);
  for (HWND h : icons) {
    XWin* w = Find(h);
    if (w == nullptr) continue;
    XUnmapWindow(dpy, w->id);
    w->mapped = false;
    w->onDesktop = false;
    w->iconic = false;
    w->rect = RECT{};  // moved back to its place as the state is applied
    ApplyWindow(h);
  }
}

void Display::Impl::Withdraw(XWin& w) {
  XUnmapWindow(dpy, w.id);
  // A window its manager keeps iconic is unmapped already, and the unmap
  // above tells nobody: ICCCM asks for this synthetic one.
  if (w.wmIconic) {
    XEvent ev{};
    ev.xunmap.type = UnmapNotify;
    ev.xunmap.event = root;
    ev.xunmap.window = w.id;
    ev.xunmap.from_configure = False;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }
  w.mapped = false;
  w.iconic = w.wmIconic = false;
  w.onDesktop = false;
}

void Display::Impl::StateReported(XWin& w, const XPropertyEvent& e) {
  // WM_STATE says Normal or Iconic; of _NET_WM_STATE only a change of
  // _NET_WM_STATE_HIDDEN counts (a manager that keeps only WM_STATE leaves
  // the initial one we wrote, and says nothing by it).
  int said = -1;
  if (e.atom == atoms.wmState) {
    long state = ReadWmState(dpy, w.id, atoms.wmState);
    if (state == NormalState || state == IconicState) said = state == IconicState ? 1 : 0;
  } else {
    bool hidden = NetStateHolds(dpy, w.id, atoms.netWmState, atoms.netWmStateHidden);
    if (hidden != w.netHidden) said = hidden ? 1 : 0;
    w.netHidden = hidden;
  }
  // Not news: a window we withdrew, what we asked for ourselves, and what
  // the manager did before the server saw our latest wish (it follows that).
  if (said < 0 || !w.mapped || e.serial < w.askedSerial) return;
  bool iconic = said == 1;
  if (iconic == w.wmIconic) return;
  w.wmIconic = iconic;
  // The owning thread decides by the layer's state as it is then (what the
  // layer last told us may be overtaken), and takes the layer's own path,
  // as a click on the minimise box or a restore from a task bar does:
  // WM_SYSCOMMAND, whose default shows the window so.
  HWND hwnd = w.hwnd;
  Presenter* presenter = &p;
  user::PostToWindowThread(hwnd, [hwnd, iconic, presenter] {
    if (!IsWindowVisible(hwnd) || (IsIconic(hwnd) != FALSE) == iconic) return;
    SendMessageA(hwnd, WM_SYSCOMMAND, iconic ? SC_MINIMIZE : SC_RESTORE, 0);
    // A program that refused keeps its window as it was: the display is
    // put back to the layer's state (a hidden window is withdrawn anyway).
    if (IsWindow(hwnd) && IsWindowVisible(hwnd) && (IsIconic(hwnd) != FALSE) != iconic)
      presenter->Changed(hwnd, UiChange::Placed);
  });
}

}  // namespace x11
