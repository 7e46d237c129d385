// The drawing path a sheet record keeps, with the suite root deep in the file
// system: its drive form fits where the native path would not.
#include "toolframe/printsheet/sheet_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"
#include "toolframe/printsheet/tests/test_support.h"

namespace {

class SheetPath : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.dir() + "/" + std::string(100, 'r');
    std::filesystem::create_directories(root_ + "/demo/pset");
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n";
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
  }
  TempDir scratch_;
  std::string root_;  // longer than a record's path field by itself
};

TEST_F(SheetPath, APathInsideTheRootIsKeptByItsDriveLetter) {
  const std::string in_root_80 = "C:\\" + std::string(73, 'n') + ".DRW";
  ASSERT_EQ(in_root_80.size(), 80u);
  struct Case {
    std::string given;
    std::string kept;
  } cases[] = {
      {root_ + "/demo/pset/SAMPLE.DRW", "C:\\demo\\pset\\SAMPLE.DRW"},
      {"C:\\demo\\pset\\SAMPLE.DRW", "C:\\demo\\pset\\SAMPLE.DRW"},
      {root_ + "/" + std::string(73, 'n') + ".DRW", in_root_80},
      {"/tmp/SAMPLE.DRW", "/tmp/SAMPLE.DRW"},
  };
  for (const Case& c : cases) {
    std::string kept, why;
    EXPECT_TRUE(VekSheet_DrawingPathFor(c.given.c_str(), &kept, &why)) << c.given << ": " << why;
    EXPECT_EQ(kept, c.kept) << c.given;
  }
}

TEST_F(SheetPath, WhatDoesNotFitIsRefusedNeverCut) {
  const std::string cases[] = {
      "C:\\" + std::string(74, 'n') + ".DRW",           // 81 bytes in the root
      scratch_.dir() + "/" + std::string(80, 'o'),         // outside the root
      scratch_.dir() + "/" + std::string(300, 'o'),        // longer than any path
  };
  for (const std::string& given : cases) {
    std::string kept = "untouched", why;
    EXPECT_FALSE(VekSheet_DrawingPathFor(given.c_str(), &kept, &why)) << given;
    EXPECT_EQ(why, "the path is longer than a sheet record holds (80 bytes)") << given;
    EXPECT_EQ(kept, "untouched");
  }
  std::string kept, why;
  EXPECT_FALSE(VekSheet_DrawingPathFor("Z:\\A.DRW", &kept, &why));
  EXPECT_NE(why.find("full path"), std::string::npos) << why;
}

}  // namespace
