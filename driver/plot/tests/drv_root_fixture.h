// A fresh suite root made by vekroot (the demonstration machines and the
// generated data) with a run folder of its own, for the driver's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

class DemoRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/drv-root-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    ASSERT_EQ(Run("vekroot", {"init", dir_ + "/r"}).code, 0);
    setenv("VEK_ROOT", (dir_ + "/r").c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  std::string dir_;
};
