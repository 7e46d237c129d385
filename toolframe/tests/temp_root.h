// A throw-away suite root for tests: a folder under /tmp with a vek.conf
// mapping C: to the root, VEK_ROOT and VEK_RUNDIR pointing into it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"

class TempRoot {
 public:
  TempRoot() {
    char pattern[] = "/tmp/vek-util-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directory(dir_ + "/run");
    setenv("VEK_ROOT", dir_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Kernel_ConfigReload();
  }
  ~TempRoot() {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // Native path of the root.
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};
