// The spooler on a private Xvfb: its main dialog is shown as the layer
// painted it (compared with the snapshot SIGUSR1 asks for through
// VEK_SNAPSHOT), a click on one of its buttons reaches the dialog, the
// controls inside its group boxes take the operator's clicks, and without a
// window manager the minimised dialog waits at the bottom left of the
// screen for a double click.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/present.h"
#include "platform/user/window.h"
#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

// "移動", logged among the dialog's controls; "閉じる" (IDOK) minimises
// the dialog again and ends nothing. Inside the group boxes: the spool
// mode's combo box, the send-status button (an image) and the job list.
constexpr int kMoveButton = 111;
constexpr int kCloseButton = IDOK;
constexpr int kModeCombo = 107;
constexpr int kSendStatusButton = 139;
constexpr int kJobList = 102;

// The screen's pixels in a rectangle (0xRRGGBB each, rows top down).
std::vector<unsigned long> ScreenPixels(Display* dpy, int left, int top, int right, int bottom) {
  std::vector<unsigned long> out;
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  for (int y = 0; y < bottom - top; ++y)
    for (int x = 0; x < right - left; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return out;
}

class X11SpoolerIntegration : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    // This process reaches the spooler's windows through the same run folder.
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }

  void TearDown() override {
    // The orderly shut-down also ends the device main program.
    demo_.Signal(SIGTERM);
    demo_.Wait(10000);
    RootTest::TearDown();
    unsetenv("VEK_RUNDIR");
  }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = DemoTest::Env();
    env.push_back("VEK_ROOT=" + root_);
    env.push_back("VEK_MSGBOX=default");
    env.push_back("VEK_SNAPSHOT=" + dir_ + "/s.png");
    return env;
  }

  // The dialog, found as the parent of a control it logs.
  HWND FindDialog() {
    HWND dialog = 0;
    // The layer opens the new run folder's window table on a look-up of the
    // top-level windows; GetParent alone would read the table opened before.
    EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0);
    for (long long end = NowMs() + 10000; dialog == 0 && NowMs() < end; SleepMs(50))
      for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
        if (w.id == kMoveButton) dialog = GetParent(static_cast<HWND>(w.hwnd));
    return dialog;
  }

  // The control's rectangle as logged last (the controls are logged again
  // each time the dialog is shown).
  LoggedWindow LastLogged(int id) {
    LoggedWindow found;
    for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
      if (w.xwindow == 0 && w.id == id) found = w;
    return found;
  }

  // Where the X window stands mapped: (x, y, width, height), or empty.
  static std::vector<int> Shown(TestDisplay& x, Window w) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    bool mapped = false;
    if (x.Geometry(w, &wx, &wy, &ww, &wh, &mapped) && mapped) return {wx, wy, ww, wh};
    return {};
  }

  // Waits until the X window stands mapped at (x, y, width, height).
  bool WaitGeometry(TestDisplay& x, Window w, const std::vector<int>& want, std::vector<int>* seen) {
    for (long long end = NowMs() + 5000; NowMs() < end; SleepMs(50))
      if ((*seen = Shown(x, w)) == want) return true;
    return false;
  }
};

