// Message boxes on a private Xvfb: the layer builds the box, the operator
// answers it with the mouse or Esc.
#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;
using X11BoxIntegration = DemoTest;

// Arguments reach a program as UTF-8, as from a terminal.

TEST_F(X11BoxIntegration, ClickingNoAnswersNo) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekres", "msgbox", Utf8(u8"削除しますか"), "YESNO"}, Env()));
  ASSERT_TRUE(WaitShown()) << demo_.err() << demo_.out() << ReadFile(log_);
  ASSERT_TRUE(LogHas(" id=7 ")) << ReadFile(log_);
  TestDisplay x(server_.display());
  LoggedWindow no = Control(7);
  x.Click(no.centreX(), no.centreY());
  EXPECT_EQ(demo_.Wait(), 0) << demo_.err();
  EXPECT_EQ(demo_.out(), "no\n");
  EXPECT_NE(demo_.err().find("answer=NO"), std::string::npos) << demo_.err();
}

TEST_F(X11BoxIntegration, EscAnswersCancel) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekres", "msgbox", Utf8(u8"続けますか"), "OKCANCEL"}, Env()));
  ASSERT_TRUE(WaitShown()) << demo_.err() << demo_.out() << ReadFile(log_);
  TestDisplay x(server_.display());
  LoggedWindow top = TopLevel();
  x.MoveTo(top.centreX(), top.centreY());
  SleepMs(100);
  x.Key(XK_Escape);
  EXPECT_EQ(demo_.Wait(), 0) << demo_.err();
  EXPECT_EQ(demo_.out(), "cancel\n");
}

// A script that says how boxes are answered is never kept waiting for a
// click on a display: the box takes that answer and is not shown.
TEST_F(X11BoxIntegration, VekMsgboxAnswersWithoutShowingTheBox) {
  const struct {
    const char* msgbox;
    const char* said;
  } cases[] = {{"default", "yes\n"}, {"no", "no\n"}};
  for (const auto& c : cases) {
    std::vector<std::string> env = Env();
    env.push_back(std::string("VEK_MSGBOX=") + c.msgbox);
    Child box;
    ASSERT_TRUE(box.Start({ProgramFolder() + "/vekres", "msgbox", Utf8(u8"削除しますか"), "YESNO"}, env));
    EXPECT_EQ(box.Wait(), 0) << c.msgbox << ": " << box.err();
    EXPECT_EQ(box.out(), c.said) << c.msgbox;
    for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
      EXPECT_EQ(w.xwindow, 0u) << c.msgbox << ": the box was shown";
  }
}

}  // namespace
