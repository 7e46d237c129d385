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

namespace tftest {

// A fresh root made by `vekroot init` at DIR/ROOT_NAME in a new scratch
// folder DIR (/tmp/SCRATCH_NAME-XXXXXX) with its own run folder: VEK_RUNDIR
// and VEK_ROOT set, the tool script unset. False when the root could not
// be made; *dir names the scratch folder whenever there is one.
inline bool MakeProgramRoot(const std::string& scratch_name, const std::string& root_name, std::string* dir) {
  std::string pattern = "/tmp/" + scratch_name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  *dir = pattern;
  std::filesystem::create_directories(*dir + "/run");
  setenv("VEK_RUNDIR", (*dir + "/run").c_str(), 1);
  unsetenv("VEK_TOOLSCRIPT");
  if (progrun::Run("vekroot", {"init", *dir + "/" + root_name}, *dir, environ).code != 0) return false;
  setenv("VEK_ROOT", (*dir + "/" + root_name).c_str(), 1);
  Kernel_ConfigReload();
  return true;
}

// The end of such a root: the manager a program started ends, the scratch
// folder goes.
inline void RemoveProgramRoot(const std::string& dir) {
  unsetenv("VEK_TOOLSCRIPT");
  StopManager();
  if (dir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace tftest

class ProgramRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VEK_MSGBOX", "ok", 1);
    ASSERT_TRUE(tftest::MakeProgramRoot("vek-programs", "r", &dir_));
  }
  void TearDown() override { tftest::RemoveProgramRoot(dir_); }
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
