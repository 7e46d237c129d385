/*
 * Tests folder searches over a TempRoot tree in which C: maps to the temporary root and one folder
 * has a multibyte name. VekFind_Open, VekFind_Next and VekFind_Close form the wider search, which
 * filters by kind and drops names beginning with ".". The VekDos_Find walks keep the dot entries
 * and list files and folders separately.
 */
#include "spooler/find_search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "spooler/dos_find.h"
#include "temp_root.h"

namespace {

const std::string kSoNativeName = reinterpret_cast<const char*>(u8"ソ");

// Collects every name of one search. At each step it checks that the full path is folder plus name
// and that the find data holds the same name. Once the search has ended, Next keeps answering 0.
std::vector<std::string> Names(const char* pattern, int mode) {
  std::vector<std::string> names;
  VekFindSearch* search = VekFind_Open(pattern, mode);
  EXPECT_NE(search, nullptr);
  char full[MAX_PATH], folder[kVekFindPrefixSize], name[MAX_PATH];
  WIN32_FIND_DATA data;
  while (VekFind_Next(search, full, folder, name, &data)) {
    EXPECT_EQ(std::string(full), std::string(folder) + name);
    EXPECT_STREQ(data.cFileName, name);
    names.push_back(name);
  }
  EXPECT_EQ(VekFind_Next(search, full, nullptr, nullptr, nullptr), 0);  // stays at the end
  VekFind_Close(search);
  return names;
}

class VekFindTest : public testing::Test {
 protected:
  void SetUp() override {
    root_.MakeFolder("b");
    root_.MakeFolder("a/s1");
    root_.MakeFile("a/f1.txt");
    root_.MakeFile("a/.hidden");
    root_.MakeFolder(kSoNativeName);
  }
  TempRoot root_;
};

TEST_F(VekFindTest, FoldersOfADriveRootWithoutDotEntries) {
  // The drive root lists its three folders in this order, and its only file is the vek.conf that
  // TempRoot writes.
  EXPECT_EQ(Names("C:\\*", kVekFindFolders), (std::vector<std::string>{"a", "b", "ソ"}));
  EXPECT_EQ(Names("C:\\*", kVekFindFiles), (std::vector<std::string>{"vek.conf"}));
  // In a sub-folder the kernel lists "." and ".."; the search skips them
  // and every other name beginning with ".".
  EXPECT_EQ(Names("C:\\a\\*", kVekFindAll), (std::vector<std::string>{"f1.txt", "s1"}));
}

TEST_F(VekFindTest, FullPathsCarryThePatternsFolder) {
  VekFindSearch* search = VekFind_Open("C:\\a\\*.TXT", kVekFindAll);
  ASSERT_NE(search, nullptr);
  char full[MAX_PATH];
  ASSERT_EQ(VekFind_Next(search, full, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(full, "C:\\a\\f1.txt");
  VekFind_Close(search);

  // An empty or null pattern gives no search. A missing folder gives an open search that yields no
  // names. Next on a null search answers 0.
  EXPECT_EQ(VekFind_Open("", 0), nullptr);
  EXPECT_EQ(VekFind_Open(nullptr, 0), nullptr);
  EXPECT_EQ(Names("C:\\missing\\*", kVekFindAll), std::vector<std::string>{});
  EXPECT_EQ(VekFind_Next(nullptr, full, nullptr, nullptr, nullptr), 0);
}

// The folder walk keeps "." and "..", and the file walk keeps ".hidden". A pattern that matches
// only a folder makes the file walk fail and empty name. A folder walk with no match fails as
// well.
TEST_F(VekFindTest, FilesOnlyAndFoldersOnlyWalks) {
  char name[MAX_PATH];
  HANDLE search = VekDos_FindFirstDir("C:\\a\\*", name);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> folders{name};
  while (VekDos_FindNextDir(search, name)) folders.push_back(name);
  VekDos_FindClose(search);
  EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "s1"}));

  search = VekDos_FindFirstFile("C:\\a\\*", name);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> files{name};
  while (VekDos_FindNextFile(search, name)) files.push_back(name);
  VekDos_FindClose(search);
  EXPECT_EQ(files, (std::vector<std::string>{".hidden", "f1.txt"}));

  EXPECT_EQ(VekDos_FindFirstFile("C:\\a\\s*", name), INVALID_HANDLE_VALUE);  // only a folder matches
  EXPECT_STREQ(name, "");
  EXPECT_EQ(VekDos_FindFirstDir("C:\\b\\*.txt", name), INVALID_HANDLE_VALUE);
}

}  // namespace
