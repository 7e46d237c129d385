// The sheet tools on X screens smaller than 1280 x 1024, without VEK_SCREEN:
// the tool takes the screen's own size, every button of its window and
// dialogs lies on the screen, and Escape presses its 取消.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

struct Screen {
  const char* xvfb;
  int width, height;
};

// The UI log's window lines of one class: "window ... class=Button ...".
std::vector<LoggedWindow> LoggedOfClass(const std::string& log, const std::string& cls) {
  std::istringstream in(log);
  std::string line;
  std::vector<LoggedWindow> out;
  while (std::getline(in, line)) {
    if (line.find(" class=" + cls + " ") == std::string::npos) continue;
    std::vector<LoggedWindow> one = LoggedWindows(line);
    if (!one.empty()) out.push_back(one[0]);
  }
  return out;
}

class X11SmallScreenIntegration : public RootTest, public ::testing::WithParamInterface<Screen> {
 protected:
  X11SmallScreenIntegration() { screen_ = GetParam().xvfb; }
  void SetUp() override {
    // The layout's size comes from the display, not from the caller's shell.
    if (const char* screen = getenv("VEK_SCREEN")) saved_screen_ = screen;
    unsetenv("VEK_SCREEN");
    RootTest::SetUp();
    std::filesystem::create_directories(root_ + "/w");
    ASSERT_EQ(RunToEnd({ProgramFolder() + "/vekframe", "drawing", root_ + "/w", "SHEET", "420", "297"}), 0);
    ASSERT_TRUE(manager_.Start({ProgramFolder() + "/dbserve"}, Env()));
  }
  void TearDown() override {
    manager_.Signal(SIGTERM);
    manager_.Wait(5000);
    RootTest::TearDown();
    if (!saved_screen_.empty()) setenv("VEK_SCREEN", saved_screen_.c_str(), 1);
  }
  // The demo's environment with the suite root and a UI log of the tool's own.
  std::vector<std::string> Env() const {
    std::vector<std::string> env;
    for (const std::string& entry : DemoTest::Env())
      if (entry.rfind("VEK_UI_LOG=", 0) != 0) env.push_back(entry);
    env.insert(env.end(), {"VEK_UI_LOG=" + log_, "VEK_ROOT=" + root_, "VEK_MSGBOX=ok"});
    return env;
  }
  int RunToEnd(const std::vector<std::string>& argv) {
    Child c;
    if (!c.Start(argv, Env())) return -1;
    const int code = c.Wait(30000);
    if (code != 0) ADD_FAILURE() << argv[0] << ": " << c.err();
    return code;
  }

  std::string saved_screen_;
  Child manager_;
};

TEST_P(X11SmallScreenIntegration, TheSheetToolsFitTheScreenAndEscapeCancelsThem) {
  constexpr int kPanelCancel = 100;  // the tools' exit code for 取消
  const Screen screen = GetParam();
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  for (const char* tool : {"vekbatch", "vekldiv", "vekaseat"}) {
    SCOPED_TRACE(tool);
    log_ = dir_ + "/" + tool + ".log";
    const std::string frame = root_ + "/w/" + tool + ".WF";
    ASSERT_EQ(RunToEnd({ProgramFolder() + "/vekframe", "new", frame, "102", "C:\\w\\SHEET.DRW"}), 0);
    Child run;
    ASSERT_TRUE(run.Start({ProgramFolder() + "/" + tool, frame}, Env()));
    std::vector<LoggedWindow> tops;
    for (long long end = NowMs() + 30000; NowMs() < end && tops.empty(); SleepMs(50))
      for (const LoggedWindow& w : LoggedOfClass(ReadFile(log_), "VekBaseWindow"))
        if (w.xwindow != 0) tops.push_back(w);
    ASSERT_FALSE(tops.empty()) << ReadFile(log_) << run.err();
    // The window whole on the screen: its caption and close box too.
    const LoggedWindow& top = tops.front();
    EXPECT_TRUE(top.left >= 0 && top.top >= 0 && top.right <= screen.width && top.bottom <= screen.height)
        << top.left << "," << top.top << "," << top.right << "," << top.bottom;
    const std::vector<LoggedWindow> buttons = LoggedOfClass(ReadFile(log_), "Button");
    ASSERT_FALSE(buttons.empty()) << ReadFile(log_);
    for (const LoggedWindow& b : buttons)
      EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= screen.width && b.bottom <= screen.height)
          << "button " << b.id << " at " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    // Escape presses 取消: the tool ends as by its button.
    x.Key(XK_Escape);
    EXPECT_EQ(run.Wait(10000), kPanelCancel) << run.err();
    run.Kill();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, X11SmallScreenIntegration,
                         ::testing::Values(Screen{"1024x768x24", 1024, 768}, Screen{"800x600x24", 800, 600}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
