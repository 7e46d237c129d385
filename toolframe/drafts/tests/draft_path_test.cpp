// Where a draft goes: beside its drawing unless that place will not do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "maker/settings/settings.h"
#include "toolframe/temp_names.h"
#include "toolframe/tests/db_test_root.h"

namespace {

TEST(DraftPath, BesideTheDrawingOrInTheMachinesTemporaryFolder) {
  DbTestRoot root;
  std::filesystem::create_directories(root.dir() + "/tmp/7");
  char tmp[MAX_PATH];
  ASSERT_TRUE(VekIni_GetTmpDir(7, tmp));
  std::ofstream(root.dir() + "/A.DRW") << "x";
  struct Case {
    const char* drawing;
    bool beside;
  } cases[] = {
      {"C:\\A.DRW", true},  {"", false},          {"A:\\A.DRW", false},
      {"B:\\A.DRW", false}, {"C:\\A.D01", false},  // the draft would be the drawing
      {"C:\\NOFOLDER\\A.DRW", false},
  };
  for (const Case& c : cases) {
    char path[MAX_PATH];
    ASSERT_EQ(TmpFile_DraftPath(c.drawing, ".D01", 7, path), 1) << c.drawing;
    if (c.beside) EXPECT_STREQ(path, "C:\\A.D01");
    else EXPECT_EQ(std::string(path).rfind(tmp, 0), 0u) << c.drawing << " -> " << path;
    EXPECT_EQ(std::string(path).substr(std::string(path).size() - 4), ".D01");
  }
  // The probe leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(root.dir() + "/A.D01"));
}

}  // namespace
