/*
 * Tests small helpers: sleep and error mode, global memory blocks, BMP header kinds, file size
 * with its error line, program path qualification and the module folder, spawning a child program,
 * and creating temporary files. TempDir gives each test a fresh folder under /tmp and removes it
 * afterwards. The spawn tests read back the file named in KERNELTEST_OUT, where the child writes
 * its arguments. The temporary-file tests create their files under a TempRoot's tmp/0 folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "drawlib/bmp_kind.h"
#include "drawlib/global_mem.h"
#include "drawlib/programs.h"
#include "drawlib/system_calls.h"
#include "drawlib/temp_files.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "toolframe/dos_files.h"
#include "toolframe/mem_blocks.h"
#include "toolframe/tests/temp_root.h"

namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-util-drawlib-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place; dir_ keeps a copy of the result.
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string dir_;
};

TEST(SmallSystem, SleepErrorModeAndPlatform) {
  EXPECT_EQ(Sys_Sleep(1), 0);
  UINT before = SetErrorMode(0);
  EXPECT_EQ(Sys_SetErrorMode(), 0u);
  // Sys_SetErrorMode returned the previous mode of 0 and set these two flags; restoring the old
  // mode reads them back.
  EXPECT_EQ(SetErrorMode(before), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(Os_IsNT(), 1);
}

TEST(GlobalMem, AllocZeroReallocAndFree) {
  // 16 × 4 = 64 bytes, each zero.
  auto* zero = static_cast<unsigned char*>(Mem_GlobalAllocZero(16, 4));
  ASSERT_TRUE(zero);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(zero[i], 0);
  std::memcpy(zero, "keep", 4);
  // Growing keeps the contents, and the block stays a global block of exactly the requested size.
  auto* grown = static_cast<char*>(Mem_ReAlloc(zero, 100000));
  ASSERT_TRUE(grown);
  EXPECT_EQ(std::memcmp(grown, "keep", 4), 0);
  EXPECT_NE(Mem_IsValidBlock(grown), 0);
  EXPECT_EQ(GlobalSize(grown), 100000u);
  Mem_Free(grown);

  // A null block makes Mem_ReAlloc allocate a new global block.
  void* fresh = Mem_ReAlloc(nullptr, 10);
  EXPECT_NE(Mem_IsValidBlock(fresh), 0);
  Mem_Free(fresh);

  auto* heap = static_cast<char*>(std::malloc(4));
  std::memcpy(heap, "heap", 4);
  // A malloc block stays a heap block, not a global one, yet Mem_Free still takes it.
  heap = static_cast<char*>(Mem_ReAlloc(heap, 4096));  // stays a run-time heap block
  ASSERT_TRUE(heap);
  EXPECT_EQ(std::memcmp(heap, "heap", 4), 0);
  EXPECT_EQ(Mem_IsValidBlock(heap), 0);
  Mem_Free(heap);

  // SIZE_MAX / 2 × 4 overflows size_t, and the call gives null.
  EXPECT_EQ(Mem_GlobalAllocZero(SIZE_MAX / 2, 4), nullptr);
}

TEST_F(TempDir, BmpHeaderKinds) {
  // A 14-byte file header starting with "BM", then the info header size as 4 little-endian bytes
  // at offset 14, then 40 zero bytes.
  auto bmp = [](uint32_t header_size) {
    std::string bytes = "BM" + std::string(12, '\0');
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((header_size >> (8 * i)) & 0xFF);
    return bytes + std::string(40, '\0');
  };
  struct Case {
    std::string bytes;
    int kind;
  } cases[] = {
      {bmp(40), kBmpWindows}, {bmp(12), kBmpOs2Core}, {bmp(64), kBmpOs2V2},
      {bmp(108), kBmpOtherSize}, {"XM" + bmp(40).substr(2), kBmpNotBmp},
      {"B", kBmpNotBmp},   {"", kBmpNotBmp},          {"BM\1\2", kBmpOtherSize},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string path = Write("f" + std::to_string(i++) + ".bmp", c.bytes);
    // Only the "BM" signature decides BMP or not: "BM\1\2" is too short for a size field yet
    // counts as another size. i was already incremented, so the message shows the 1-based case
    // number.
    EXPECT_EQ(Bmp_QueryHeaderKind(path.c_str()), c.kind) << i;
  }
  // A missing file and a null path give their own codes, distinct from "not a BMP".
  EXPECT_EQ(Bmp_QueryHeaderKind((dir_ + "/missing.bmp").c_str()), -9003);
  EXPECT_EQ(Bmp_QueryHeaderKind(nullptr), -9682);
}

TEST_F(TempDir, FileSizeAndItsMessage) {
  std::string empty = Write("empty", "");
  std::string five = Write("five", "12345");
  std::string missing = dir_ + "/missing";
  struct Case {
    std::string path;
    int64_t size;
    bool message;
  } cases[] = {{empty, 0, false}, {five, 5, false}, {missing, 0, true}};
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(VekDos_FileSize(c.path.c_str()), c.size) << c.path;
    std::string printed = testing::internal::GetCapturedStdout();
    // Only the missing file prints a line; an empty file also gives 0 but stays silent.
    EXPECT_EQ(printed, c.message ? "VekDos_FileSize Error [" + c.path + "]\n" : "") << c.path;
  }
}

// Only a bare name gets the program folder; a drive, a folder part or an absolute path is left as
// it is.
TEST(ExePaths, QualifyPathTable) {
  std::string folder = Kernel_ProgramFolder();
  struct Case {
    const char* path;
    std::string out;
  } cases[] = {
      {"IMG2DIB.EXE", folder + "/IMG2DIB.EXE"},
      {"C:\\bin\\IMG2DIB.EXE", "C:\\bin\\IMG2DIB.EXE"},
      {"C:IMG2DIB.EXE", "C:IMG2DIB.EXE"},
      {"sub\\IMG2DIB.EXE", "sub\\IMG2DIB.EXE"},
      {"/usr/bin/x", "/usr/bin/x"},
  };
  for (const auto& c : cases) {
    char path[4096];
    std::strcpy(path, c.path);
    // The result is 1 even when the path is left unchanged.
    EXPECT_EQ(Exe_QualifyPath(path, sizeof path), 1);
    EXPECT_EQ(std::string(path), c.out);
  }
  char small[8] = "A.EXE";
  // The folder prefix cannot fit in 8 bytes, so the call fails and leaves the buffer untouched.
  EXPECT_EQ(Exe_QualifyPath(small, sizeof small), 0);
  EXPECT_STREQ(small, "A.EXE");
}

TEST(ExePaths, ModuleDirAndName) {
  char dir[4096], name[4096];
  // dir ends with a separator, so dir + name rebuilds the module's file name.
  ASSERT_EQ(Exe_GetModuleDir(dir, name, sizeof dir), 1);
  EXPECT_STREQ(name, "drawlib_tests");
  size_t n = std::strlen(dir);
  ASSERT_GT(n, 0u);
  EXPECT_TRUE(dir[n - 1] == '\\' || dir[n - 1] == '/') << dir;
  char module[4096];
  ASSERT_GT(GetModuleFileName(0, module, sizeof module), 0u);
  EXPECT_EQ(std::string(dir) + name, module);
  // A null dir is allowed; a 4-byte dir buffer fails and is left empty.
  EXPECT_EQ(Exe_GetModuleDir(nullptr, name, sizeof name), 1);
  char small[4];
  EXPECT_EQ(Exe_GetModuleDir(small, nullptr, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

class ExeSpawnIntegration : public TempDir {};

// Arguments reach the child exactly as given: blanks, quotes, a trailing
// backslash, a double-byte character ending in 0x5C and an empty argument.
TEST_F(ExeSpawnIntegration, ChildSeesExactlyTheArguments) {
  std::string out = dir_ + "/args.txt";
  setenv("KERNELTEST_OUT", out.c_str(), 1);
  struct Case {
    const char* code;
    intptr_t exit_code;
  } cases[] = {{"7", 7}, {"-1", -1}, {"0", 0}};
  // The last argument is the exit code the child returns; the child writes each argument in
  // brackets on its own line, the program name first.
  for (const auto& c : cases) {
    intptr_t result = Exe_Spawn(0, "KERNELTEST-CHILD.EXE", "KERNELTEST-CHILD.EXE", "a b", "say \"hi\"",
                                "C:\\TMP\\", "\x95\x5C", "", c.code, nullptr);
    EXPECT_EQ(result, c.exit_code);
    std::ifstream in(out, std::ios::binary);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), std::string("[KERNELTEST-CHILD.EXE]\n[a b]\n[say \"hi\"]\n[C:\\TMP\\]\n[\x95\x5C]\n[]\n[") +
                              c.code + "]\n");
  }
  unsetenv("KERNELTEST_OUT");
}

TEST_F(ExeSpawnIntegration, NoWaitGivesAHandleAndMissingProgramFails) {
  std::string out = dir_ + "/args.txt";
  setenv("KERNELTEST_OUT", out.c_str(), 1);
  // Mode 1 returns a process handle at once; crt_cwait then collects exit code 3.
  intptr_t process = Exe_Spawn(1, "kerneltest-child", "kerneltest-child", "3", nullptr);
  ASSERT_GT(process, 0);
  int code = -100;
  EXPECT_EQ(crt_cwait(&code, process, 0), process);
  EXPECT_EQ(code, 3);
  unsetenv("KERNELTEST_OUT");
  // A program that cannot be started gives -1.
  EXPECT_EQ(Exe_Spawn(0, "NO-SUCH-PROGRAM.EXE", "NO-SUCH-PROGRAM.EXE", nullptr), -1);
}

TEST(TmpFileCreate, ExtensionGivesAnEmptyFile) {
  TempRoot root;
  char path[MAX_PATH];
  // The file starts as a .TMP and is renamed to the extension given.
  ASSERT_EQ(TmpFile_Create(0, "IDL", path), 1);
  std::string name = path;
  EXPECT_EQ(name.substr(name.size() - 4), ".IDL") << name;
  EXPECT_EQ(VekDos_FileExistQuiet(path), 1);
  EXPECT_EQ(Util_FileLength(path), 0);
  size_t files = 0;
  // Exactly one file remains in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(root.dir() + "/tmp/0")) {
    EXPECT_EQ(entry.path().extension(), ".IDL");  // the .TMP it started from is gone
    ++files;
  }
  EXPECT_EQ(files, 1u);

  ASSERT_EQ(TmpFile_Create(0, nullptr, path), 1);  // no extension: the kernel's name
  EXPECT_EQ(std::string(path).substr(std::strlen(path) - 4), ".TMP");
}

// Every "XXXX.IDL" name is taken: the renames fail because the name exists,
// so it tries 51 new temporary files and then gives up, leaving none.
TEST(TmpFileCreate, GivesUpWhenEveryNameIsTaken) {
  TempRoot root;
  char folder[MAX_PATH];
  ASSERT_TRUE(VekIni_GetTmpDir(0, folder));
  std::string native = root.dir() + "/tmp/0/";
  // Creates all 65536 names from 0000.IDL to FFFF.IDL.
  for (unsigned n = 0; n <= 0xFFFF; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04X.IDL", n);
    std::ofstream(native + name);
  }
  char path[MAX_PATH] = "junk";
  // Failure empties the output path, and no temporary file is left behind.
  EXPECT_EQ(TmpFile_Create(0, "IDL", path), 0);
  EXPECT_STREQ(path, "");
  size_t tmp_files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(native))
    if (entry.path().extension() != ".IDL") ++tmp_files;
  EXPECT_EQ(tmp_files, 0u);
}

TEST(TmpFileCreate, TooLongExtensionFailsAtOnceLeavingNoFile) {
  TempRoot root;
  char folder[MAX_PATH];
  ASSERT_TRUE(VekIni_GetTmpDir(0, folder));
  // "<folder>\XXXX." plus the extension: exactly 259 bytes fit, 260 do not.
  size_t room = 259 - std::strlen(folder) - 1 - 4 - 1;
  std::string fits(room, 'E'), too_long(room + 1, 'E');
  char path[MAX_PATH] = "junk";
  EXPECT_EQ(TmpFile_Create(0, too_long.c_str(), path), 0);
  EXPECT_STREQ(path, "");
  EXPECT_TRUE(std::filesystem::is_empty(root.dir() + "/tmp/0"));
  ASSERT_EQ(TmpFile_Create(0, fits.c_str(), path), 1);
  // A path of exactly 259 bytes is accepted.
  EXPECT_EQ(std::strlen(path), 259u);
}

}  // namespace
