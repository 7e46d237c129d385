// The X connection of the presenter thread: windows, properties, pixels.
// Input events are turned into the layer's raw input in x11_events.cpp.
#include "platform/user/x11/x11_display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/user/message.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"
#include "platform/user/x11/x11_display_impl.h"

namespace x11 {
namespace {

// Installed in Open together with OnConnectionLost, which marks the connection lost so that every
// later call sees Connected() as false.
int QuietIoError(::Display*) { return 0; }

// Protocol errors (a window another client destroyed, say) are not fatal
// to the program: Xlib's default handler would end the process.
int QuietError(::Display*, XErrorEvent*) { return 0; }

// Sets the flag that Connected() and Lost() read and that keeps the destructor from closing the
// display.
void OnConnectionLost(::Display*, void* data) { static_cast<Display::Impl*>(data)->lost = true; }

// Selected on every window when it is created; Create widens it with the input method's filter
// events when an input context is made.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask | StructureNotifyMask | PropertyChangeMask;

// The executable's base name, read from /proc/self/exe, is used as the class hint's resource name;
// if the link cannot be read the name is vek.
std::string ProgramName() {
  char path[512] = {};
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "vek";
  std::string p(path, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

Display::Display(Presenter& presenter) : impl_(std::make_unique<Impl>(presenter)) {}
Display::~Display() = default;

bool Display::Open(bool quiet) { return impl_->Open(quiet); }
bool Display::Connected() const { return impl_->dpy != nullptr && !impl_->lost; }
bool Display::Lost() const { return impl_->lost; }
int Display::Fd() const { return impl_->dpy ? ConnectionNumber(impl_->dpy) : -1; }
bool Display::Pending() { return Connected() && XPending(impl_->dpy) > 0; }
void Display::SyncNow() {
  // Damage held back behind a shared put is put once that completes; a
  // sync waits for it too.
  for (int round = 0; round < 100 && Connected(); ++round) {
    // Each round syncs and handles the events that arrived, shared-put completions among them, and
    // it stops once no window still waits to put again, after at most 100 rounds.
    XSync(impl_->dpy, False);
    impl_->HandleEvents();
    if (!impl_->AnyPutAgain()) return;
  }
}
void Display::Flush() {
  if (Connected()) XFlush(impl_->dpy);
}
void Display::Apply(const std::set<HWND>& changed) {
  for (HWND h : changed) {
    // Checked before each window, since applying one can lose the connection; the remaining
    // windows are then skipped.
    if (!Connected()) return;
    impl_->ApplyWindow(h);
  }
}
void Display::ApplyAll() {
  std::set<HWND> all;
  {
    // The handles are collected under the model's lock and applied after it is released, because
    // ApplyWindow takes that lock itself.
    std::lock_guard<std::mutex> lock(impl_->p.model().mu);
    for (auto& [h, e] : impl_->p.model().windows) all.insert(h);
  }
  Apply(all);
  Put(all);
}
void Display::Put(const std::set<HWND>& painted) {
  for (HWND h : painted) {
    if (!Connected()) return;
    impl_->PutWindow(h);
  }
}
void Display::Carry(const std::vector<Request>& requests) {
  for (const Request& r : requests) {
    if (!Connected()) return;
    impl_->Carry(r);
  }
}
void Display::HandleEvents() { impl_->HandleEvents(); }

Display::Impl::Impl(Presenter& presenter) : p(presenter) {}

Display::Impl::~Impl() {
  // A lost connection is abandoned: Xlib may not be called on it again.
  if (dpy != nullptr && !lost) XCloseDisplay(dpy);
}

// All per-connection state is cleared before connecting, whether or not the connection then opens,
// so a failed Open keeps nothing from the old connection.
bool Display::Impl::Open(bool quiet) {
  const char* name = std::getenv("DISPLAY");
  // A connection lost earlier stays abandoned; its windows start afresh,
  // their pictures taken back from its segments, which are let go.
  for (auto& [h, w] : wins) DropImage(w);
  dpy = nullptr;
  lost = false;
  wins.clear();
  byId.clear();
  trayIcons.clear();
  captureTop = grabbedFor = 0;
  buttonsDown = 0;
  leftDown = false;
  xcursors.clear();
  drag = Drag{};
  keysDown.clear();
  ::Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    if (!quiet)
      std::fprintf(stderr, "vek: cannot open the X display \"%s\": windows are not shown\n", name ? name : "");
    return false;
  }
  XVisualInfo vi{};
  int scr = DefaultScreen(d);
  // A depth-24 TrueColor visual is preferred and a depth-32 one accepted; without either the
  // display is closed again and dpy stays null.
  if (!XMatchVisualInfo(d, scr, 24, TrueColor, &vi) && !XMatchVisualInfo(d, scr, 32, TrueColor, &vi)) {
    if (!quiet)
      std::fprintf(stderr, "vek: the X display \"%s\" has no TrueColor visual of depth 24 or 32: windows are not shown\n",
                   name ? name : "");
    XCloseDisplay(d);
    return false;
  }
  dpy = d;
  // The handlers are installed only once a usable connection is kept; the exit handler receives
  // this Impl, whose lost flag it sets.
  XSetIOErrorHandler(QuietIoError);
  XSetErrorHandler(QuietError);
  XSetIOErrorExitHandler(dpy, OnConnectionLost, this);
  screen = scr;
  root = RootWindow(dpy, screen);
  visual = vi.visual;
  depth = vi.depth;
  // A colormap for the chosen visual, which need not be the screen's default; Create passes it
  // with every window.
  colormap = XCreateColormap(dpy, root, visual, AllocNone);
  format.red = static_cast<uint32_t>(vi.red_mask);
  format.green = static_cast<uint32_t>(vi.green_mask);
  format.blue = static_cast<uint32_t>(vi.blue_mask);
  format.msbFirst = ImageByteOrder(dpy) == MSBFirst;
  format.bitsPerPixel = 32;
  int count = 0;
  // Bits per pixel come from the pixmap format of the chosen depth, because depth 24 may be stored
  // in 32 bits or packed in 24; with no match, 32 stays.
  if (XPixmapFormatValues* pf = XListPixmapFormats(dpy, &count)) {
    for (int i = 0; i < count; ++i)
      if (pf[i].depth == depth) format.bitsPerPixel = pf[i].bits_per_pixel;
    XFree(pf);
  }
  gc = nullptr;
  // Selection names are per screen, so screen 0 gives _NET_SYSTEM_TRAY_S0 and WM_S0; these strings
  // must outlive the XInternAtom loop below.
  std::string traySelection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  std::string wmSelection = "WM_S" + std::to_string(screen);
  Atom* names[] = {&atoms.protocols,     &atoms.deleteWindow,  &atoms.netWmName,       &atoms.utf8,
                   &atoms.motifHints,    &atoms.netWmState,    &atoms.netWmStateModal, &atoms.netDemandsAttention,
                   &atoms.netSupported,  &atoms.netSupportingWmCheck, &atoms.netWmMoveResize, &atoms.netActiveWindow,
                   &atoms.traySelection, &atoms.trayOpcode,    &atoms.xembed,          &atoms.xembedInfo,
                   &atoms.manager,       &atoms.wmState,       &atoms.netWmStateHidden, &atoms.wmSelection};
  const char* texts[] = {"WM_PROTOCOLS",      "WM_DELETE_WINDOW",   "_NET_WM_NAME",
                         "UTF8_STRING",       "_MOTIF_WM_HINTS",    "_NET_WM_STATE",
                         "_NET_WM_STATE_MODAL", "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_SUPPORTED",
                         "_NET_SUPPORTING_WM_CHECK", "_NET_WM_MOVERESIZE", "_NET_ACTIVE_WINDOW",
                         traySelection.c_str(), "_NET_SYSTEM_TRAY_OPCODE", "_XEMBED",
                         "_XEMBED_INFO",      "MANAGER",            "WM_STATE",
                         "_NET_WM_STATE_HIDDEN", wmSelection.c_str()};
  // names and texts are parallel lists: each atom field receives the atom of the text at the same
  // index, so both must keep the same order and length.
  for (size_t i = 0; i < std::size(names); ++i) *names[i] = XInternAtom(dpy, texts[i], False);
  // A tray that starts later announces itself to the root (MANAGER).
  XSelectInput(dpy, root, StructureNotifyMask);
  Bool detectable = False;
  // With detectable auto-repeat the server sends no release between the repeated presses of a held
  // key.
  XkbSetDetectableAutoRepeat(dpy, True, &detectable);
  // A smaller X screen only prints a warning; windows are still laid out at the layer's screen
  // size.
  int layerWidth = GetSystemMetrics(SM_CXSCREEN), layerHeight = GetSystemMetrics(SM_CYSCREEN);
  if (DisplayWidth(dpy, screen) < layerWidth || DisplayHeight(dpy, screen) < layerHeight)
    std::fprintf(stderr, "vek: the X screen (%dx%d) is smaller than the screen windows are laid out on (%dx%d)\n",
                 DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), layerWidth, layerHeight);
  OpenInputMethod();
  programName = ProgramName();
  // MIT-SHM only with a server on this machine, and not when switched off.
  const char* noShm = std::getenv("VEK_X11_NOSHM");
  // Local means a DISPLAY such as :99 or unix:0; a host:0 display goes over the network and gets
  // no MIT-SHM.
  bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  // Only the exact value 1 in VEK_X11_NOSHM switches shared memory off.
  useShm = local && !(noShm && std::strcmp(noShm, "1") == 0) && XShmQueryExtension(dpy);
  // The completion event's type is the extension's event base plus ShmCompletion; -1 matches no
  // event when shared memory is off.
  shmCompletion = useShm ? XShmGetEventBase(dpy) + ShmCompletion : -1;
  return true;
}

void Display::Impl::OpenInputMethod() {
  im = nullptr;
  // An empty modifier string lets Xlib take the input method from XMODIFIERS.
  XSetLocaleModifiers("");
  XIM opened = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (opened == nullptr) return;
  XIMStyles* styles = nullptr;
  bool usable = false;
  // The method is kept only if it offers PreeditNothing|StatusNothing, the one style Create asks
  // for; otherwise it is closed and windows get no input context.
  if (XGetIMValues(opened, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
    for (int i = 0; i < styles->count_styles; ++i)
      if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) usable = true;
    XFree(styles);
  }
  if (usable) im = opened;
  else XCloseIM(opened);
}

XWin* Display::Impl::Find(HWND hwnd) {
  auto it = wins.find(hwnd);
  return it == wins.end() ? nullptr : &it->second;
}

HWND Display::Impl::HwndOf(Window id) const {
  auto it = byId.find(id);
  return it == byId.end() ? 0 : it->second;
}

// Copies the window's state under the model's lock and returns false when the model no longer
// holds it; a destroyed entry is erased here, so only one Snapshot reports that destruction.
bool Display::Impl::Snapshot(HWND hwnd, WindowState* state, bool* destroyed, std::shared_ptr<Staging>* staging) {
  std::lock_guard<std::mutex> lock(p.model().mu);
  auto it = p.model().windows.find(hwnd);
  if (it == p.model().windows.end()) return false;
  *state = it->second.state;
  *destroyed = it->second.destroyed;
  if (staging) *staging = it->second.staging;
  if (*destroyed) p.model().windows.erase(it);
  return true;
}

void Display::Impl::SetTitle(XWin& w, const std::string& title) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  // Both the ICCCM name and _NET_WM_NAME carry the UTF-8 bytes; the cached title lets ApplyWindow
  // skip titles that have not changed.
  XChangeProperty(dpy, w.id, XA_WM_NAME, atoms.utf8, 8, PropModeReplace, bytes, static_cast<int>(title.size()));
  XChangeProperty(dpy, w.id, atoms.netWmName, atoms.utf8, 8, PropModeReplace, bytes, static_cast<int>(title.size()));
  w.title = title;
}

void Display::Impl::SetSizeHints(XWin& w, const WindowState& s) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  int width = s.rect.right - s.rect.left, height = s.rect.bottom - s.rect.top;
  hints->flags = USPosition | PPosition | USSize | PSize | PMinSize;
  hints->x = s.rect.left;
  hints->y = s.rect.top;
  hints->width = width;
  hints->height = height;
  // A fixed size pins min and max to the current size, so a fixed 300x200 window gets min and max
  // of 300x200; otherwise a maximum is set only when both max values are positive.
  hints->min_width = s.fixedSize ? width : s.minWidth;
  hints->min_height = s.fixedSize ? height : s.minHeight;
  if (s.fixedSize || (s.maxWidth > 0 && s.maxHeight > 0)) {
    hints->flags |= PMaxSize;
    hints->max_width = s.fixedSize ? width : s.maxWidth;
    hints->max_height = s.fixedSize ? height : s.maxHeight;
  }
  XSetWMNormalHints(dpy, w.id, hints);
  XFree(hints);
}

