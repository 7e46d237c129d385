// A fresh root (`vekroot init`) and run directory for each test, set in this
// process's environment so that the code under test and the programs it
// starts both use them; and a way to run a program of the program folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"

extern char** environ;

namespace envtest {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Polls a condition for up to `seconds`.
template <typename Condition>
bool WaitFor(Condition condition, int seconds = 10) {
  return testwait::Until(condition, seconds * 1000, 20);
}

class RootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-envtest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    root_ = scratch_ + "/root";
    run_dir_ = scratch_ + "/run";
    std::filesystem::create_directories(run_dir_);
    for (const char* name : {"VEK_ROOT", "VEK_RUNDIR"})
      if (const char* old = getenv(name)) saved_.emplace_back(name, old);
      else saved_.emplace_back(name, std::nullopt);
    setenv("VEK_RUNDIR", run_dir_.c_str(), 1);
    unsetenv("VEK_ROOT");
    const progrun::Outcome init = Run("vekroot", {"init", root_});
    ASSERT_EQ(init.code, 0) << init.out << init.err;
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    Kernel_ConfigReload();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }

  // A program of the program folder, with our environment.
  progrun::Outcome Run(const char* name, const std::vector<std::string>& args) {
    return progrun::Run(name, args, scratch_, environ);
  }

  std::string scratch_, root_, run_dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace envtest
