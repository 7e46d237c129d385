// Minimised windows on the display, with the test playing the window
// manager on its private Xvfb (it redirects the root's maps, so nothing is
// mapped unless it maps it): a window shown minimised is mapped iconic, so
// a manager lists it; the manager's iconify and restore reach the program
// as its minimise and restore; without a manager a minimised window shows
// at the bottom left of the screen until the operator restores it, and is
// handed to a manager that starts later.
#include <X11/Xatom.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/x11/tests/x11_inprocess_fixture.h"

namespace {

using namespace x11test;

// What the test window's procedure saw of minimise and restore.
struct Seen {
  UINT msg;
  WPARAM wp;
};
std::vector<Seen> g_seen;
bool g_refuseMinimize = false;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSCOMMAND || msg == WM_SIZE || msg == WM_SHOWWINDOW) g_seen.push_back({msg, wp});
  if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MINIMIZE && g_refuseMinimize) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool SawMessage(UINT msg, WPARAM wp) {
  return std::any_of(g_seen.begin(), g_seen.end(), [&](const Seen& s) {
    return s.msg == msg && (msg == WM_SYSCOMMAND ? (s.wp & 0xFFF0) : s.wp) == wp;
  });
}

bool SawAny(UINT msg) {
  return std::any_of(g_seen.begin(), g_seen.end(), [&](const Seen& s) { return s.msg == msg; });
}

// Pumps this thread's messages until the window is (or is not) minimised.
bool PumpUntilIconic(HWND hwnd, bool iconic) {
  struct Want {
    HWND hwnd;
    bool iconic;
  } want{hwnd, iconic};
  return Ui_PumpUntil([](void* c) {
    auto* w = static_cast<Want*>(c);
    return (IsIconic(w->hwnd) != FALSE) == w->iconic;
  }, &want, 5000);
}

// How a manager tells an iconify or a restore: ICCCM's WM_STATE, EWMH's
// _NET_WM_STATE_HIDDEN, or both as most managers do.
enum class Tells { WmState, NetWmState, Both };

// A window manager as far as the presenter can see: it holds WM_S0, names
// a check window, redirects the root's maps and keeps WM_STATE itself.
class TestWindowManager {
 public:
  explicit TestWindowManager(Display* dpy) : dpy_(dpy), root_(DefaultRootWindow(dpy)) {
    wmState_ = XInternAtom(dpy, "WM_STATE", False);
    netWmState_ = XInternAtom(dpy, "_NET_WM_STATE", False);
    hidden_ = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    changeState_ = XInternAtom(dpy, "WM_CHANGE_STATE", False);
    Window check = XCreateSimpleWindow(dpy, root_, 0, 0, 1, 1, 0, 0, 0);
    Atom checkAtom = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(dpy, root_, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
    XChangeProperty(dpy, check, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
    XSelectInput(dpy, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    // Holds WM_S0 and says so to the root's listeners (ICCCM's MANAGER).
    Atom selection = XInternAtom(dpy, "WM_S0", False);
    XSetSelectionOwner(dpy, selection, check, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = root_;
    ev.xclient.message_type = XInternAtom(dpy, "MANAGER", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = static_cast<long>(selection);
    ev.xclient.data.l[2] = static_cast<long>(check);
    XSendEvent(dpy, root_, False, StructureNotifyMask, &ev);
    XSync(dpy, False);
  }

  Atom changeState() const { return changeState_; }

  // Waits for an event the manager hears, pumping this thread's messages
  // meanwhile (the presenter's work for the test's windows lands here).
  bool Wait(const std::function<bool(const XEvent&)>& wanted, XEvent* out = nullptr, int timeoutMs = 5000) {
    for (long long end = NowMs() + timeoutMs; NowMs() < end;) {
      Ui_Pump();
      while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (wanted(ev)) {
          if (out) *out = ev;
          return true;
        }
      }
      SleepMs(10);
    }
    return false;
  }
  bool WaitMapRequest(Window w) {
    return Wait([w](const XEvent& ev) { return ev.type == MapRequest && ev.xmaprequest.window == w; });
  }

  // Takes the window in as asked: mapped, or kept as an icon.
  void Manage(Window w, bool iconic) {
    if (!iconic) XMapWindow(dpy_, w);
    SetWmState(w, iconic ? IconicState : NormalState);
    XSync(dpy_, False);
  }
  void Iconify(Window w, Tells how) { Change(w, true, how); }
  void Restore(Window w, Tells how) { Change(w, false, how); }

  long InitialState(Window w) {
    XWMHints* hints = XGetWMHints(dpy_, w);
    long state = hints && (hints->flags & StateHint) ? hints->initial_state : -1;
    if (hints) XFree(hints);
    return state;
  }
  bool Hidden(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy_, w, netWmState_, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data)
      for (unsigned long i = 0; i < count; ++i) found |= reinterpret_cast<unsigned long*>(data)[i] == hidden_;
    if (data) XFree(data);
    return found;
  }

 private:
  void Change(Window w, bool iconic, Tells how) {
    if (iconic) XUnmapWindow(dpy_, w);
    else XMapWindow(dpy_, w);
    if (how != Tells::NetWmState) SetWmState(w, iconic ? IconicState : NormalState);
    if (how != Tells::WmState) {
      if (iconic)
        XChangeProperty(dpy_, w, netWmState_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hidden_), 1);
      else
        XDeleteProperty(dpy_, w, netWmState_);
    }
    XSync(dpy_, False);
  }
  void SetWmState(Window w, long state) {
    long data[2] = {state, 0};
    XChangeProperty(dpy_, w, wmState_, wmState_, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data), 2);
  }

  Display* dpy_;
  Window root_;
  Atom wmState_, netWmState_, hidden_, changeState_;
};

class X11IconicIntegration : public X11InProcessIntegration {
 protected:
  void SetUp() override {
    X11InProcessIntegration::SetUp();
    usertest::RegisterTestClass("X11Iconic", RecordingProc);
    g_seen.clear();
    g_refuseMinimize = false;
  }
  void TearDown() override {
    g_refuseMinimize = false;
    X11InProcessIntegration::TearDown();
  }

