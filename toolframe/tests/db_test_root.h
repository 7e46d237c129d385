// A throw-away suite root and run directory for the drawing-database client
// tests (the stand-in manager's pipe lives in the run directory). A class of
// its own: test binaries of other folders include it beside their own
// TempRoot.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"

class DbTestRoot {
 public:
  DbTestRoot() {
    char pattern[] = "/tmp/vek-dbclient-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directory(dir_ + "/run");
    setenv("VEK_ROOT", dir_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Kernel_ConfigReload();
  }
  ~DbTestRoot() {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  DbTestRoot(const DbTestRoot&) = delete;
  DbTestRoot& operator=(const DbTestRoot&) = delete;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};
