#include "spooler/dos_delete.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel/files.h"
#include "temp_root.h"

namespace {

// Native (UTF-8) spelling of "ソ", whose CP932 trail byte is 0x5C.
const std::string kSoNative = reinterpret_cast<const char*>(u8"ソ");

TEST(VekDosDeleteTest, WildcardDeletesMatchingFilesReadOnlyToo) {
  TempRoot root;
  root.MakeFolder("work/x.tmp");  // a folder that matches stays
  root.MakeFile("work/a.TMP");
  root.MakeFile("work/b.tmp");
  root.MakeReadOnly("work/b.tmp");
  root.MakeFile("work/keep.txt");
  root.MakeFolder(kSoNative);
  root.MakeFile(kSoNative + "/c.tmp");

  // DeleteWild returns 1 on success. "*.tmp" also takes a.TMP, so matching ignores case.
  EXPECT_EQ(VekDos_DeleteWild("C:\\work\\*.tmp"), 1);
  EXPECT_FALSE(root.Exists("work/a.TMP"));
  EXPECT_FALSE(root.Exists("work/b.tmp"));
  EXPECT_TRUE(root.Exists("work/keep.txt"));
  EXPECT_TRUE(root.Exists("work/x.tmp"));

  EXPECT_EQ(VekDos_DeleteWild("C:\\ソ\\*.TMP"), 1);
  EXPECT_FALSE(root.Exists(kSoNative + "/c.tmp"));

  // Result 0 covers a missing folder, a file used as a folder and a null pattern.
  EXPECT_EQ(VekDos_DeleteWild("C:\\missing\\*.tmp"), 0);
  EXPECT_EQ(VekDos_DeleteWild("C:\\work\\keep.txt\\*"), 0);  // a file is no folder
  EXPECT_EQ(VekDos_DeleteWild(nullptr), 0);
  EXPECT_TRUE(root.Exists("work/keep.txt"));
}

TEST(VekDosDeleteTest, WildcardDeleteNeverMovesTheCurrentFolder) {
  TempRoot root;
  root.MakeFolder("rel");
  root.MakeFile("rel/r.txt");
  root.MakeFolder("work");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_TRUE(SetCurrentDirectory("C:\\rel"));

  std::atomic<bool> done{false};
  std::atomic<int> opens{0}, failures{0};
  // The reader opens "r.txt" relative to the current folder C:\rel. If DeleteWild switched the
  // current folder even for a moment, an open would fail and raise failures.
  std::thread reader([&] {
    while (!done) {
      HANDLE file = CreateFile("r.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
      if (file == INVALID_HANDLE_VALUE) ++failures;
      else CloseHandle(file);
      ++opens;
    }
  });
  // The loop runs at least 300 deletes and keeps going until the reader has made 300 opens, so the
  // two really overlap. i % 5 recreates one of five names each round.
  for (int i = 0; i < 300 || opens < 300; ++i) {
    root.MakeFile("work/f" + std::to_string(i % 5) + ".tmp");
    ASSERT_EQ(VekDos_DeleteWild("C:\\work\\*.tmp"), 1);
  }
  done = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  char current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(sizeof current, current), 0u);
  // The current folder must also be unchanged after all the deletes.
  EXPECT_STREQ(current, "C:\\rel");
  ASSERT_EQ(chdir(saved), 0);
}

TEST(VekDosDeleteTest, FolderDeleteRemovesEverythingReadOnlyIncluded) {
  TempRoot root;
  root.MakeFile("tree/a.txt");
  root.MakeFolder("tree/sub/deeper");
  root.MakeFile("tree/sub/ro.txt");
  root.MakeReadOnly("tree/sub/ro.txt");
  root.MakeFile("tree/sub/deeper/f");
  root.MakeFolder("tree/empty");
  root.MakeFile("tree2/stays");  // a neighbour whose name starts alike

  // The trailing backslash is accepted, and the result is 0 on success.
  EXPECT_EQ(VekDos_DeleteDir("C:\\tree\\", 0), 0);
  EXPECT_FALSE(root.Exists("tree"));
  EXPECT_TRUE(root.Exists("tree2/stays"));
}

TEST(VekDosDeleteTest, FolderDeleteTracesItsSteps) {
  TempRoot root;
  root.MakeFile("t/a.txt");
  root.MakeFile("t/s/b.txt");
  testing::internal::CaptureStdout();
  // With kVekDelTrace each file prints as DEL. Each folder prints as Delete Dir only after its
  // contents, deepest first. A missing folder prints "Not found [...]Directory" and gives result
  // 3.
  int result = VekDos_DeleteDir("C:\\t", kVekDelTrace);
  int missing = VekDos_DeleteDir("C:\\gone", kVekDelTrace);
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(missing, 3);
  EXPECT_EQ(trace,
            "DEL [C:\\t\\a.txt]\n"
            "DEL [C:\\t\\s\\b.txt]\n"
            "Delete Dir [C:\\t\\s]\n"
            "Delete Dir [C:\\t]\n"
            "Not found [C:\\gone]Directory\n");
}

TEST(VekDosDeleteTest, FolderDeleteOfWhatIsNotThereDeletesNothing) {
  TempRoot root;
  root.MakeFile("file.txt");
  root.MakeFolder("sub");
  struct Case {
    const char* path;
    int result;
  } cases[] = {
      {"C:\\missing", 3},
      {"C:\\missing\\deeper\\", 3},
      {"C:\\file.txt", 3},  // a file is no folder
      {"C:\\", 3},          // a drive's own folder is never deleted
      {"C:\\*", 123},
      {"C:\\sub\\..", 123},  // never the folder above
      {"C:\\sub\\.\\", 123},
      {"", 87},
      {nullptr, 87},
  };
  // 3 comes back for a missing path, a file or the drive's own folder. 123 comes back for
  // wildcards and . or .. parts, and 87 for an empty or null path. The checks after the loop show
  // that none of these calls removed anything, including the root's vek.conf.
  for (const auto& c : cases) EXPECT_EQ(VekDos_DeleteDir(c.path, 0), c.result) << (c.path ? c.path : "(null)");
  EXPECT_TRUE(root.Exists("file.txt"));
  EXPECT_TRUE(root.Exists("sub"));
  EXPECT_TRUE(root.Exists("vek.conf"));
}

TEST(VekDosDeleteTest, TreeDeleteGoesIntoSubFoldersOnlyWhenAsked) {
  TempRoot root;
  root.MakeFile("t/a.txt");
  root.MakeFile("t/s/b.txt");
  // Without kVekDelSubFolders only the files directly in t go. With it, the subfolder s goes too,
  // but t itself stays.
  EXPECT_EQ(VekDos_DeleteTree("C:\\t\\*.*", 0), 0);
  EXPECT_FALSE(root.Exists("t/a.txt"));
  EXPECT_TRUE(root.Exists("t/s/b.txt"));
  EXPECT_EQ(VekDos_DeleteTree("C:\\t\\*.*", kVekDelSubFolders), 0);
  EXPECT_FALSE(root.Exists("t/s"));
  EXPECT_TRUE(root.Exists("t"));

  root.MakeFile("f/one.wf");
  root.MakeFile("f/two.txt");
  EXPECT_EQ(VekDos_DeleteFiles("C:\\f\\*.WF", 0), 0);
  EXPECT_FALSE(root.Exists("f/one.wf"));
  EXPECT_TRUE(root.Exists("f/two.txt"));
  EXPECT_EQ(VekDos_DeleteFiles("C:\\f\\", 0), 0);  // an empty name means every file
  EXPECT_FALSE(root.Exists("f/two.txt"));
  // A missing folder gives 3, while a pattern that matches nothing is still 0.
  EXPECT_EQ(VekDos_DeleteFiles("C:\\nothere\\*.*", 0), 3);
  EXPECT_EQ(VekDos_DeleteFiles("C:\\f\\*.none", 0), 0);
}

// Links inside the folder, to a folder and to a file outside it, and the
// folder given being a link: each link goes, what it points to stays.
TEST(VekDosDeleteTest, FolderDeleteRemovesLinksWithoutFollowingThem) {
  TempRoot root;
  root.MakeFile("other/keep.txt");
  root.MakeFile("other/deeper/keep2.txt");
  root.MakeFile("lone.txt");
  root.MakeFile("meta/own.txt");
  std::filesystem::create_directory_symlink(root.Native("other"), root.Native("meta/to-other"));
  std::filesystem::create_symlink(root.Native("lone.txt"), root.Native("meta/to-lone"));
  std::filesystem::create_directory_symlink(root.Native("other"), root.Native("alias"));

  // Deleting meta removes the links inside it. alias is itself a link to other, and deleting it
  // removes only the link.
  EXPECT_EQ(VekDos_DeleteDir("C:\\meta", 0), 0);
  EXPECT_FALSE(root.Exists("meta"));
  EXPECT_EQ(VekDos_DeleteDir("C:\\alias", 0), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(root.Native("alias")));
  EXPECT_TRUE(root.Exists("other/keep.txt"));
  EXPECT_TRUE(root.Exists("other/deeper/keep2.txt"));
  EXPECT_TRUE(root.Exists("lone.txt"));

  root.MakeFile("t/own.txt");
  std::filesystem::create_directory_symlink(root.Native("other"), root.Native("t/to-other"));
  // The tree delete removes the link entry t/to-other without going into the folder it points to.
  EXPECT_EQ(VekDos_DeleteTree("C:\\t\\*.*", kVekDelSubFolders), 0);
  EXPECT_FALSE(root.Exists("t/own.txt"));
  EXPECT_FALSE(std::filesystem::is_symlink(root.Native("t/to-other")));
  EXPECT_TRUE(root.Exists("other/deeper/keep2.txt"));
}

// Native names holding what a Windows name cannot (backslashes that would
// read as separators, a colon, a wildcard) are passed over: nothing above
// or beside the folder is reached, and the folder stays with them in it.
TEST(VekDosDeleteTest, NativeNamesAWindowsNameCannotHoldArePassedOver) {
  TempRoot root;
  root.MakeFile("target.txt");
  root.MakeFile("a/target.txt");
  root.MakeFile("a/b/c/..\\..\\target.txt");
  root.MakeFile("a/b/c/..\\..\\..\\target.txt");
  root.MakeFile("a/b/c/x:y");
  root.MakeFile("a/b/c/*");
  root.MakeFile("a/b/c/own.txt");
  root.MakeFile("a/b/c/" + kSoNative + ".txt");  // a trail byte 0x5C is no separator

  EXPECT_EQ(VekDos_DeleteDir("C:\\a\\b", 0), 0);  // what it could not remove is no error without kVekDelStopOnError
  // c stays because the names that could not be removed are still in it.
  EXPECT_TRUE(root.Exists("a/b/c"));
  EXPECT_TRUE(root.Exists("target.txt"));
  EXPECT_TRUE(root.Exists("a/target.txt"));
  EXPECT_TRUE(root.Exists("a/b/c/..\\..\\target.txt"));
  EXPECT_TRUE(root.Exists("a/b/c/x:y"));
  EXPECT_TRUE(root.Exists("a/b/c/*"));
  EXPECT_FALSE(root.Exists("a/b/c/own.txt"));
  EXPECT_FALSE(root.Exists("a/b/c/" + kSoNative + ".txt"));

  // Later wildcard and file deletes on c also succeed, yet still pass over "*" and the names that
  // would escape the folder.
  EXPECT_EQ(VekDos_DeleteWild("C:\\a\\b\\c\\*"), 1);
  EXPECT_EQ(VekDos_DeleteFiles("C:\\a\\b\\c\\*.*", 0), 0);
  EXPECT_TRUE(root.Exists("target.txt"));
  EXPECT_TRUE(root.Exists("a/target.txt"));
  EXPECT_TRUE(root.Exists("a/b/c/*"));
}

}  // namespace
