// What the presenter asks of the desktop around it, with the test playing
// that desktop on a private Xvfb: a window manager that offers
// _NET_WM_MOVERESIZE and _NET_ACTIVE_WINDOW gets moves and activations, a
// capture held without a button grabs the pointer, and a system tray docks
// the tray entries as XEmbed icons whose clicks reach the entry's window.
#include <X11/Xatom.h>

#include "platform/user/message.h"
#include "platform/user/present.h"
#include "platform/user/resources.h"
#include "platform/user/shell.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"
#include "platform/user/x11/tests/x11_demo_fixture.h"
#include "platform/user/x11/tests/x11_inprocess_fixture.h"

namespace {

using namespace x11test;

// Waits for a client message of the given type on the test's connection.
bool NextClientMessage(Display* dpy, Atom type, XClientMessageEvent* out, int timeoutMs = 5000) {
  long long end = NowMs() + timeoutMs;
  while (NowMs() < end) {
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == ClientMessage && ev.xclient.message_type == type) {
        *out = ev.xclient;
        return true;
      }
    }
    SleepMs(20);
  }
  return false;
}

// A window manager as far as the presenter can tell: the check window and
// the list of what it supports. It hears client messages to the root
// without redirecting anything, so windows still map by themselves.
void PretendWindowManager(Display* dpy) {
  Window root = DefaultRootWindow(dpy);
  Window check = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  Atom checkAtom = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(dpy, root, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(dpy, check, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  Atom supported[2] = {XInternAtom(dpy, "_NET_WM_MOVERESIZE", False), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False)};
  XChangeProperty(dpy, root, XInternAtom(dpy, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(supported), 2);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
}

class X11WindowManagerIntegration : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    // This process reaches the demo's windows through the same run folder.
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override {
    DemoTest::TearDown();
    unsetenv("VEK_RUNDIR");
  }
};

TEST_F(X11WindowManagerIntegration, CaptionDragAndActivationGoToTheWindowManager) {
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  PretendWindowManager(x.dpy());
  StartDemo();
  LoggedWindow top = TopLevel();
  Atom moveResize = XInternAtom(x.dpy(), "_NET_WM_MOVERESIZE", False);
  Atom active = XInternAtom(x.dpy(), "_NET_ACTIVE_WINDOW", False);

  int cx = top.left + 60, cy = top.top + 10;
  x.MoveTo(cx, cy);
  x.Button(1, true);
  XClientMessageEvent move{};
  ASSERT_TRUE(NextClientMessage(x.dpy(), moveResize, &move)) << demo_.err();
  x.Button(1, false);
  EXPECT_EQ(move.window, top.xwindow);
  EXPECT_EQ(move.data.l[0], cx);
  EXPECT_EQ(move.data.l[1], cy);
  EXPECT_EQ(move.data.l[2], 8) << "a move";
  EXPECT_EQ(move.data.l[3], 1) << "with the left button";

  // The manager moves the window: the layer follows.
  XMoveWindow(x.dpy(), top.xwindow, top.left + 40, top.top + 30);
  XSync(x.dpy(), False);
  EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0);  // opens this run folder's window table
  RECT r{};
  for (long long end = NowMs() + 5000; NowMs() < end; SleepMs(50))
    if (GetWindowRect(static_cast<HWND>(top.hwnd), &r) && r.left == top.left + 40) break;
  EXPECT_EQ(r.left, top.left + 40);
  EXPECT_EQ(r.top, top.top + 30);

  // Activation is asked of the manager, which decides.
  SetForegroundWindow(static_cast<HWND>(top.hwnd));
  XClientMessageEvent activate{};
  ASSERT_TRUE(NextClientMessage(x.dpy(), active, &activate));
  EXPECT_EQ(activate.window, top.xwindow);
  EXPECT_EQ(activate.data.l[0], 1) << "from an application";
}

// Whether another client can take the pointer now (and gives it back).
bool PointerFree(Display* dpy) {
  int rc = XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0,
                        CurrentTime);
  if (rc == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
  XSync(dpy, False);
  return rc == GrabSuccess;
}

