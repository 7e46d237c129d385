// The X client libraries, opened when the presenter first speaks to a display
// instead of when the program starts.
//
// Nearly every program of the suite can make a window, and most of their runs
// never show one: a job sent from a script, a converter, the plot driver under
// the spooler, any run without $DISPLAY. Linked directly, libX11 and the
// libraries it brings were mapped and relocated at each start, which cost
// many programs more than their work. The presenter calls the X functions by
// their own names; each definition below stands in for one and calls the real
// function, looked up once (platform/latelibs/late_library.h). XInitThreads,
// which Xlib wants before any other call, is held back until the library is
// opened and then made its first call.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "platform/latelibs/late_library.h"

namespace {

constexpr LateLib kX11{"libX11.so.6", "windows are not shown"};
constexpr LateLib kXext{"libXext.so.6", "windows are not shown"};
constexpr LateLib kXkbcommon{"libxkbcommon.so.0", "windows are not shown"};

std::atomic<bool> g_threads_wanted{false};
std::atomic<bool> g_x11_open{false};

// libX11, opened before either X library makes a call: Xlib's threads must
// be set up first, and the extension's calls are made on a display libX11
// opened.
void OpenXlib() {
  static std::once_flag opened;
  std::call_once(opened, [] {
    if (LateLib_Open(kX11) == nullptr) return;
    if (g_threads_wanted.load()) {
      const auto init_threads = LateLib_Real(kX11, "XInitThreads", &XInitThreads);
      if (init_threads != nullptr) init_threads();
    }
    g_x11_open.store(true);
  });
}

// The real function of one of the X libraries.
template <typename F>
F XReal(const LateLib& lib, const char* name, F stand_in) {
  OpenXlib();
  return LateLib_Real(lib, name, stand_in);
}

// Xlib's variadic calls take name and value pairs ended by a null name; every
// value the presenter passes (styles, windows, pointers) is one machine word.
static_assert(sizeof(long) == sizeof(void*));
constexpr int kXMaxPairs = 6;

// The real call with the pairs passed on. A call that cannot be made answers
// as a failed one: no input context, or (the value calls) the first name as
// the one not done.
template <typename R, typename H>
R XCallWithPairs(R (*real)(H, ...), H first, va_list ap) {
  void* v[2 * kXMaxPairs] = {};
  int pairs = 0;
  for (;;) {
    void* name = va_arg(ap, void*);
    if (name == nullptr) break;
    if (pairs == kXMaxPairs || real == nullptr) {
      if (real != nullptr) std::fprintf(stderr, "vek: an X call with more than %d values: not made\n", kXMaxPairs);
      if constexpr (std::is_same_v<R, char*>) return static_cast<char*>(pairs == 0 ? name : v[0]);
      return R();
    }
    v[2 * pairs] = name;
    v[2 * pairs + 1] = va_arg(ap, void*);
    ++pairs;
  }
  if (real == nullptr) return R();
  switch (pairs) {
    case 0: return real(first, nullptr);
    case 1: return real(first, v[0], v[1], nullptr);
    case 2: return real(first, v[0], v[1], v[2], v[3], nullptr);
    case 3: return real(first, v[0], v[1], v[2], v[3], v[4], v[5], nullptr);
    case 4: return real(first, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], nullptr);
    case 5: return real(first, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], nullptr);
    default: return real(first, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], nullptr);
  }
}

}  // namespace

