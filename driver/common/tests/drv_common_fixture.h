// A suite root for the driver/common tests, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "toolframe/tests/scratch_root.h"

namespace drvtest {

class DrvRoot : public ::testing::Test {
 protected:
  DrvRoot() : root_("vek-drvcommon-test") {
    for (const char* sub : {"vek", "sheets", "fonts", "work"}) std::filesystem::create_directories(root_.dir() + "/" + sub);
  }
  // Native path of a file in the root.
  std::string Path(const std::string& relative) const { return root_.dir() + "/" + relative; }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  tftest::ScratchRoot root_;
};

}  // namespace drvtest
