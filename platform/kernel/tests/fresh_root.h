// A fresh suite root for tests that run the suite's programs: a folder in
// /tmp holding the root made by vekroot (root/) and the run folder, both
// named in the environment with the settings given, all of it gone with
// the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace progrun {

class FreshRoot {
 public:
  explicit FreshRoot(const char* prefix, std::vector<std::pair<const char*, const char*>> settings = {})
      : settings_(std::move(settings)) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    dir_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    for (const auto& [name, value] : settings_) setenv(name, value, 1);
    made_ = Run("vekroot", {"init", root()}).code == 0;
    setenv("VEK_ROOT", root().c_str(), 1);
    Kernel_ConfigReload();
  }
  ~FreshRoot() {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    for (const auto& setting : settings_) unsetenv(setting.first);
    Kernel_ConfigReload();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  FreshRoot(const FreshRoot&) = delete;
  FreshRoot& operator=(const FreshRoot&) = delete;

  bool made() const { return made_; }
  const std::string& dir() const { return dir_; }
  std::string root() const { return dir_ + "/root"; }
  // A program of the suite run in this root, its scratch files in dir().
  Outcome Run(const char* program, const std::vector<std::string>& args) const {
    return progrun::Run(program, args, dir_, environ);
  }

 private:
  std::vector<std::pair<const char*, const char*>> settings_;
  std::string dir_;
  bool made_ = false;
};

}  // namespace progrun
