#include "platform/kernel/path_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Folders and extensions by the Windows path rules: both slashes separate,
// a drive letter starts the path, and a trail byte 0x5C (表 is 95 5C, ソ is
// 83 5C) stays inside its character.
TEST(PathFolderAndExtension, WindowsRules) {
  struct Case {
    const char* path;
    const char* folder;
    const char* pdf;
    const char* base;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "C:\\a\\b.pdf", "b.txt"},
      {"C:\\表\\図面", "C:\\表\\", "C:\\表\\図面.pdf", "図面"},
      {"C:\\a\\ソ", "C:\\a\\", "C:\\a\\ソ.pdf", "ソ"},
      {"C:\\docs\\表.pdf", "C:\\docs\\", "C:\\docs\\表.pdf", "表.pdf"},
      {"C:\\a.b\\c", "C:\\a.b\\", "C:\\a.b\\c.pdf", "c"},
      {"C:/a/b.PS", "C:/a/", "C:/a/b.pdf", "b.PS"},
      {"C:b.txt", "C:", "C:b.pdf", "b.txt"},
      {"\\b.txt", "\\", "\\b.pdf", "b.txt"},
      {"b.txt", "", "b.pdf", "b.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Path_Folder(c.path), c.folder) << c.path;
    EXPECT_EQ(Path_FileName(c.path), c.base) << c.path;
    EXPECT_EQ(Path_NameStart(c.path), std::string(c.folder).size()) << c.path;
    EXPECT_EQ(Path_WithExt(c.path, ".pdf"), c.pdf) << c.path;
    EXPECT_EQ(Path_WithExt(c.path, "pdf"), c.pdf) << c.path;
  }
  EXPECT_EQ(Path_WithExt("C:\\a\\b.txt", ""), "C:\\a\\b");
  EXPECT_EQ(Path_WithExt("", ".PPT"), "");
  const std::string long_name = "C:\\" + std::string(252, 'x') + ".DRW";
  EXPECT_EQ(Path_WithExt(long_name, ".PPT"), long_name.substr(0, long_name.size() - 4) + ".PPT");
  EXPECT_EQ(Path_WithExt(long_name, ".joboptions"), "");  // no Windows call takes 263 bytes
}

TEST(PathFolderAndExtension, ASeparatorAtTheEndIsAWholeCharacter) {
  EXPECT_TRUE(Path_EndsInSeparator("C:\\a\\"));
  EXPECT_TRUE(Path_EndsInSeparator("/tmp/"));
  EXPECT_FALSE(Path_EndsInSeparator("C:\\ソ"));  // 83 5C
  EXPECT_FALSE(Path_EndsInSeparator("C:\\表"));  // 95 5C
  EXPECT_TRUE(Path_EndsInSeparator("C:\\表\\"));
  EXPECT_FALSE(Path_EndsInSeparator(""));
  EXPECT_FALSE(Path_EndsInSeparator("C:"));
}

}  // namespace
