// A tool's function dialog on a private Xvfb without a window manager: the
// dialog is owned by the tool's full-screen window, and a click on the
// tool's monitor (which activates the tool) leaves it above the tool and
// answering, as a window's owned windows stay above it on Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

constexpr int kCutButton = 16603;  // "カット描画" on the special printing tool's panel
constexpr int kDialogCloseId = 2;    // the dialog's "閉じる" (IDCANCEL)

// The last window line of the UI log whose text holds `part`.
bool LastLine(const std::string& log, const std::string& part, LoggedWindow* out) {
  std::istringstream in(log);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.find(part) == std::string::npos) continue;
    std::vector<LoggedWindow> one = LoggedWindows(line);
    if (one.empty()) continue;
    *out = one[0];
    found = true;
  }
  return found;
}

// The root's children bottom to top: where a window stands in the stack,
// -1 when it is not among them.
int StackIndex(Display* dpy, Window w) {
  Window rootOut = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned count = 0;
  int index = -1;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &rootOut, &parentOut, &children, &count)) {
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == w) index = static_cast<int>(i);
    if (children) XFree(children);
  }
  return index;
}

unsigned long ScreenPixel(Display* dpy, int x, int y) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// A window the program destroyed meanwhile reads as not viewable: its
// error must not end the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool Viewable(Display* dpy, Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

class X11OwnedIntegration : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    const std::string folder = root_ + "/w";
    std::filesystem::create_directories(folder);
    for (std::vector<std::string> argv : {std::vector<std::string>{"drawing", folder, "SHEET", "420", "297"},
                                          std::vector<std::string>{"new", folder + "/F102.WF", "102", "C:\\w\\SHEET.DRW"}}) {
      argv.insert(argv.begin(), ProgramFolder() + "/vekframe");
      Child c;
      ASSERT_TRUE(c.Start(argv, Env()));
      ASSERT_EQ(c.Wait(30000), 0) << c.err();
    }
    ASSERT_TRUE(manager_.Start({ProgramFolder() + "/dbserve"}, Env()));
  }
  void TearDown() override {
    demo_.Kill();
    manager_.Signal(SIGTERM);
    manager_.Wait(5000);
    RootTest::TearDown();
  }
  std::vector<std::string> Env() const {
    std::vector<std::string> env = DemoTest::Env();
    env.push_back("VEK_ROOT=" + root_);
    env.push_back("VEK_MSGBOX=ok");
    return env;
  }
  bool WaitLine(const std::string& part, LoggedWindow* out, int timeoutMs = 20000) {
    for (long long end = NowMs() + timeoutMs; NowMs() < end; SleepMs(50))
      if (LastLine(ReadFile(log_), part, out)) return true;
    return false;
  }
  Child manager_;
};

TEST_F(X11OwnedIntegration, AClickOnTheToolsMonitorLeavesItsFunctionDialogAboveAndAnswering) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekexprn", root_ + "/w/F102.WF"}, Env()));
  LoggedWindow tool, cut, monitor;
  ASSERT_TRUE(WaitLine(" class=VekBaseWindow ", &tool)) << ReadFile(log_) << demo_.err();
  ASSERT_TRUE(WaitLine(" id=" + std::to_string(kCutButton) + " ", &cut)) << ReadFile(log_);
  ASSERT_TRUE(WaitLine(" class=__ViewWindow ", &monitor)) << ReadFile(log_);
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  XSetErrorHandler(IgnoreXError);
  // The tool's caption shows active while the tool has the operator.
  const int captionX = (tool.left + tool.right) / 2, captionY = tool.top + 8;
  unsigned long active = 0;
  for (long long end = NowMs() + 5000; NowMs() < end && active == 0; SleepMs(50))
    if (Viewable(x.dpy(), tool.xwindow)) active = ScreenPixel(x.dpy(), captionX, captionY);
  ASSERT_NE(active, 0u);

  x.Click(cut.centreX(), cut.centreY());
  LoggedWindow dialog;
  ASSERT_TRUE(WaitLine(Utf8(u8"class=#32770 id=0 text=\"カット描画\""), &dialog)) << ReadFile(log_);
  ASSERT_NE(dialog.xwindow, 0u) << "the dialog is a window of its own, owned by the tool";
  // The dialog took the activation: the tool's caption goes inactive.
  bool inactive = false;
  for (long long end = NowMs() + 5000; NowMs() < end && !inactive; SleepMs(50))
    inactive = Viewable(x.dpy(), dialog.xwindow) && ScreenPixel(x.dpy(), captionX, captionY) != active;
  ASSERT_TRUE(inactive) << "the dialog did not take the activation";

  // A click on the monitor, away from the dialog, activates the tool.
  x.Click((monitor.left + monitor.right) / 3, (monitor.top + monitor.bottom) / 2);
  bool toolActive = false;
  for (long long end = NowMs() + 5000; NowMs() < end && !toolActive; SleepMs(50))
    toolActive = ScreenPixel(x.dpy(), captionX, captionY) == active;
  ASSERT_TRUE(toolActive) << "the click did not reach the tool";
  const int toolAt = StackIndex(x.dpy(), tool.xwindow), dialogAt = StackIndex(x.dpy(), dialog.xwindow);
  ASSERT_GE(toolAt, 0);
  EXPECT_GT(dialogAt, toolAt) << "the tool's window was raised over the dialog it owns";

  // The dialog still answers: its 閉じる closes it.
  LoggedWindow close;
  ASSERT_TRUE(WaitLine(" id=" + std::to_string(kDialogCloseId) + Utf8(u8" text=\"閉じる\""), &close)) << ReadFile(log_);
  x.Click(close.centreX(), close.centreY());
  bool closed = false;
  for (long long end = NowMs() + 5000; NowMs() < end && !closed; SleepMs(50)) closed = !Viewable(x.dpy(), dialog.xwindow);
  EXPECT_TRUE(closed) << "the dialog's 閉じる did not answer";
  EXPECT_EQ(demo_.Wait(100), -1) << "the tool is still running: " << demo_.err();
}

}  // namespace