void Display::Impl::SetOwner(XWin& w, const WindowState& s) {
  // The owner's X id comes from Ui_DisplayWindow; an owner not yet shown gives 0, which removes
  // the hint, and the property is written only on a change.
  Window owner = s.owner ? static_cast<Window>(Ui_DisplayWindow(s.owner)) : 0;
  if (owner != w.transientFor) {
    if (owner) XSetTransientForHint(dpy, w.id, owner);
    else XDeleteProperty(dpy, w.id, XA_WM_TRANSIENT_FOR);
    w.transientFor = owner;
  }
  if (s.modal != w.modal) {
    w.modal = s.modal;
    // Modality lives in _NET_WM_STATE, which is rewritten with the window's current hidden flag so
    // that flag is kept.
    WriteNetWmState(w, w.netHidden);
  }
}

void Display::Impl::Create(HWND hwnd, const WindowState& s) {
  XWin& w = wins[hwnd];
  w.hwnd = hwnd;
  w.rect = s.rect;
  // Sizes are held to at least 1 because X rejects zero-sized windows; ApplyWindow's resize does
  // the same.
  int width = std::max<int>(1, s.rect.right - s.rect.left), height = std::max<int>(1, s.rect.bottom - s.rect.top);
  XSetWindowAttributes a{};
  a.background_pixel = WhitePixel(dpy, screen);
  a.border_pixel = 0;
  a.colormap = colormap;
  a.event_mask = kEventMask;
  // Menu-like windows bypass the window manager and show exactly where they are placed; north-west
  // bit gravity keeps the old contents at the top left on a resize.
  a.override_redirect = s.menuLike ? True : False;
  a.bit_gravity = NorthWestGravity;
  w.id = XCreateWindow(dpy, root, s.rect.left, s.rect.top, static_cast<unsigned>(width),
                       static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                       CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect | CWBitGravity, &a);
  byId[w.id] = hwnd;
  // One GC, made from the first window, serves every later window of the same depth and screen.
  if (gc == nullptr) gc = XCreateGC(dpy, w.id, 0, nullptr);
  XClassHint cls{const_cast<char*>(programName.c_str()), const_cast<char*>("vek")};
  XSetClassHint(dpy, w.id, &cls);
  XSetWMProtocols(dpy, w.id, &atoms.deleteWindow, 1);
  // The layer draws frame, caption and menu bar itself: a window manager
  // is asked for no decorations (Motif hints: flags 2, decorations 0).
  long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(dpy, w.id, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  SetTitle(w, s.titleUtf8);
  SetSizeHints(w, s);
  SetOwner(w, s);
  if (im != nullptr) {
    w.ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.id, XNFocusWindow,
                     w.id, nullptr);
    if (w.ic != nullptr) {
      long filter = 0;
      XGetICValues(w.ic, XNFilterEvents, &filter, nullptr);
      // The input method's filter events are added to the window's mask so that it receives what
      // it needs to compose.
      XSelectInput(dpy, w.id, kEventMask | filter);
    }
  }
  ShowCursor(w.id);
  // Publishing the X id lets SetOwner of windows owned by this one find it.
  Ui_SetDisplayWindow(hwnd, static_cast<uint32_t>(w.id));
}

