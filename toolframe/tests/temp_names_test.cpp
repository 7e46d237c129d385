/*
 * Tests the temporary-name helpers on a throw-away suite root. The names point into a machine's
 * temporary folder and are only handed out, not created, except by TmpFile_GetTempFileName, which
 * makes an empty .TMP file. A fake process id narrows the numbers a process may use to 512, so the
 * tests can use them all up, free one, and reach the fall-back names that carry the process id.
 * The last test forks two children that take names and create them exclusively at the same time,
 * then checks that their written lists never overlap.
 */
#include "toolframe/temp_names.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "toolframe/dos_files.h"
#include "toolframe/tests/temp_root.h"

namespace {

// Counts the entries of a native folder, to see which calls leave files behind.
size_t FilesIn(const std::string& native_dir) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(native_dir)) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST(TmpFileNames, UniqueNamesCreateNothing) {
  TempRoot root;
  char folder[MAX_PATH];
  ASSERT_TRUE(VekIni_GetTmpDir(0, folder));
  char a[MAX_PATH], b[MAX_PATH];
  // 1 means a name was given; it is only a candidate, and the checks below confirm that no file
  // exists for it.
  ASSERT_EQ(TmpFile_UniqueName(0, a), 1);
  ASSERT_EQ(TmpFile_UniqueNameExt(0, b, ".IDL"), 1);
  std::string sa = a, sb = b;
  EXPECT_EQ(sa.rfind(std::string(folder) + "\\", 0), 0u) << sa;
  EXPECT_EQ(sa.substr(sa.size() - 3), ".WF");
  EXPECT_EQ(sb.substr(sb.size() - 4), ".IDL");
  // The part between the folder's backslash and the three-character ".WF" extension is at most 8
  // characters long.
  EXPECT_LE(sa.size() - std::strlen(folder) - 1 - 3, 8u);  // at most 8 hex digits
  EXPECT_EQ(VekDos_FileExistQuiet(a), 0);
  // Machine 0's folder under the root's tmp stays empty after both calls.
  EXPECT_EQ(FilesIn(root.dir() + "/tmp/0"), 0u);
}

TEST(TmpFileNames, GetTempFileNameCreatesAnEmptyFile) {
  TempRoot root;
  char name[MAX_PATH];
  ASSERT_EQ(TmpFile_GetTempFileName(101, name), 1);
  EXPECT_EQ(VekDos_FileExistQuiet(name), 1);
  EXPECT_EQ(Util_FileLength(name), 0);
  EXPECT_EQ(std::string(name).substr(std::strlen(name) - 4), ".TMP") << name;
  EXPECT_EQ(FilesIn(root.dir() + "/tmp/101"), 1u);
}

TEST(TmpFileNames, NoRootGivesEmptyText) {
  TempRoot root;
  // With VEK_ROOT pointing at a folder that does not exist and the configuration reloaded, there
  // is no temporary folder to name into.
  setenv("VEK_ROOT", (root.dir() + "/missing").c_str(), 1);
  Kernel_ConfigReload();
  // The buffer starts with junk, to show that failure returns 0 and clears it to empty text.
  char name[MAX_PATH] = "junk";
  EXPECT_EQ(TmpFile_UniqueName(0, name), 0);
  EXPECT_STREQ(name, "");
  strcpy(name, "junk");
  EXPECT_EQ(TmpFile_GetTempFileName(0, name), 0);
  EXPECT_STREQ(name, "");
}