TEST_F(X11SpoolerIntegration, WithoutAWindowManagerTheMinimisedDialogIsRestoredByADoubleClick) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekspool", "101"}, Env()));
  HWND dialog = FindDialog();
  ASSERT_NE(dialog, 0u) << ReadFile(log_) << demo_.err();
  ASSERT_TRUE(IsIconic(dialog));
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  Window xw = 0;
  for (long long end = NowMs() + 5000; xw == 0 && NowMs() < end; SleepMs(50)) xw = Ui_DisplayWindow(dialog);
  ASSERT_NE(xw, 0u) << "the minimised dialog is on the display";
  RECT parked{};
  GetWindowRect(dialog, &parked);
  const int iw = parked.right - parked.left, ih = parked.bottom - parked.top;
  const int screenH = DisplayHeight(x.dpy(), DefaultScreen(x.dpy()));
  std::vector<int> seen;
  ASSERT_TRUE(WaitGeometry(x, xw, {0, screenH - ih, iw, ih}, &seen))
      << "at the bottom left, as its caption: " << ::testing::PrintToString(seen);
  // A second spooler's dialog takes the next slot.
  Child second;
  ASSERT_TRUE(second.Start({ProgramFolder() + "/vekspool", "102"}, Env()));
  bool beside = false;
  for (long long end = NowMs() + 10000; !beside && NowMs() < end; SleepMs(100)) {
    EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0);
    for (HWND h = GetTopWindow(0); h != 0 && !beside; h = GetWindow(h, GW_HWNDNEXT)) {
      Window other = Ui_DisplayWindow(h);
      int ox = 0, oy = 0, ow = 0, oh = 0;
      bool mapped = false;
      if (h != dialog && other != 0 && x.Geometry(other, &ox, &oy, &ow, &oh, &mapped) && mapped)
        beside = std::vector<int>{ox, oy, ow, oh} == std::vector<int>{iw, screenH - ih, iw, ih};
    }
  }
  EXPECT_TRUE(beside) << "no second icon beside the first";
  second.Signal(SIGTERM);
  second.Wait(10000);

  // The operator double-clicks its caption: the dialog comes back whole.
  x.Click(iw / 2, screenH - ih + 10);
  x.Click(iw / 2, screenH - ih + 10);
  for (long long end = NowMs() + 5000; IsIconic(dialog) && NowMs() < end;) SleepMs(50);
  ASSERT_FALSE(IsIconic(dialog)) << ReadFile(log_);
  // The restore may still be placing the dialog when it stops being iconic:
  // the display must come to show the rectangle the dialog settles on.
  RECT normal{};
  bool shown = false;
  for (long long end = NowMs() + 5000; !shown && NowMs() < end; SleepMs(50)) {
    GetWindowRect(dialog, &normal);
    seen = Shown(x, xw);
    shown = seen == std::vector<int>{normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top};
  }
  EXPECT_TRUE(shown) << ::testing::PrintToString(seen) << " against the dialog's "
                     << ::testing::PrintToString(std::vector<long>{normal.left, normal.top, normal.right, normal.bottom});

  // "閉じる" puts it back at the bottom left.
  ASSERT_TRUE(LogHas("id=1 "));
  for (long long end = NowMs() + 5000; LastLogged(kCloseButton).top < normal.top && NowMs() < end;) SleepMs(50);
  LoggedWindow close = LastLogged(kCloseButton);
  x.Click(close.centreX(), close.centreY());
  for (long long end = NowMs() + 5000; !IsIconic(dialog) && NowMs() < end;) SleepMs(50);
  EXPECT_TRUE(IsIconic(dialog));
  EXPECT_TRUE(WaitGeometry(x, xw, {0, screenH - ih, iw, ih}, &seen)) << ::testing::PrintToString(seen);
}

