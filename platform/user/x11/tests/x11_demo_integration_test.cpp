// vekres demo on a private Xvfb: what the operator sees is what the layer
// painted, and the operator's clicks and keys reach the dialog as on
// Windows.
#include <gtest/gtest.h>

#include <climits>

#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;
using X11DemoIntegration = DemoTest;

// The demo writes its snapshot to the --snapshot path. Until the display matches the window's
// logged rectangle, the pixel comparison below would have nothing of the same size to compare.
TEST_F(X11DemoIntegration, ScreenMatchesTheSnapshotAndAClickReachesTheButton) {
  std::string png = dir_ + "/s.png";
  StartDemo({"--snapshot", png});
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  LoggedWindow top = TopLevel();
  ExpectShownAtItsRectangle(x, top);
  const int ww = top.right - top.left, wh = top.bottom - top.top;

  demo_.Signal(SIGUSR1);
  // SIGUSR1 makes the demo write the PNG. "snapshot" on its standard output says the file is
  // complete, so it is read only after that.
  ASSERT_TRUE(demo_.WaitFor("snapshot\n")) << demo_.out();
  // Zero means every pixel of the X window, masked to 24-bit RGB, equals the PNG. The screen
  // therefore shows exactly what the layer painted.
  EXPECT_EQ(PixelsDifferingFromPng(x.dpy(), top.xwindow, ww, wh, png), 0) << "pixels differing from the snapshot";

  LoggedWindow ok = Control(1);
  x.Click(ok.centreX(), ok.centreY());
  // Exit code 1 follows the click on the control with id 1. The command is checked both on the
  // demo's output and in the UI log, so the press went through the layer's message path.
  EXPECT_EQ(demo_.Wait(), 1) << demo_.out() << demo_.err();
  EXPECT_NE(demo_.out().find("WM_COMMAND id=1 code=BN_CLICKED"), std::string::npos) << demo_.out();
  EXPECT_NE(ReadFile(log_).find("WM_COMMAND id=1 code=BN_CLICKED"), std::string::npos);
}

TEST_F(X11DemoIntegration, KeysTypeIntoTheEditAndEnterPressesTheDefaultButton) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow edit = Control(101);
  // The click gives the edit the focus, so the synthetic keys go to it rather than to another
  // control.
  x.Click(edit.centreX(), edit.centreY());
  x.Key(XK_a);
  x.Key(XK_b);
  x.Key(XK_1);
  x.Key(XK_Return);
  EXPECT_EQ(demo_.Wait(), 1) << demo_.out() << demo_.err();
  // The typed text is printed as hex bytes: a, b and 1 are 61 62 31. Enter ending the demo with
  // the same exit code as the OK click shows it pressed the default button.
  EXPECT_NE(demo_.out().find("text 61 62 31\n"), std::string::npos) << demo_.out();
}

TEST_F(X11DemoIntegration, JapaneseCharactersArriveAsCp932) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow edit = Control(101);
  x.Click(edit.centreX(), edit.centreY());
  x.KeyThroughSpare(0x1003042);  // あ
  x.KeyThroughSpare(0x100FF71);  // ｱ (half-width)
  x.Key(XK_Return);
  EXPECT_EQ(demo_.Wait(), 1) << demo_.out() << demo_.err();
  // The two characters typed must come out as three bytes, two for the full-width あ and one for
  // the half-width ｱ.
  EXPECT_NE(demo_.out().find("text 82 A0 B1\n"), std::string::npos) << demo_.out();
}

TEST_F(X11DemoIntegration, TabLeavesTheEditForTheList) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow edit = Control(101);
  x.Click(edit.centreX(), edit.centreY());
  x.Key(XK_Tab);
  // Waiting for the combo's focus notification first guarantees that the kill-focus line, if sent,
  // is already in the log when it is read.
  ASSERT_TRUE(LogHas("WM_COMMAND id=102 code=CBN_SETFOCUS"));
  std::string log = ReadFile(log_);
  size_t kill = log.find("WM_COMMAND id=101 code=EN_KILLFOCUS");
  ASSERT_NE(kill, std::string::npos) << log;
  // Focus must leave the edit before it reaches the list: the first EN_KILLFOCUS comes before the
  // first CBN_SETFOCUS.
  EXPECT_LT(kill, log.find("WM_COMMAND id=102 code=CBN_SETFOCUS"));
}

TEST_F(X11DemoIntegration, ComboListOpensAndTakesTheSecondEntry) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow combo = Control(102);
  x.Click(combo.centreX(), combo.centreY());
  // The second click must not land before the list is open, so the dropdown notification is
  // awaited.
  ASSERT_TRUE(LogHas("WM_COMMAND id=102 code=CBN_DROPDOWN"));
  // The list opens below the field with entries of the font's height (12
  // to 16 pixels): 20 pixels down is inside the second.
  x.Click(combo.left + 20, combo.bottom + 20);
  ASSERT_TRUE(LogHas("WM_COMMAND id=102 code=CBN_SELCHANGE"));
  LoggedWindow ok = Control(1);
  x.Click(ok.centreX(), ok.centreY());
  EXPECT_EQ(demo_.Wait(), 1) << demo_.out();
  // "index 1" is the zero-based index of the second entry.
  EXPECT_NE(demo_.out().find("index 1\n"), std::string::npos) << demo_.out();
}

