// Inside the presenter thread's X side (x11_display.cpp, x11_events.cpp).
// Xlib's headers come last: their macros (None, Bool, Status...) must not
// meet the layer's headers.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/user/x11/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace x11 {

struct XWin {
  HWND hwnd = 0;
  Window id = 0;
  RECT rect{};  // where the X window was put (root coordinates)
  bool mapped = false;   // mapped by us (a window manager may keep it iconic)
  bool viewable = false;
  bool iconic = false;   // minimised as the layer last said
  // Iconic as the window manager last said (or as we last asked it), and
  // whether _NET_WM_STATE_HIDDEN was in _NET_WM_STATE when last read.
  bool wmIconic = false;
  bool netHidden = false;
  // The first request of our latest map or iconify: a state the window
  // manager reported before the server saw it is older than what we asked.
  unsigned long askedSerial = 0;
  // Minimised without a window manager: shown as its caption in a slot
  // along the bottom of the screen (rect), where the operator restores it;
  // parked is where the layer keeps it meanwhile (the pointer is passed on
  // as if over that).
  bool onDesktop = false;
  RECT parked{};
  bool focusWhenMapped = false;
  bool modal = false;
  Window transientFor = 0;
  std::string title;
  // The pixels as the server takes them, kept whole for Expose: in a
  // shared segment with MIT-SHM, else in our memory.
  std::vector<uint8_t> front;
  uint8_t* frontData = nullptr;
  int frontWidth = 0, frontHeight = 0;
  size_t stride = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  // A shared put not yet completed: the segment is not written meanwhile,
  // and damage arriving is put after the completion.
  bool putPending = false;
  bool putAgain = false;
  // The staging image the shared segment is lent to (x11_staging.h).
  std::shared_ptr<Staging> lentTo;
  XIC ic = nullptr;
};

// A move or resize following the pointer (no window manager).
struct Drag {
  bool active = false;
  HWND hwnd = 0;
  int hit = 0;
  POINT anchor{};
  RECT start{};
  int minWidth = 1, minHeight = 1, maxWidth = 0, maxHeight = 0;
};

// A tray entry docked as an XEmbed icon window.
struct TrayWin {
  HWND hwnd = 0;
  UINT entry = 0;
  Window xid = 0;
  int width = 0, height = 0;
  UiPixelImage image;
  std::string tip;
  Window dockedIn = 0;  // the tray it was offered to
  Time lastLeftPress = 0;
};

struct Display::Impl {
  explicit Impl(Presenter& presenter);
  ~Impl();

  bool Open(bool quiet);
  void OpenInputMethod();
  XWin* Find(HWND hwnd);
  HWND HwndOf(Window id) const;
  bool Snapshot(HWND hwnd, WindowState* state, bool* destroyed, std::shared_ptr<Staging>* staging);
  void Create(HWND hwnd, const WindowState& s);
  void Forget(HWND hwnd, bool destroyWindow);
  void SetTitle(XWin& w, const std::string& title);
  void SetSizeHints(XWin& w, const WindowState& s);
  void SetOwner(XWin& w, const WindowState& s);
  void ApplyWindow(HWND hwnd);
  void EnsureImage(XWin& w, int width, int height);
  void DropImage(XWin& w);
  void GiveBack(XWin& w);
  std::shared_ptr<Staging> StagingOf(HWND hwnd);
  void PutBox(XWin& w, const RECT& box, bool notify);
  bool AnyPutAgain() const;
  void PutWindow(HWND hwnd);
  void Repaint(HWND hwnd, const XExposeEvent& e);
  // A shared put of the window completed (its segment's id).
  void PutDone(XWin& w, unsigned long segment);
  void Carry(const Request& r);
  // x11_cursor.cpp
  Cursor CursorFor(HCURSOR cursor);
  void ShowCursor(Window w);
  // x11_events.cpp
  void HandleEvents();
  void Handle(XEvent& ev);
  void Key(XWin& w, XKeyEvent& e, bool press);
  void Focus(XWin& w, bool in, int detail);
  void Configured(XWin& w, const XConfigureEvent& e);
  void StartDrag(XWin& w, int hit);
  void DragTo(POINT pt);
  // x11_wm.cpp: what a window manager offers, and the requests it carries.
  bool WmRunning();
  bool WmSupports(Atom what);
  void AskWmMoveSize(XWin& w, int hit);
  void AskWmActivate(XWin& w);
  void Activate(XWin& w);
  // Raises the shown windows that owner owns, directly or through their
  // owners, above it (no window manager).
  void RaiseOwned(HWND owner);
  void SetCapture(HWND top);
  void GrabForCapture();
  void ButtonsChanged(unsigned button, bool press);
  // x11_iconic.cpp: mapped, minimised and withdrawn as the layer says, and
  // a window manager's iconify or restore passed back to the layer.
  void ShowNormal(XWin& w);
  void ShowMinimized(XWin& w);
  RECT DesktopSlot(const XWin& w);
  // A point on the display as the layer sees it (a desktop icon's pointer
  // goes to where the layer parks the window).
  POINT LayerPoint(const XWin& w, POINT root) const;
  void Withdraw(XWin& w);
  // A window manager announced itself (MANAGER for WM_S<screen>).
  void ManagerArrived();
  void WriteNetWmState(XWin& w, bool hidden);
  void StateReported(XWin& w, const XPropertyEvent& e);
  // x11_tray.cpp
  void SyncTray();
  bool TrayEvent(XEvent& ev);
  void DrawTrayIcon(TrayWin& t);

  Presenter& p;
  ::Display* dpy = nullptr;
  bool lost = false;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  Colormap colormap = 0;
  PixelFormat format;
  GC gc = nullptr;
  XIM im = nullptr;
  bool useShm = false;
  int shmCompletion = -1;
  std::string programName;
  struct {
    Atom protocols, deleteWindow, netWmName, utf8, motifHints, netWmState, netWmStateModal, netDemandsAttention;
    Atom netSupported, netSupportingWmCheck, netWmMoveResize, netActiveWindow;
    Atom traySelection, trayOpcode, xembed, xembedInfo, manager;
    Atom wmState, netWmStateHidden, wmSelection;
  } atoms{};
  std::map<HWND, XWin> wins;
  std::map<Window, HWND> byId;
  // The pointer as the events left it.
  POINT pointer{};
  bool leftDown = false;
  POINT pressPoint{};
  Drag drag;
  std::map<HCURSOR, Cursor> xcursors;
  // Keys down by keycode, with the virtual key their press was posted as.
  std::map<unsigned, int> keysDown;
  // Pointer buttons down (bit per X button), the time of the last input.
  unsigned buttonsDown = 0;
  Time lastTime = CurrentTime;
  // The top-level window holding the layer's capture, and the one the
  // pointer is grabbed for (a capture held without a pressed button).
  HWND captureTop = 0;
  HWND grabbedFor = 0;
  // Docked tray entries by their icon window.
  std::map<Window, TrayWin> trayIcons;
};

}  // namespace x11