  HWND MakeWindow() { return makeTop("X11Iconic", "iconic", WS_OVERLAPPEDWINDOW, 100, 120, 300, 200); }
  Window Shown(HWND top) {
    Ui_Pump();
    Ui_PresentSync(top);
    return static_cast<Window>(Ui_DisplayWindow(top));
  }
};

TEST_F(X11IconicIntegration, AWindowShownMinimisedIsMappedIconicAndFollowsTheManager) {
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  TestWindowManager wm(x.dpy());
  HWND top = MakeWindow();
  ASSERT_NE(top, 0u);
  ShowWindow(top, SW_SHOWMINIMIZED);
  Window xw = Shown(top);
  ASSERT_NE(xw, 0u);
  ASSERT_TRUE(wm.WaitMapRequest(xw)) << "a minimised window is offered to the manager";
  EXPECT_EQ(wm.InitialState(xw), IconicState);
  EXPECT_TRUE(wm.Hidden(xw));
  int wx = 0, wy = 0, ww = 0, wh = 0;
  bool mapped = true;
  ASSERT_TRUE(x.Geometry(xw, &wx, &wy, &ww, &wh, &mapped));
  EXPECT_EQ((std::vector<int>{wx, wy, ww, wh}), (std::vector<int>{100, 120, 300, 200}))
      << "at the place it is restored to";
  wm.Manage(xw, true);
  SleepMs(100);
  Ui_Pump();
  EXPECT_TRUE(IsIconic(top)) << "the manager's Iconic is what the program asked";

  for (Tells how : {Tells::Both, Tells::WmState, Tells::NetWmState}) {
    SCOPED_TRACE(static_cast<int>(how));
    g_seen.clear();
    wm.Restore(xw, how);
    ASSERT_TRUE(PumpUntilIconic(top, false));
    Ui_PresentSync(top);
    EXPECT_TRUE(SawMessage(WM_SYSCOMMAND, SC_RESTORE));
    EXPECT_TRUE(SawMessage(WM_SIZE, SIZE_RESTORED));
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{100, 120, 400, 320}));