void Display::Impl::Forget(HWND hwnd, bool destroyWindow) {
  XWin* w = Find(hwnd);
  if (w == nullptr) return;
  // Any drag, pointer grab or capture tied to the window is dropped before the window goes, and
  // the grab is released on the server.
  if (drag.hwnd == hwnd) drag = Drag{};
  if (grabbedFor == hwnd) {
    XUngrabPointer(dpy, CurrentTime);
    grabbedFor = 0;
  }
  if (captureTop == hwnd) captureTop = 0;
  // With destroyWindow false the X window is left as it is and only local state goes; byId is
  // erased before wins because w points into wins.
  if (w->ic) XDestroyIC(w->ic);
  DropImage(*w);
  if (destroyWindow) XDestroyWindow(dpy, w->id);
  byId.erase(w->id);
  wins.erase(hwnd);
}

void Display::Impl::ApplyWindow(HWND hwnd) {
  WindowState s;
  bool destroyed = false;
  bool known = Snapshot(hwnd, &s, &destroyed, nullptr);
  XWin* w = Find(hwnd);
  // An unknown or destroyed window loses its X window and all of its local state.
  if (!known || destroyed) {
    Forget(hwnd, true);
    return;
  }
  if (!s.visible) {
    // A hidden window is withdrawn but keeps its X window for when it shows again.
    if (w != nullptr && w->mapped) Withdraw(*w);
    return;
  }
  bool created = false;
  if (w == nullptr) {
    Create(hwnd, s);
    w = Find(hwnd);
    created = true;
  }
  if (!created) {
    if (s.titleUtf8 != w->title) SetTitle(*w, s.titleUtf8);
    SetOwner(*w, s);
  }
  w->parked = s.parked;
  // A minimised window without a window manager keeps its desktop slot.
  bool onDesktop = s.minimized && (w->onDesktop || !WmRunning());
  // A minimised desktop icon stays where it is; otherwise the X window moves only when the
  // rectangle changed, and the size hints are rewritten only when its size did.
  if (!onDesktop && std::memcmp(&s.rect, &w->rect, sizeof(RECT)) != 0) {
    bool sized = (s.rect.right - s.rect.left) != (w->rect.right - w->rect.left) ||
                 (s.rect.bottom - s.rect.top) != (w->rect.bottom - w->rect.top);
    w->rect = s.rect;
    XMoveResizeWindow(dpy, w->id, s.rect.left, s.rect.top, static_cast<unsigned>(std::max<int>(1, s.rect.right - s.rect.left)),
                      static_cast<unsigned>(std::max<int>(1, s.rect.bottom - s.rect.top)));
    if (sized) SetSizeHints(*w, s);
  }
  if (created) {
    // The first picture goes whole, from the staging image, once mapped
    // (Expose brings it back when a window manager maps an iconic window).
    std::shared_ptr<Staging> staging = StagingOf(hwnd);
    // Marking all damage makes the first put send the whole picture.
    if (staging) {
      std::lock_guard<std::mutex> lock(staging->mu);
      staging->damage.AddAll();
    }
  }
  if (s.minimized) {
    ShowMinimized(*w);
    if (created) PutWindow(hwnd);
    return;
  }
  // Only a window not yet shown normally is shown and logged, so repeated applies do not remap a
  // window that is already shown.
  if (!w->mapped || w->iconic || w->wmIconic) {
    ShowNormal(*w);
    if (created) PutWindow(hwnd);
    LogWindow(hwnd, static_cast<uint32_t>(w->id), &s.titleUtf8);
  }
}

