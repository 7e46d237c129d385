// A run directory and suite root for tests that make windows: one folder per
// test binary (the window layer keeps its table and socket in the run
// directory it first saw), set again before every test because other tests
// of the binary move VEK_ROOT and VEK_RUNDIR, removed when the binary ends.
// The screen and work area go back to 1280 x 1024 with the 40-pixel bar.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/user/window.h"

struct UiTestFolder {
  UiTestFolder() {
    char pattern[] = "/tmp/vek-ui-test-XXXXXX";
    dir = mkdtemp(pattern);
    std::ofstream(dir + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directory(dir + "/run");
  }
  ~UiTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
};

inline const std::string& UiTestDir() {
  static const UiTestFolder folder;
  return folder.dir;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VEK_ROOT", UiTestDir().c_str(), 1);
    setenv("VEK_RUNDIR", (UiTestDir() + "/run").c_str(), 1);
    Kernel_ConfigReload();
    ResetScreen();
  }
  void TearDown() override { ResetScreen(); }
  static void ResetScreen() {
    Ui_SetScreen(1280, 1024);
    Ui_SetWorkArea(RECT{0, 0, 1280, 1024 - 40});
  }
};

// UiTest on a work area of the fixture's choosing, with top-level windows
// that go away after each test.
class UiPopupTest : public UiTest {
 protected:
  explicit UiPopupTest(RECT workArea) : workArea_(workArea) {}
  void SetUp() override {
    UiTest::SetUp();
    Ui_SetWorkArea(workArea_);
  }
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
    UiTest::TearDown();
  }
  HWND Keep(HWND hwnd) {
    made_.push_back(hwnd);
    return hwnd;
  }
  HWND Popup(int w, int h, int x = 10, int y = 10) {
    return Keep(CreateWindowExA(0, "STATIC", "popup", WS_POPUP, x, y, w, h, 0, 0, 0, nullptr));
  }
  static RECT Rect(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
  }

 private:
  RECT workArea_;
  std::vector<HWND> made_;
};