    g_seen.clear();
    wm.Iconify(xw, how);
    ASSERT_TRUE(PumpUntilIconic(top, true));
    Ui_PresentSync(top);
    EXPECT_TRUE(SawMessage(WM_SYSCOMMAND, SC_MINIMIZE));
    EXPECT_TRUE(SawMessage(WM_SIZE, SIZE_MINIMIZED));
    EXPECT_FALSE(SawAny(WM_SHOWWINDOW)) << "the window stays visible, minimised";
    // What the manager did is not asked of it again.
    XEvent ev;
    EXPECT_FALSE(wm.Wait([&](const XEvent& e) { return e.type == ClientMessage; }, &ev, 200));
  }

  // The program restores it: mapping asks the manager (ICCCM).
  ShowWindow(top, SW_RESTORE);
  ASSERT_TRUE(wm.WaitMapRequest(xw));
  wm.Manage(xw, false);
  // The program minimises it: the manager is asked to iconify.
  g_seen.clear();
  ShowWindow(top, SW_MINIMIZE);
  XEvent change;
  ASSERT_TRUE(wm.Wait([&](const XEvent& e) {
    return e.type == ClientMessage && e.xclient.message_type == wm.changeState() && e.xclient.window == xw;
  }, &change));
  EXPECT_EQ(change.xclient.data.l[0], IconicState);
  wm.Iconify(xw, Tells::Both);
  SleepMs(100);
  Ui_Pump();
  EXPECT_TRUE(IsIconic(top));
  EXPECT_FALSE(SawAny(WM_SYSCOMMAND)) << "the manager's answer is not a second minimise";

  // Hidden while an icon: withdrawn, with the synthetic unmap ICCCM asks for.
  ShowWindow(top, SW_HIDE);
  XEvent unmap;
  EXPECT_TRUE(wm.Wait([&](const XEvent& e) {
    return e.type == UnmapNotify && e.xunmap.send_event && e.xunmap.window == xw;
  }, &unmap));
}

TEST_F(X11IconicIntegration, AProgramRefusingTheManagersMinimiseIsShownAgain) {
  TestDisplay x(server_.display());
  TestWindowManager wm(x.dpy());
  g_refuseMinimize = true;
  HWND top = MakeWindow();
  ShowWindow(top, SW_SHOW);
  Window xw = Shown(top);
  ASSERT_TRUE(wm.WaitMapRequest(xw));
  wm.Manage(xw, false);
  wm.Iconify(xw, Tells::Both);
  ASSERT_TRUE(wm.WaitMapRequest(xw)) << "the window asks to be restored";
  EXPECT_TRUE(SawMessage(WM_SYSCOMMAND, SC_MINIMIZE));
  EXPECT_FALSE(IsIconic(top));
}

// Without a manager nothing would list a minimised window: it shows as its
// caption at the bottom left of the screen, as on a desktop without a task
// bar, and the operator restores it with a double click there.
TEST_F(X11IconicIntegration, WithoutAManagerAMinimisedWindowShowsAtTheBottomLeftAndRestoresOnADoubleClick) {
  TestDisplay x(server_.display());
  HWND top = MakeWindow();
  HWND second = MakeWindow();
  auto geometry = [&](Window w) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    bool mapped = false;
    if (!x.Geometry(w, &wx, &wy, &ww, &wh, &mapped) || !mapped) return std::vector<int>{};
    return std::vector<int>{wx, wy, ww, wh};
  };
  ShowWindow(top, SW_SHOWMINIMIZED);
  Window xw = Shown(top);
  ASSERT_NE(xw, 0u);
  RECT parked{};
  GetWindowRect(top, &parked);
  const int iw = parked.right - parked.left, ih = parked.bottom - parked.top;
  const int screenH = DisplayHeight(x.dpy(), DefaultScreen(x.dpy()));
  EXPECT_EQ(geometry(xw), (std::vector<int>{0, screenH - ih, iw, ih}));
  // A second one takes the next slot.
  ShowWindow(second, SW_SHOWMINIMIZED);
  Window xw2 = Shown(second);
  EXPECT_EQ(geometry(xw2), (std::vector<int>{iw, screenH - ih, iw, ih}));

  // The operator double-clicks the first one's caption.
  g_seen.clear();
  const int cx = iw / 2, cy = screenH - ih + 10;
  x.Click(cx, cy);
  x.Click(cx, cy);
  ASSERT_TRUE(PumpUntilIconic(top, false)) << "restored by the double click";
  Ui_PresentSync(top);
  EXPECT_TRUE(SawMessage(WM_SYSCOMMAND, SC_RESTORE));
  EXPECT_EQ(geometry(xw), (std::vector<int>{100, 120, 300, 200}));
  EXPECT_TRUE(IsIconic(second));

  // Minimised again, then a manager starts: it is handed the window to list.
  ShowWindow(top, SW_MINIMIZE);
  Shown(top);
  EXPECT_FALSE(geometry(xw).empty());
  TestWindowManager wm(x.dpy());
  ASSERT_TRUE(wm.WaitMapRequest(xw));
  EXPECT_EQ(wm.InitialState(xw), IconicState);
}

}  // namespace