// One stand-in: the real function, looked up on the first call; without its
// library the call answers a zero value (no display, no window).
#define VEK_X_CALL(lib, ret, name, params, args)               \
  ret name params {                                            \
    static const auto real = XReal(lib, #name, &name);         \
    if (real == nullptr) return decltype(real args)();         \
    return real args;                                          \
  }

Status XInitThreads() {
  g_threads_wanted.store(true);
  if (!g_x11_open.load()) return True;
  static const auto real = LateLib_Real(kX11, "XInitThreads", &XInitThreads);
  return real != nullptr ? real() : False;
}

XIC XCreateIC(XIM im, ...) {
  static const auto real = XReal(kX11, "XCreateIC", &XCreateIC);
  va_list ap;
  va_start(ap, im);
  XIC ic = XCallWithPairs(real, im, ap);
  va_end(ap);
  return ic;
}

char* XGetICValues(XIC ic, ...) {
  static const auto real = XReal(kX11, "XGetICValues", &XGetICValues);
  va_list ap;
  va_start(ap, ic);
  char* failed = XCallWithPairs(real, ic, ap);
  va_end(ap);
  return failed;
}

char* XGetIMValues(XIM im, ...) {
  static const auto real = XReal(kX11, "XGetIMValues", &XGetIMValues);
  va_list ap;
  va_start(ap, im);
  char* failed = XCallWithPairs(real, im, ap);
  va_end(ap);
  return failed;
}

VEK_X_CALL(kX11, XSizeHints*, XAllocSizeHints, (), ())
VEK_X_CALL(kX11, XWMHints*, XAllocWMHints, (), ())
VEK_X_CALL(kX11, int, XBell, (::Display* a0, int a1), (a0, a1))
VEK_X_CALL(kX11, int, XChangeProperty, (::Display* a0, ::Window a1, Atom a2, Atom a3, int a4, int a5, const unsigned char* a6, int a7), (a0, a1, a2, a3, a4, a5, a6, a7))
VEK_X_CALL(kX11, int, XCheckTypedWindowEvent, (::Display* a0, ::Window a1, int a2, XEvent* a3), (a0, a1, a2, a3))
VEK_X_CALL(kX11, int, XCloseDisplay, (::Display* a0), (a0))
VEK_X_CALL(kX11, int, XCloseIM, (XIM a0), (a0))
VEK_X_CALL(kX11, Pixmap, XCreateBitmapFromData, (::Display* a0, Drawable a1, const char* a2, unsigned int a3, unsigned int a4), (a0, a1, a2, a3, a4))
VEK_X_CALL(kX11, Colormap, XCreateColormap, (::Display* a0, ::Window a1, Visual* a2, int a3), (a0, a1, a2, a3))
VEK_X_CALL(kX11, Cursor, XCreateFontCursor, (::Display* a0, unsigned int a1), (a0, a1))
VEK_X_CALL(kX11, GC, XCreateGC, (::Display* a0, Drawable a1, unsigned long a2, XGCValues* a3), (a0, a1, a2, a3))
VEK_X_CALL(kX11, XImage*, XCreateImage, (::Display* a0, Visual* a1, unsigned int a2, int a3, int a4, char* a5, unsigned int a6, unsigned int a7, int a8, int a9), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))
VEK_X_CALL(kX11, Cursor, XCreatePixmapCursor, (::Display* a0, Pixmap a1, Pixmap a2, XColor* a3, XColor* a4, unsigned int a5, unsigned int a6), (a0, a1, a2, a3, a4, a5, a6))
VEK_X_CALL(kX11, ::Window, XCreateWindow, (::Display* a0, ::Window a1, int a2, int a3, unsigned int a4, unsigned int a5, unsigned int a6, int a7, unsigned int a8, Visual* a9, unsigned long a10, XSetWindowAttributes* a11), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11))
VEK_X_CALL(kX11, int, XDefineCursor, (::Display* a0, ::Window a1, Cursor a2), (a0, a1, a2))
VEK_X_CALL(kX11, int, XDeleteProperty, (::Display* a0, ::Window a1, Atom a2), (a0, a1, a2))
VEK_X_CALL(kX11, void, XDestroyIC, (XIC a0), (a0))
VEK_X_CALL(kX11, int, XDestroyWindow, (::Display* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, int, XFilterEvent, (XEvent* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, int, XFlush, (::Display* a0), (a0))
VEK_X_CALL(kX11, int, XFree, (void* a0), (a0))
VEK_X_CALL(kX11, int, XFreePixmap, (::Display* a0, Pixmap a1), (a0, a1))
VEK_X_CALL(kX11, int, XGetInputFocus, (::Display* a0, ::Window* a1, int* a2), (a0, a1, a2))
VEK_X_CALL(kX11, ::Window, XGetSelectionOwner, (::Display* a0, Atom a1), (a0, a1))
VEK_X_CALL(kX11, int, XGetWindowAttributes, (::Display* a0, ::Window a1, XWindowAttributes* a2), (a0, a1, a2))
VEK_X_CALL(kX11, int, XGetWindowProperty, (::Display* a0, ::Window a1, Atom a2, long a3, long a4, int a5, Atom a6, Atom* a7, int* a8, unsigned long* a9, unsigned long* a10, unsigned char** a11), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11))
VEK_X_CALL(kX11, int, XGrabPointer, (::Display* a0, ::Window a1, int a2, unsigned int a3, int a4, int a5, ::Window a6, Cursor a7, Time a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8))
VEK_X_CALL(kX11, int, XGrabServer, (::Display* a0), (a0))
VEK_X_CALL(kX11, int, XIconifyWindow, (::Display* a0, ::Window a1, int a2), (a0, a1, a2))
VEK_X_CALL(kX11, Atom, XInternAtom, (::Display* a0, const char* a1, int a2), (a0, a1, a2))
VEK_X_CALL(kX11, XPixmapFormatValues*, XListPixmapFormats, (::Display* a0, int* a1), (a0, a1))
VEK_X_CALL(kX11, KeySym, XLookupKeysym, (XKeyEvent* a0, int a1), (a0, a1))
VEK_X_CALL(kX11, int, XLookupString, (XKeyEvent* a0, char* a1, int a2, KeySym* a3, XComposeStatus* a4), (a0, a1, a2, a3, a4))
VEK_X_CALL(kX11, int, XMapRaised, (::Display* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, int, XMapWindow, (::Display* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, int, XMatchVisualInfo, (::Display* a0, int a1, int a2, int a3, XVisualInfo* a4), (a0, a1, a2, a3, a4))
VEK_X_CALL(kX11, int, XMoveResizeWindow, (::Display* a0, ::Window a1, int a2, int a3, unsigned int a4, unsigned int a5), (a0, a1, a2, a3, a4, a5))
VEK_X_CALL(kX11, int, XNextEvent, (::Display* a0, XEvent* a1), (a0, a1))
VEK_X_CALL(kX11, ::Display*, XOpenDisplay, (const char* a0), (a0))
VEK_X_CALL(kX11, XIM, XOpenIM, (::Display* a0, struct _XrmHashBucketRec* a1, char* a2, char* a3), (a0, a1, a2, a3))
VEK_X_CALL(kX11, int, XPending, (::Display* a0), (a0))
VEK_X_CALL(kX11, int, XPutImage, (::Display* a0, Drawable a1, GC a2, XImage* a3, int a4, int a5, int a6, int a7, unsigned int a8, unsigned int a9), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))
VEK_X_CALL(kX11, int, XQueryTree, (::Display* a0, ::Window a1, ::Window* a2, ::Window* a3, ::Window** a4, unsigned int* a5), (a0, a1, a2, a3, a4, a5))
VEK_X_CALL(kX11, int, XRaiseWindow, (::Display* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, int, XRefreshKeyboardMapping, (XMappingEvent* a0), (a0))
VEK_X_CALL(kX11, int, XSelectInput, (::Display* a0, ::Window a1, long a2), (a0, a1, a2))
VEK_X_CALL(kX11, int, XSendEvent, (::Display* a0, ::Window a1, int a2, long a3, XEvent* a4), (a0, a1, a2, a3, a4))
VEK_X_CALL(kX11, int, XSetClassHint, (::Display* a0, ::Window a1, XClassHint* a2), (a0, a1, a2))
VEK_X_CALL(kX11, XErrorHandler, XSetErrorHandler, (XErrorHandler a0), (a0))
VEK_X_CALL(kX11, void, XSetICFocus, (XIC a0), (a0))
VEK_X_CALL(kX11, void, XSetIOErrorExitHandler, (::Display* a0, XIOErrorExitHandler a1, void* a2), (a0, a1, a2))
VEK_X_CALL(kX11, XIOErrorHandler, XSetIOErrorHandler, (XIOErrorHandler a0), (a0))
VEK_X_CALL(kX11, int, XSetInputFocus, (::Display* a0, ::Window a1, int a2, Time a3), (a0, a1, a2, a3))
VEK_X_CALL(kX11, char*, XSetLocaleModifiers, (const char* a0), (a0))
VEK_X_CALL(kX11, int, XSetTransientForHint, (::Display* a0, ::Window a1, ::Window a2), (a0, a1, a2))
VEK_X_CALL(kX11, int, XSetWMHints, (::Display* a0, ::Window a1, XWMHints* a2), (a0, a1, a2))
VEK_X_CALL(kX11, void, XSetWMNormalHints, (::Display* a0, ::Window a1, XSizeHints* a2), (a0, a1, a2))
VEK_X_CALL(kX11, int, XSetWMProtocols, (::Display* a0, ::Window a1, Atom* a2, int a3), (a0, a1, a2, a3))
VEK_X_CALL(kXext, int, XShmAttach, (::Display* a0, XShmSegmentInfo* a1), (a0, a1))
VEK_X_CALL(kXext, XImage*, XShmCreateImage, (::Display* a0, Visual* a1, unsigned int a2, int a3, char* a4, XShmSegmentInfo* a5, unsigned int a6, unsigned int a7), (a0, a1, a2, a3, a4, a5, a6, a7))
VEK_X_CALL(kXext, int, XShmDetach, (::Display* a0, XShmSegmentInfo* a1), (a0, a1))
VEK_X_CALL(kXext, int, XShmGetEventBase, (::Display* a0), (a0))
VEK_X_CALL(kXext, int, XShmPutImage, (::Display* a0, Drawable a1, GC a2, XImage* a3, int a4, int a5, int a6, int a7, unsigned int a8, unsigned int a9, int a10), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
VEK_X_CALL(kXext, int, XShmQueryExtension, (::Display* a0), (a0))
VEK_X_CALL(kX11, int, XSync, (::Display* a0, int a1), (a0, a1))
VEK_X_CALL(kX11, int, XTranslateCoordinates, (::Display* a0, ::Window a1, ::Window a2, int a3, int a4, int* a5, int* a6, ::Window* a7), (a0, a1, a2, a3, a4, a5, a6, a7))
VEK_X_CALL(kX11, int, XUndefineCursor, (::Display* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, int, XUngrabPointer, (::Display* a0, Time a1), (a0, a1))
VEK_X_CALL(kX11, int, XUngrabServer, (::Display* a0), (a0))
VEK_X_CALL(kX11, int, XUnmapWindow, (::Display* a0, ::Window a1), (a0, a1))
VEK_X_CALL(kX11, void, XUnsetICFocus, (XIC a0), (a0))
VEK_X_CALL(kX11, int, XkbSetDetectableAutoRepeat, (::Display* a0, int a1, int* a2), (a0, a1, a2))
VEK_X_CALL(kX11, int, Xutf8LookupString, (XIC a0, XKeyPressedEvent* a1, char* a2, int a3, KeySym* a4, int* a5), (a0, a1, a2, a3, a4, a5))
VEK_X_CALL(kXkbcommon, uint32_t, xkb_keysym_to_utf32, (xkb_keysym_t a0), (a0))
