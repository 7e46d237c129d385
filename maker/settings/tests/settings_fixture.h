// Temporary folders and suite roots for the settings tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "maker/settings/root.h"
#include "platform/kernel/config.h"

namespace settings_test {

// A folder under /tmp removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vek-settings-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void UseRoot(const std::string& root) {
  setenv("VEK_ROOT", root.c_str(), 1);
  Kernel_ConfigReload();
}

// A fresh root made by VekRoot_Init in a temporary folder, with its own run
// directory; VEK_ROOT names it while the test runs.
class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    root_ = tmp_.path() + "/root";
    run_ = tmp_.path() + "/run";
    setenv("VEK_RUNDIR", run_.c_str(), 1);
    std::string message;
    ASSERT_EQ(VekRoot_Init(root_.c_str(), &message), 0) << message;
    UseRoot(root_);
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
  }

  TempDir tmp_;
  std::string root_;
  std::string run_;
};

}  // namespace settings_test
