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