TEST_F(X11InProcessIntegration, ACaptureWithoutAButtonGrabsThePointerUntilReleased) {
  HWND top = makeTop("X11InProcess", "capture", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
  ASSERT_NE(top, 0u);
  Ui_Pump();
  Ui_PresentSync(top);
  ASSERT_TRUE(Ui_Presenting());
  ASSERT_NE(Ui_DisplayWindow(top), 0u);
  TestDisplay x(server_.display());
  ASSERT_TRUE(PointerFree(x.dpy()));

  SetCapture(top);
  Ui_PresentSync(top);
  EXPECT_FALSE(PointerFree(x.dpy())) << "the capture holds the pointer";
  ReleaseCapture();
  Ui_PresentSync(top);
  EXPECT_TRUE(PointerFree(x.dpy())) << "released with the capture";
}

TEST_F(X11InProcessIntegration, TrayEntriesDockAsXEmbedIconsAndTakeClicks) {
  TestDisplay x(server_.display());
  Display* dpy = x.dpy();
  ASSERT_NE(dpy, nullptr);
  // The test's tray: the selection owner, shown where the icon will sit.
  Window tray = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 300, 300, 48, 24, 0, 0, 0);
  XSelectInput(dpy, tray, SubstructureNotifyMask);
  XMapWindow(dpy, tray);
  XSetSelectionOwner(dpy, XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False), tray, CurrentTime);
  XSync(dpy, False);

  constexpr UINT kCallback = WM_USER + 7;
  HWND owner = makeTop("X11InProcess", "tray owner", WS_POPUP, 0, 0, 10, 10);
  ASSERT_NE(owner, 0u);
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = 3;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  data.hIcon = LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION));
  std::snprintf(data.szTip, sizeof data.szTip, "vek");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));

  XClientMessageEvent dock{};
  ASSERT_TRUE(NextClientMessage(dpy, XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False), &dock));
  EXPECT_EQ(dock.window, tray);
  EXPECT_EQ(dock.data.l[1], 0) << "SYSTEM_TRAY_REQUEST_DOCK";
  Window icon = static_cast<Window>(dock.data.l[2]);
  Atom infoAtom = XInternAtom(dpy, "_XEMBED_INFO", False), type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* info = nullptr;
  ASSERT_EQ(XGetWindowProperty(dpy, icon, infoAtom, 0, 2, False, infoAtom, &type, &format, &count, &after, &info),
            Success);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(reinterpret_cast<long*>(info)[1] & 1, 1) << "XEMBED_MAPPED: the tray maps it";
  XFree(info);

  // Embedded as a tray does it, then clicked.
  XReparentWindow(dpy, icon, tray, 12, 0);
  XMapWindow(dpy, icon);
  XSync(dpy, False);
  SleepMs(100);
  x.Click(300 + 12 + 12, 300 + 12);
  struct Seen {
    UINT callback;
    std::vector<LPARAM> mouse;
  } seen{kCallback, {}};
  auto got = [](void* ctx) {
    auto* s = static_cast<Seen*>(ctx);
    MSG msg;
    while (PeekMessageA(&msg, 0, s->callback, s->callback, PM_REMOVE)) s->mouse.push_back(msg.lParam);
    return s->mouse.size() >= 2;
  };
  Ui_PumpUntil(got, &seen, 5000);
  ASSERT_EQ(seen.mouse.size(), 2u);
  EXPECT_EQ(seen.mouse[0], static_cast<LPARAM>(WM_LBUTTONDOWN));
  EXPECT_EQ(seen.mouse[1], static_cast<LPARAM>(WM_LBUTTONUP));

  // Deleted: the icon window goes.
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
  Ui_PresentSync(owner);
  XWindowAttributes a{};
  SleepMs(100);
  XSync(dpy, False);
  EXPECT_EQ(XGetWindowAttributes(dpy, icon, &a), 0) << "the icon window is destroyed";
}

}  // namespace
