// Tests with a run folder of their own: VEK_RUNDIR names a fresh folder
// (/tmp/vek-TAG-XXXXXX) during each test, so the pipes, locks and traces of
// one test meet nothing of another's.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class RunDirTest : public ::testing::Test {
 protected:
  explicit RunDirTest(const char* tag) : tag_(tag) {}
  void SetUp() override {
    std::string pattern = "/tmp/vek-" + tag_ + "-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ::setenv("VEK_RUNDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VEK_RUNDIR");
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  std::string dir_;

 private:
  std::string tag_;
};
