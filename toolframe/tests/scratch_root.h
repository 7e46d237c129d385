// A throw-away suite root for tests: a folder under /tmp with a vek.conf
// mapping C: to the root, VEK_ROOT and VEK_RUNDIR pointing into it. In a
// namespace of its own, so test binaries of other folders may include it
// beside roots of their own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"

namespace tftest {

class ScratchRoot {
 public:
  // prefix names the folder in /tmp ("vek-util-test" gives
  // /tmp/vek-util-test-XXXXXX).
  explicit ScratchRoot(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    dir_ = mkdtemp(pattern.data());
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directory(dir_ + "/run");
    setenv("VEK_ROOT", dir_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Kernel_ConfigReload();
  }
  ~ScratchRoot() {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

  // Native path of the root.
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace tftest