void Display::Impl::Carry(const Request& r) {
  XWin* w = r.hwnd ? Find(r.hwnd) : nullptr;
  switch (r.kind) {
    case Request::Bell:
      XBell(dpy, 0);
      break;
    case Request::Foreground:
      if (w != nullptr) Activate(*w);
      break;
    case Request::Flash:
      if (w != nullptr) {
        // _NET_WM_STATE change asked of the window manager (1 add, 0 remove).
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w->id;
        ev.xclient.message_type = atoms.netWmState;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = r.value ? 1 : 0;
        ev.xclient.data.l[1] = static_cast<long>(atoms.netDemandsAttention);
        // Sent to the root with the redirect and notify masks, as client messages meant for the
        // window manager are.
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
      }
      break;
    case Request::MoveSize:
      // A desktop icon stays in its slot.
      if (w == nullptr || w->onDesktop) break;
      // Without a window manager that supports _NET_WM_MOVERESIZE, the layer runs the move or size
      // itself.
      if (WmSupports(atoms.netWmMoveResize)) AskWmMoveSize(*w, r.value);
      else StartDrag(*w, r.value);
      break;
    case Request::Capture:
      SetCapture(r.hwnd);
      break;
    case Request::Tray:
      SyncTray();
      break;
    case Request::Cursor:
      for (auto& [h, shown] : wins) ShowCursor(shown.id);
      break;
  }
}

}  // namespace x11
