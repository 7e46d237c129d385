/*
 * Exercises writing and reading whole print-sheet files, each stored as the sheet's raw bytes and
 * read back unchanged whatever its version words. The failure cases check the exact stdout line
 * each function prints. They also check that a failed read leaves the caller's buffer as it was. A
 * failed write must leave the old file and no temporary file in the folder. Paths are given in the
 * suite's form and mapped by the kernel.
 */
#include "toolframe/printsheet/print_sheet_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "toolframe/printsheet/tests/test_support.h"

namespace {

TEST(PrintSheetFile, RandomRecordsRoundTripWhateverTheVersionWords) {
  TempDir tmp;
  std::mt19937 rng(2048);
  // 77 is neither known version, so the round trip shows the words are not checked on write or
  // read.
  const uint16_t versions[] = {200, 300, 77};
  for (int i = 0; i < 64; ++i) {
    VekPrintCondition sheet = RandomSheet(rng);
    sheet.version_first = versions[i % 3];
    sheet.version_second = versions[(i / 3) % 3];
    // With only four names, later records overwrite the earlier files.
    const std::string path = tmp.Path("S" + std::to_string(i % 4) + ".PST");  // also overwrites
    ASSERT_EQ(VekPrn_MakePrintSheet(path.c_str(), &sheet), 1);
    EXPECT_EQ(ReadBytes(path), std::string(reinterpret_cast<const char*>(&sheet), sizeof sheet));
    // back starts random so that a partial read would show up in the comparison.
    VekPrintCondition back = RandomSheet(rng);
    ASSERT_EQ(VekPrn_QueryPrintingSheet(path.c_str(), &back), 1);
    ASSERT_EQ(std::memcmp(&back, &sheet, sizeof sheet), 0) << "record " << i;
  }
  // Four entries after 64 writes show that each overwrite leaves nothing else behind.
  EXPECT_EQ(tmp.Entries().size(), 4u);  // no temporary file stays behind
}

// The path is the suite's CP932 text: the file on disk carries the UTF-8
// name, and a lookup that differs only in case finds it again.
TEST(PrintSheetFile, Cp932PathIsMappedByTheKernel) {
  TempDir tmp;
  std::mt19937 rng(5);
  VekPrintCondition sheet = RandomSheet(rng);
  const std::string path = tmp.dir() + "/表示図面.pst";
  ASSERT_EQ(VekPrn_MakePrintSheet(path.c_str(), &sheet), 1);
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"\xE8\xA1\xA8\xE7\xA4\xBA\xE5\x9B\xB3\xE9\x9D\xA2.pst"});
  VekPrintCondition back;
  // A backslash separator and an upper-case extension still find the file.
  ASSERT_EQ(VekPrn_QueryPrintingSheet((tmp.dir() + "\\表示図面.PST").c_str(), &back), 1);
  EXPECT_EQ(std::memcmp(&back, &sheet, sizeof sheet), 0);
}

TEST(PrintSheetFile, ShortOrMissingFileIsRefusedAndBufferUnchanged) {
  TempDir tmp;
  std::mt19937 rng(7);
  VekPrintCondition on_disk = RandomSheet(rng);
  const std::string short_path = tmp.Path("SHORT.PST");
  // The file is one byte short of a full sheet.
  WriteBytes(short_path, &on_disk, 2047);

  VekPrintCondition buffer = RandomSheet(rng);
  const VekPrintCondition before = buffer;
  StdoutCapture out;
  EXPECT_EQ(VekPrn_QueryPrintingSheet(short_path.c_str(), &buffer), 0);
  EXPECT_EQ(out.Text(), "VekPrn_QueryPrintingSheet fread Error\n");
  EXPECT_EQ(std::memcmp(&buffer, &before, sizeof buffer), 0);

  const std::string missing = tmp.Path("NONE.PST");
  StdoutCapture out2;
  EXPECT_EQ(VekPrn_QueryPrintingSheet(missing.c_str(), &buffer), 0);
  EXPECT_EQ(out2.Text(), "VekPrn_QueryPrintingSheet fopen Error [" + missing + "]\n");
  EXPECT_EQ(std::memcmp(&buffer, &before, sizeof buffer), 0);
}

TEST(PrintSheetFile, LongerFileGivesItsFirst2048Bytes) {
  TempDir tmp;
  std::mt19937 rng(8);
  std::string bytes(3000, 0);
  for (char& c : bytes) c = static_cast<char>(rng());
  const std::string path = tmp.Path("LONG.PST");
  WriteBytes(path, bytes.data(), bytes.size());
  VekPrintCondition sheet;
  ASSERT_EQ(VekPrn_QueryPrintingSheet(path.c_str(), &sheet), 1);
  // Bytes past the sheet's size are ignored.
  EXPECT_EQ(std::memcmp(&sheet, bytes.data(), sizeof sheet), 0);
}

TEST(PrintSheetFile, PathInMissingFolderGivesZeroLineAndNoFile) {
  TempDir tmp;
  std::mt19937 rng(9);
  VekPrintCondition sheet = RandomSheet(rng);
  const std::string path = tmp.Path("NOFOLDER/MANUAL.PS");
  StdoutCapture out;
  EXPECT_EQ(VekPrn_MakePrintSheet(path.c_str(), &sheet), 0);
  EXPECT_EQ(out.Text(), "VekPrn_MakePrintSheet fopen Error [" + path + "]\n");
  // The missing folder is not created, and nothing else appears either.
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(PrintSheetFile, FolderAtThePathKeepsItAndLeavesNoTemporary) {
  TempDir tmp;
  std::mt19937 rng(10);
  VekPrintCondition sheet = RandomSheet(rng);
  const std::string path = tmp.Path("ADIR");
  std::filesystem::create_directory(path);
  StdoutCapture out;
  EXPECT_EQ(VekPrn_MakePrintSheet(path.c_str(), &sheet), 0);
  EXPECT_EQ(out.Text(), "VekPrn_MakePrintSheet fopen Error [" + path + "]\n");
  // The folder stays as it was and no other entry appears.
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"ADIR"});
}

// A write that stops midway (the file-size limit of a child process) must
// keep the old sheet whole and leave no temporary file.
TEST(PrintSheetFile, WriteFailingMidwayKeepsOldFile) {
  TempDir tmp;
  std::mt19937 rng(11);
  const VekPrintCondition old_sheet = RandomSheet(rng);
  const VekPrintCondition new_sheet = RandomSheet(rng);
  const std::string path = tmp.Path("JOB.PST");
  ASSERT_EQ(VekPrn_MakePrintSheet(path.c_str(), &old_sheet), 1);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(stdout);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // In the child, stdout goes to the pipe and SIGXFSZ is ignored, so an over-limit write fails
  // with an error instead of ending the process. Files are capped at 1000 bytes, less than one
  // sheet.
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = VekPrn_MakePrintSheet(path.c_str(), &new_sheet);
    std::fflush(stdout);
    // _exit leaves without running the test framework's cleanup copied by fork; the exit status
    // carries the function's result.
    _exit(result);
  }
  close(fds[1]);
  std::string output;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit status 0 is the function's failure result.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output, "VekPrn_MakePrintSheet fread Error\n");
  // The old sheet's bytes are still there in full.
  EXPECT_EQ(ReadBytes(path), std::string(reinterpret_cast<const char*>(&old_sheet), sizeof old_sheet));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"JOB.PST"});
}

}  // namespace
