/*
 * Tests the file and path helpers: changing an extension, taking the drive and directory of a
 * path, and splitting a path, with double-byte names whose trail byte equals '\' or whose lead
 * byte has no trail. A temporary directory holds real files for the existence, copy, removal and
 * length checks. The time stamp is only checked against fixed bounds.
 */
#include "toolframe/dos_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/path_split.h"

namespace {

TEST(VekDosChangeExt, Table) {
  struct Case {
    const char* path;
    const char* ext;
    const char* out;
  } cases[] = {
      {"C:\\a\\b.txt", "IDL", "C:\\a\\b.IDL"},
      {"C:\\a\\b.txt", ".IDL", "C:\\a\\b.IDL"},
      {"C:\\a.b\\c", "x", "C:\\a.b\\c.x"},
      {"C:\\a\\b.txt", "", "C:\\a\\b"},
      {"C:\\\x95\x5C.txt", "WF", "C:\\\x95\x5C.WF"},  // 表.txt: the trail 0x5C is no separator
      {"name", "TMP", "name.TMP"},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(VekDos_ChangeExt(c.path, c.ext, out, sizeof out), 0) << c.path;
    EXPECT_STREQ(out, c.out) << c.path;
  }
  // "C:\abc.IDL" needs 11 bytes with its terminator, so 8 bytes fail with -1 and the output is
  // left empty.
  char small[8];
  EXPECT_EQ(VekDos_ChangeExt("C:\\abc.txt", "IDL", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(VekDos_ChangeExt(nullptr, "IDL", small, sizeof small), -1);
}

TEST(PathDriveDir, Table) {
  struct Case {
    const char* path;
    const char* out;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\"},
      {"b.txt", ""},
      {"C:b.txt", "C:"},
      {"C:\\\x95\x5C", "C:\\"},          // 表 is a name, not a folder
      {"\\\\x\\\x83\x5C\\y", "\\\\x\\\x83\x5C\\"},  // ソ ends with 0x5C
      {"/tmp/a/b", "/tmp/a/"},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(Path_DriveDir(c.path, out, sizeof out), 0) << c.path;
    EXPECT_STREQ(out, c.out) << c.path;
  }
  char out[4];
  EXPECT_EQ(Path_DriveDir(nullptr, out, sizeof out), -9230);
  // "C:\abc\" needs 8 bytes, so a 4-byte buffer fails like a null path, and the output is emptied.
  EXPECT_EQ(Path_DriveDir("C:\\abc\\d", out, sizeof out), -9230);
  EXPECT_STREQ(out, "");
}

TEST(PathSplit, DanglingLeadByteEndsThePath) {
  // The final \x82 has no trail byte, so it is dropped and the extension ends as ".t".
  PathParts parts = Path_Split("C:\\a\\b.t\x82");
  EXPECT_EQ(parts.drive, "C:");
  EXPECT_EQ(parts.dir, "\\a\\");
  EXPECT_EQ(parts.name, "b");
  EXPECT_EQ(parts.ext, ".t");
}

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-util-dos-XXXXXX";
    // mkdtemp fills in the XXXXXX in place; the chosen name is copied into dir_.
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(DosFiles, ExistCopyRemoveAndLength) {
  std::string a = dir_ + "/a.txt", b = dir_ + "/b.txt";
  std::ofstream(a) << "hello";
  std::ofstream(b) << "old contents";
  EXPECT_EQ(VekDos_FileExistQuiet(a.c_str()), 1);
  EXPECT_EQ(VekDos_FileExistQuiet((dir_ + "/A.TXT").c_str()), 1);  // names match without case
  EXPECT_EQ(VekDos_FileExistQuiet((dir_ + "/none").c_str()), 0);
  EXPECT_EQ(Util_FileLength(a.c_str()), 5);
  EXPECT_EQ(VekDos_CopyFile(a.c_str(), b.c_str()), 1);  // overwrites
  EXPECT_EQ(Util_FileLength(b.c_str()), 5);
  EXPECT_EQ(VekDos_RemoveFile(b.c_str()), 1);
  EXPECT_EQ(VekDos_FileExistQuiet(b.c_str()), 0);
  // A second remove finds nothing and returns 0. The length of a missing file is 0, the same as
  // for a null path.
  EXPECT_EQ(VekDos_RemoveFile(b.c_str()), 0);
  EXPECT_EQ(Util_FileLength(b.c_str()), 0);
  EXPECT_EQ(Util_FileLength(nullptr), 0);
}

TEST(VekDosTimeStampSec, WithinAYearOfStamps) {
  long stamp = VekDos_TimeStampSec();
  // 2678400 is 31 × 86400. The bounds run from 2764800 up to 59 + 3540 + 82800 + 2678400 +
  // 32140800 = 34905599.
  EXPECT_GE(stamp, 86400 + 2678400);
  EXPECT_LE(stamp, 59 + 60 * 59 + 3600 * 23 + 86400 * 31 + 2678400 * 12);
}

}  // namespace