// Takes a name and creates the file, as a caller of the names would.
std::string TakeAndCreate(int machine_id) {
  char name[MAX_PATH];
  if (!TmpFile_UniqueName(machine_id, name)) return "";
  // CREATE_NEW fails on an existing file, so a name handed out twice would show up here as an
  // empty result.
  HANDLE file = CreateFile(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return "";
  CloseHandle(file);
  return name;
}

// Sets the process id the name helpers use for as long as the object lives, and sets it back to 0
// when the object goes out of scope, so later tests are not affected.
struct FakeProcessId {
  explicit FakeProcessId(unsigned long pid) { TmpFile_SetProcessIdForTests(pid); }
  ~FakeProcessId() { TmpFile_SetProcessIdForTests(0); }
};

// A large process id leaves 512 numbers; once they are all taken and some
// are freed again out of order, the free ones are found rather than falling
// back to time-stamp names.
TEST(TmpFileNames, LargeProcessIdFindsAFreedNumberAnywhereInItsRange) {
  TempRoot root;
  FakeProcessId fake(0x3ABCDE);
  std::vector<std::string> taken;
  // Each name is created before the next one is asked for, so all 512 end up in use, and none may
  // have the fall-back '-' form.
  for (int i = 0; i < 512; ++i) {
    taken.push_back(TakeAndCreate(0));
    ASSERT_FALSE(taken.back().empty()) << i;
    ASSERT_EQ(taken.back().find('-'), std::string::npos) << taken.back();
  }
  ASSERT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), 512u);
  // After one number in the middle of the range is freed, the next name must reuse exactly that
  // number.
  ASSERT_TRUE(DeleteFile(taken[300].c_str()));
  char name[MAX_PATH];
  ASSERT_EQ(TmpFile_UniqueName(0, name), 1);
  EXPECT_EQ(std::string(name), taken[300]);
}

// With every number taken, the fall-back names carry the process id, so two
// processes in the same second never get the same one.
TEST(TmpFileNames, FallBackNamesCarryTheProcessId) {
  TempRoot root;
  std::string fallback[2];
  const unsigned long pids[2] = {0x3ABCDE, 0x3ABCDF};
  for (int p = 0; p < 2; ++p) {
    FakeProcessId fake(pids[p]);
    // Fills all 512 numbers of this process id, so the next call has to fall back.
    for (int i = 0; i < 512; ++i) ASSERT_FALSE(TakeAndCreate(0).empty()) << i;
    char name[MAX_PATH];
    ASSERT_EQ(TmpFile_UniqueName(0, name), 1);
    fallback[p] = name;
    char tail[32];
    std::snprintf(tail, sizeof tail, "-%lX.WF", pids[p]);
    EXPECT_NE(fallback[p].find(tail), std::string::npos) << fallback[p];
    // The fall-back name, like the others, is not created.
    EXPECT_EQ(VekDos_FileExistQuiet(name), 0);
  }
  EXPECT_NE(fallback[0], fallback[1]);
}

// Two processes take names at once and create each exclusively: no name is
// ever handed to both.
TEST(TmpFileNamesIntegration, TwoProcessesNeverShareAName) {
  TempRoot root;
  constexpr int kNames = 2000;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    // Each child writes the names it created to its own list file and exits with 2 or 3 at the
    // first failure, so the parent sees the failure in the exit status; _exit skips the test
    // framework's exit handling in the child.
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      std::ofstream list(root.dir() + "/names" + std::to_string(c));
      for (int i = 0; i < kNames; ++i) {
        char name[MAX_PATH];
        if (!TmpFile_UniqueName(0, name)) _exit(2);
        HANDLE file = CreateFile(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
        if (file == INVALID_HANDLE_VALUE) _exit(3);
        CloseHandle(file);
        list << name << "\n";
      }
      list.close();
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  std::set<std::string> names;
  for (int c = 0; c < 2; ++c) {
    std::ifstream list(root.dir() + "/names" + std::to_string(c));
    // insert returns false for a name already in the set, which would mean both children got it.
    for (std::string line; std::getline(list, line);) EXPECT_TRUE(names.insert(line).second) << line;
  }
  EXPECT_EQ(names.size(), 2u * kNames);
  // Every created file is still there: 4000 in machine 0's folder.
  EXPECT_EQ(FilesIn(root.dir() + "/tmp/0"), 2u * kNames);
}

}  // namespace
