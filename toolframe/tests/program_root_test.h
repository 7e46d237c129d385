// Integration tests of the suite's programs in a fresh root made by
// `vekroot init`, with their own run folder and the message boxes answered
// "ok"; the manager a program started ends with the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/manager_process.h"

extern char** environ;

class ProgramRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-programs-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    unsetenv("VEK_TOOLSCRIPT");
    ASSERT_EQ(Run("vekroot", {"init", dir_ + "/r"}).code, 0);
    setenv("VEK_ROOT", (dir_ + "/r").c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_TOOLSCRIPT");
    tftest::StopManager();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // A sheet tool on its frame file, driven by the script.
  progrun::Outcome Tool(const char* program, const std::string& frame, const std::string& script) {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome out = Run(program, {frame});
    unsetenv("VEK_TOOLSCRIPT");
    return out;
  }

  std::string dir_;  // the scratch folder; the root is dir_/r
};