// Inside the group boxes: the combo box opens with all its rows drawn over
// the controls below it and takes a pick; the send-status button keeps its
// picture through the focus; a click on the job list selects its row.
TEST_F(X11SpoolerIntegration, TheControlsInsideTheGroupBoxesAnswerTheOperator) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekspool", "101"}, Env()));
  HWND dialog = FindDialog();
  ASSERT_NE(dialog, 0u) << ReadFile(log_) << demo_.err();
  ShowWindow(dialog, SW_RESTORE);
  ASSERT_TRUE(WaitShown()) << demo_.err();
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  RECT normal{};
  GetWindowRect(dialog, &normal);
  for (long long end = NowMs() + 5000; LastLogged(kModeCombo).top < normal.top && NowMs() < end;) SleepMs(50);
  LoggedWindow combo = LastLogged(kModeCombo), image = LastLogged(kSendStatusButton), list = LastLogged(kJobList);
  ASSERT_GT(combo.top, normal.top) << ReadFile(log_);
  SleepMs(300);  // the first picture is on the screen
  std::vector<unsigned long> imageBefore = ScreenPixels(x.dpy(), image.left, image.top, image.right, image.bottom);

  HWND comboWindow = static_cast<HWND>(combo.hwnd);
  x.Click(combo.centreX(), combo.centreY());
  ASSERT_TRUE(LogHas("WM_COMMAND id=107 code=CBN_DROPDOWN")) << ReadFile(log_);
  RECT open{};
  for (long long end = NowMs() + 5000; NowMs() < end; SleepMs(50)) {
    GetWindowRect(comboWindow, &open);
    if (open.bottom > combo.bottom + 10) break;
  }
  ASSERT_GT(open.bottom, combo.bottom + 10) << "the list opened below the field";
  SleepMs(500);  // drawn and on the screen
  // Inside the list's frame no pixel of the dialog's face colour: nothing
  // below painted over the rows.
  const unsigned long face = 0xD4D0C8;
  int foreign = 0;
  for (unsigned long px : ScreenPixels(x.dpy(), open.left + 1, combo.bottom + 1, open.right - 1, open.bottom - 1))
    if (px == face) ++foreign;
  EXPECT_EQ(foreign, 0) << "the dialog shows through the open list";
  ASSERT_GE(SendMessageA(comboWindow, CB_GETCOUNT, 0, 0), 2);
  int row = static_cast<int>(SendMessageA(comboWindow, CB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  x.Click(combo.left + 20, combo.bottom + 1 + row + row / 2);  // the second entry
  EXPECT_TRUE(LogHas("WM_COMMAND id=107 code=CBN_SELENDOK")) << ReadFile(log_);
  EXPECT_EQ(SendMessageA(comboWindow, CB_GETCURSEL, 0, 0), 1);

  // Tab from the combo box to the send-status button and on: its picture
  // is the one it had.
  x.Key(XK_Tab);
  x.Key(XK_Tab);
  SleepMs(300);
  EXPECT_EQ(ScreenPixels(x.dpy(), image.left, image.top, image.right, image.bottom), imageBefore)
      << "the send-status button lost its picture";

  // Two jobs queued (the spool mode now says wait): the first is the head,
  // the second a row of the list, which a click selects.
  Child manager;
  ASSERT_TRUE(manager.Start({ProgramFolder() + "/dbserve"}, Env()));
  std::filesystem::create_directories(root_ + "/data");
  Child sample;
  ASSERT_TRUE(sample.Start({ProgramFolder() + "/vekdb", "sample", root_ + "/data"}, Env()));
  ASSERT_EQ(sample.Wait(30000), 0) << sample.err();
  for (int job = 0; job < 2; ++job) {
    Child send;
    ASSERT_TRUE(send.Start({ProgramFolder() + "/vekthrow", "101", "C:\\data\\KINDS.DRW"}, Env()));
    ASSERT_EQ(send.Wait(30000), 0) << send.err();
  }
  HWND listWindow = static_cast<HWND>(list.hwnd);
  for (long long end = NowMs() + 10000; SendMessageA(listWindow, LB_GETCOUNT, 0, 0) < 1 && NowMs() < end;) SleepMs(50);
  ASSERT_GE(SendMessageA(listWindow, LB_GETCOUNT, 0, 0), 1) << demo_.err();
  SleepMs(300);
  int listRow = static_cast<int>(SendMessageA(listWindow, LB_GETITEMHEIGHT, 0, 0));
  x.Click(list.left + 30, list.top + 2 + listRow / 2);
  EXPECT_TRUE(LogHas("WM_COMMAND id=102 code=LBN_SELCHANGE")) << ReadFile(log_);
  EXPECT_GT(SendMessageA(listWindow, LB_GETSEL, 0, 0), 0);
  manager.Signal(SIGTERM);
  manager.Wait(10000);
}

TEST_F(X11SpoolerIntegration, MainDialogMatchesItsSnapshotAndTakesAClick) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekspool", "101"}, Env()));
  // The spooler starts minimised; the operator restores it, as from a task
  // bar. Its dialog is the parent of the controls it logs.
  HWND dialog = 0;
  // The layer opens the new run folder's window table on a look-up of the
  // top-level windows; GetParent alone would read the table opened before.
  EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0);
  for (long long end = NowMs() + 10000; dialog == 0 && NowMs() < end; SleepMs(50))
    for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
      if (w.id == kMoveButton) dialog = GetParent(static_cast<HWND>(w.hwnd));
  ASSERT_NE(dialog, 0u) << ReadFile(log_) << demo_.err();
  EXPECT_TRUE(IsIconic(dialog));
  ShowWindow(dialog, SW_RESTORE);
  ASSERT_TRUE(WaitShown()) << demo_.err();
  LoggedWindow top = TopLevel();
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  ExpectShownAtItsRectangle(x, top);
  const int ww = top.right - top.left, wh = top.bottom - top.top;

  demo_.Signal(SIGUSR1);
  ASSERT_TRUE(LogHas("snapshot hwnd=", 10000)) << ReadFile(log_);
  EXPECT_EQ(PixelsDifferingFromPng(x.dpy(), top.xwindow, ww, wh, dir_ + "/s.png"), 0)
      << "pixels differing from the snapshot";

  // The rectangle logged last: the controls are logged again when restored.
  LoggedWindow close;
  for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
    if (w.xwindow == 0 && w.id == kCloseButton) close = w;
  x.Click(close.centreX(), close.centreY());
  EXPECT_TRUE(LogHas("WM_COMMAND id=1 code=BN_CLICKED")) << ReadFile(log_);
  for (long long end = NowMs() + 5000; !IsIconic(dialog) && NowMs() < end;) SleepMs(50);
  EXPECT_TRUE(IsIconic(dialog)) << "the dialog took the click";
}

}  // namespace
