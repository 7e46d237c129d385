// A vekres demo on a private Xvfb, its UI log and its controls.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "platform/gdi/tests/png_read.h"
#include "platform/user/x11/tests/x11_fixture.h"

namespace x11test {

// The tests write window titles and texts as UTF-8 literals.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Pixels of the shown window that differ from a snapshot PNG of its size;
// -1 when the PNG or the window cannot be read or the sizes differ.
inline int PixelsDifferingFromPng(Display* dpy, Window window, int width, int height, const std::string& png) {
  TestPng shot;
  if (!ReadTestPng(png, &shot, TestPngRows::Rgb) || shot.width != width || shot.height != height) return -1;
  XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  if (image == nullptr) return -1;
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* rgb = &shot.rows[y][static_cast<size_t>(x) * 3];
      unsigned long want = (static_cast<unsigned long>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != want) ++differing;
    }
  }
  XDestroyImage(image);
  return differing;
}

inline std::string ProgramFolder() {
  char path[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
  return p.substr(0, p.rfind('/'));
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-x11-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(server_.Start(screen_)) << "Xvfb did not start";
    log_ = dir_ + "/ui.log";
  }

  void TearDown() override {
    demo_.Kill();
    server_.Stop();
    // The folder the test made: its run folder, log and snapshot.
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  std::vector<std::string> Env() const {
    return {"DISPLAY=" + server_.display(), "VEK_PRESENT=x11", "VEK_UI_LOG=" + log_, "VEK_RUNDIR=" + dir_ + "/run"};
  }

  void StartDemo(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {ProgramFolder() + "/vekres", "demo"};
    for (auto& a : extra) argv.push_back(a);
    ASSERT_TRUE(demo_.Start(argv, Env()));
    ASSERT_TRUE(demo_.WaitFor("shown ")) << demo_.out() << demo_.err();
  }

  LoggedWindow Control(int id) {
    for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
      if (w.xwindow == 0 && w.id == id) return w;
    ADD_FAILURE() << "control " << id << " not in the UI log";
    return LoggedWindow{};
  }

  // Waits until the program's top-level window is shown on the display.
  bool WaitShown(int timeoutMs = 10000) {
    long long end = NowMs() + timeoutMs;
    while (NowMs() < end) {
      for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
        if (w.xwindow != 0) return true;
      SleepMs(50);
    }
    return false;
  }

  LoggedWindow TopLevel() {
    for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
      if (w.xwindow != 0) return w;
    ADD_FAILURE() << "no shown window in the UI log";
    return LoggedWindow{};
  }

  // The X window stands mapped at the window's logged rectangle.
  void ExpectShownAtItsRectangle(TestDisplay& x, const LoggedWindow& top) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    bool mapped = false;
    ASSERT_TRUE(x.Geometry(top.xwindow, &wx, &wy, &ww, &wh, &mapped));
    EXPECT_TRUE(mapped);
    EXPECT_EQ(wx, top.left);
    EXPECT_EQ(wy, top.top);
    EXPECT_EQ(ww, top.right - top.left);
    EXPECT_EQ(wh, top.bottom - top.top);
  }

  // Waits until the UI log holds text.
  bool LogHas(const std::string& text, int timeoutMs = 5000) {
    long long end = NowMs() + timeoutMs;
    while (NowMs() < end) {
      if (ReadFile(log_).find(text) != std::string::npos) return true;
      SleepMs(50);
    }
    return false;
  }

  std::string dir_, log_;
  std::string screen_ = "1280x1024x24";  // a test of another screen sets it before SetUp
  Xvfb server_;
  Child demo_;
};

// A DemoTest with a suite root of its own, made by vekroot init, for the
// programs that need one; Env() of a derived test adds VEK_ROOT.
class RootTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    root_ = dir_ + "/root";
    std::filesystem::create_directories(dir_ + "/run");
    std::vector<std::string> env = DemoTest::Env();
    env.push_back("VEK_ROOT=" + root_);
    Child init;
    ASSERT_TRUE(init.Start({ProgramFolder() + "/vekroot", "init", root_}, env));
    ASSERT_EQ(init.Wait(30000), 0) << init.err();
  }

  std::string root_;
};

}  // namespace x11test
