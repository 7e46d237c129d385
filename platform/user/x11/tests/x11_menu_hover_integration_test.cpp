// A settings tool's menus on a private Xvfb: the open bar item is lit, and
// the pointer passing over the items of the "モニタ" menu opens nothing
// more (the monitor window pops its own menu up on WM_MENUSELECT, which
// must not open over the menu the operator is in).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/user/window.h"
#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

constexpr int kZoomIn = 4517;  // "拡大"

// The UI log is UTF-8, as from a terminal.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The rectangle logged for the menu item whose text is given.
bool ItemByText(const std::string& log, const std::string& text, LoggedItem* out) {
  std::istringstream in(log);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.rfind("menuitem ", 0) != 0 || line.find(" text=\"" + text + "\"") == std::string::npos) continue;
    const char* r = std::strstr(line.c_str(), " rect=");
    if (!r) continue;
    std::sscanf(r + 6, "%d,%d,%d,%d", &out->left, &out->top, &out->right, &out->bottom);
    found = true;
  }
  return found;
}

int PopupWindowsShown(const std::string& log) {
  int n = 0;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("window ", 0) == 0 && line.find(" class=#32768 ") != std::string::npos) ++n;
  return n;
}

class X11MenuHoverIntegration : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    std::filesystem::create_directories(dir_ + "/s");
    Child sample;
    ASSERT_TRUE(sample.Start({ProgramFolder() + "/vektooldemo", "--sample", dir_ + "/s"}, Env()));
    ASSERT_EQ(sample.Wait(30000), 0) << sample.err();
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
  Child manager_;
};

TEST_F(X11MenuHoverIntegration, TheOpenBarItemIsLitAndHoveringAnItemOpensNoSecondMenu) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vektooldemo", dir_ + "/s/FRAME.WF", "1", "/Hp:0", "/Ho:0"}, Env()));
  ASSERT_TRUE(WaitShown(20000)) << demo_.err() << ReadFile(log_);
  LoggedItem bar;
  for (long long end = NowMs() + 10000; !ItemByText(ReadFile(log_), Utf8(u8"モニタ"), &bar) && NowMs() < end;) SleepMs(50);
  ASSERT_GT(bar.right, bar.left) << ReadFile(log_);
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  SleepMs(300);
  x.Click(bar.centreX(), bar.centreY());
  LoggedItem zoom;
  for (long long end = NowMs() + 5000; !FindLoggedItem(ReadFile(log_), -1, kZoomIn, &zoom) && NowMs() < end;)
    SleepMs(50);
  ASSERT_TRUE(FindLoggedItem(ReadFile(log_), -1, kZoomIn, &zoom)) << ReadFile(log_);
  ASSERT_TRUE(LogHas(" class=#32768 ")) << "the menu is on the display";
  SleepMs(300);

  // The bar item shows lit while its menu is open.
  const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT);
  const unsigned long litPixel = (GetRValue(lit) << 16) | (GetGValue(lit) << 8) | GetBValue(lit);
  XImage* image = XGetImage(x.dpy(), DefaultRootWindow(x.dpy()), bar.left, bar.top,
                            static_cast<unsigned>(bar.right - bar.left), static_cast<unsigned>(bar.bottom - bar.top),
                            AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  int litPixels = 0;
  for (int yy = 0; yy < bar.bottom - bar.top; ++yy)
    for (int xx = 0; xx < bar.right - bar.left; ++xx)
      if ((XGetPixel(image, xx, yy) & 0xFFFFFF) == litPixel) ++litPixels;
  XDestroyImage(image);
  EXPECT_GT(litPixels, (bar.right - bar.left) * (bar.bottom - bar.top) / 3) << "the open bar item is lit";

  // The pointer passes over "拡大" and rests there.
  x.MoveTo(zoom.centreX(), zoom.centreY() - 2);
  SleepMs(100);
  x.MoveTo(zoom.centreX(), zoom.centreY());
  SleepMs(800);
  EXPECT_EQ(PopupWindowsShown(ReadFile(log_)), 1) << ReadFile(log_);
  // Esc leaves the menu; the tool is still there.
  x.Key(XK_Escape);
  SleepMs(300);
  EXPECT_EQ(demo_.Wait(200), -1) << demo_.err();
}

}  // namespace