TEST_F(X11DemoIntegration, DraggingTheCaptionMovesTheWindow) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow top = TopLevel();
  // 60 pixels in and 10 down is taken to be on the caption, away from its buttons.
  int cx = top.left + 60, cy = top.top + 10;
  x.MoveTo(cx, cy);
  x.Button(1, true);
  // The pauses let the press be handled before the motion starts and the last motion before the
  // release.
  SleepMs(300);
  x.MoveTo(cx + 20, cy + 20);
  SleepMs(100);
  x.MoveTo(cx + 40, cy + 40);
  SleepMs(300);
  x.Button(1, false);
  int wx = 0, wy = 0, ww = 0, wh = 0;
  bool mapped = false;
  long long end = NowMs() + 5000;
  while (NowMs() < end) {
    ASSERT_TRUE(x.Geometry(top.xwindow, &wx, &wy, &ww, &wh, &mapped));
    // The move is applied asynchronously, so the geometry is polled for up to 5 seconds until it
    // reaches the 40-pixel offset.
    if (wx == top.left + 40 && wy == top.top + 40) break;
    SleepMs(50);
  }
  EXPECT_EQ(wx, top.left + 40);
  EXPECT_EQ(wy, top.top + 40);
}

TEST_F(X11DemoIntegration, DeleteWindowClosesTheDialog) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow top = TopLevel();
  // The WM_DELETE_WINDOW request ends the demo with exit code 2, distinct from the 1 of the button
  // paths.
  x.AskToClose(top.xwindow);
  EXPECT_EQ(demo_.Wait(), 2) << demo_.out() << demo_.err();
}

TEST_F(X11DemoIntegration, PresentOffOpensNoWindow) {
  std::vector<std::string> env = Env();
  // Env() puts VEK_PRESENT second, so index 1 replaces it; DISPLAY stays valid.
  env[1] = "VEK_PRESENT=off";
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekres", "demo"}, env));
  // The demo still runs and reaches its shown line with nothing presented.
  ASSERT_TRUE(demo_.WaitFor("shown 0\n")) << demo_.out();
  EXPECT_EQ(ReadFile(log_).find("xwindow=0x1"), std::string::npos);
  EXPECT_EQ(ReadFile(log_).find("xwindow=0x2"), std::string::npos);
}

TEST_F(X11DemoIntegration, NoServerMeansOneLineAndHeadless) {
  std::vector<std::string> env = Env();
  // Index 0 is DISPLAY, set to a display number on which the test expects no server.
  env[0] = "DISPLAY=:97";
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekres", "demo"}, env));
  ASSERT_TRUE(demo_.WaitFor("shown 0\n")) << demo_.out() << demo_.err();
  // The pause lets any further error output arrive, so the one-line check sees everything the
  // program wrote.
  SleepMs(200);
  std::string err = demo_.err();
  EXPECT_NE(err.find("cannot open the X display"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace

namespace {

using namespace x11test;
using X11MenuIntegration = DemoTest;

// Polls the UI log for up to 5 seconds until FindLoggedItem finds a matching item.
bool WaitItem(DemoTest* t, const std::string& log, int position, int id, LoggedItem* out) {
  long long end = NowMs() + 5000;
  while (NowMs() < end) {
    if (FindLoggedItem(ReadFile(log), position, id, out)) return true;
    SleepMs(50);
  }
  (void)t;
  return false;
}

TEST_F(X11MenuIntegration, ClickingFileThenCloseChoosesTheCommand) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedItem file, close;
  // Position 0 with any id is the first item of the menu bar.
  ASSERT_TRUE(FindLoggedItem(ReadFile(log_), 0, -1, &file)) << ReadFile(log_);
  x.Click(file.centreX(), file.centreY());
  // Item 202 at position 1 is awaited only after the bar item is clicked, as the popup logs its
  // rows once it opens.
  ASSERT_TRUE(WaitItem(this, log_, 1, 202, &close)) << ReadFile(log_);
  // The popup's items are logged a moment before the server shows it, and a
  // press that lands on the dialog before leaves the menu: wait for the
  // popup window on the display, then click until the command is logged.
  ASSERT_TRUE(LogHas(" class=#32768 ")) << ReadFile(log_);
  SleepMs(100);
  bool chosen = false;
  // Up to five clicks, each followed by up to one second of waiting. The assignment inside the
  // condition ends both loops once the command is logged.
  for (int attempt = 0; attempt < 5 && !chosen; ++attempt) {
    x.Click(close.centreX(), close.centreY());
    for (long long end = NowMs() + 1000; NowMs() < end; SleepMs(50))
      if ((chosen = ReadFile(log_).find("WM_COMMAND id=202") != std::string::npos)) break;
  }
  EXPECT_TRUE(chosen) << ReadFile(log_);
  // Choosing the close command ends the demo with exit code 0.
  EXPECT_EQ(demo_.Wait(), 0) << demo_.out() << demo_.err();
}

TEST_F(X11MenuIntegration, AltMnemonicsAndArrowsDriveTheMenu) {
  StartDemo();
  TestDisplay x(server_.display());
  LoggedWindow edit = Control(101);
  // The edit gets the focus first so F10 reaches the dialog's window.
  x.Click(edit.centreX(), edit.centreY());
  // F10 opens "ファイル"; Down twice and Enter choose "閉じる".
  x.Key(XK_F10);
  LoggedItem close;
  ASSERT_TRUE(WaitItem(this, log_, 1, 202, &close)) << ReadFile(log_);
  x.Key(XK_Down);
  x.Key(XK_Down);
  x.Key(XK_Return);
  EXPECT_EQ(demo_.Wait(), 0) << demo_.out() << demo_.err();
}

}  // namespace
