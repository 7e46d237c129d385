// The frame file: records counted by rounding, written back whole or not at
// all.
#include "tools/frame/frame_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolframe/tests/scratch_root.h"

namespace {

// Make writes FRAME.WF into the scratch root's directory but passes the code the path C:\FRAME.WF;
// the tests rely on that path reaching the same file.
class FrameFile : public ::testing::Test {
 protected:
  // A file of n bytes, byte i holding i % 251 + 1.
  std::string Make(size_t n) {
    std::vector<char> bytes(n);
    // The pattern i % 251 + 1 is never zero, so any zero byte in a block that was read can only be
    // padding past the file's end.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 251 + 1);
    std::ofstream(root_.dir() + "/FRAME.WF", std::ios::binary).write(bytes.data(), n);
    return "C:\\FRAME.WF";
  }
  std::vector<char> Bytes() {
    std::ifstream in(root_.dir() + "/FRAME.WF", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Files beside the frame file other than those the root starts with.
  int Leftovers() {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(root_.dir())) {
      std::string name = e.path().filename();
      // The root starts with vek.conf, run and the frame file; anything else, such as a temporary
      // file left by a write, counts as a leftover.
      n += name != "vek.conf" && name != "run" && name != "FRAME.WF";
    }
    return n;
  }
  tftest::ScratchRoot root_{"vek-frame-file-test"};
};

TEST_F(FrameFile, RecordsAreTheSizeRoundedToWholeRecords) {
  struct Case {
    size_t size;
    int count;
  } cases[] = {{3 * 3210, 3}, {3 * 3210 + 1700, 4}, {3 * 3210 + 1000, 3}, {1000, 0}, {0, 0}};
  for (const Case& c : cases) {
    std::string path = Make(c.size);
    VekSheetRecord* block = nullptr;
    int count = -1;
    ASSERT_EQ(FrameExeFile_Read(path.c_str(), &block, &count), 1) << c.size;
    EXPECT_EQ(count, c.count) << c.size;
    EXPECT_EQ(block == nullptr, c.count == 0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block);
    for (size_t i = 0; i < static_cast<size_t>(count) * 3210; ++i) {
      // Bytes past the file's end, inside a record that was rounded up, must read zero.
      int expect = i < c.size ? static_cast<int>(i % 251 + 1) : 0;
      if (bytes[i] != expect) {
        ADD_FAILURE() << "size " << c.size << " byte " << i;
        break;
      }
    }
    FrameExeFile_Free(block);
  }
  VekSheetRecord* block = nullptr;
  int count = 0;
  // A missing file makes the read return 0 and leaves the block null.
  EXPECT_EQ(FrameExeFile_Read("C:\\MISSING.WF", &block, &count), 0);
  EXPECT_EQ(block, nullptr);
}

TEST_F(FrameFile, WriteReplacesTheFileWhole) {
  std::string path = Make(10);
  std::vector<VekSheetRecord> records(2);
  std::memset(records.data(), 0x5A, sizeof(VekSheetRecord) * 2);
  ASSERT_EQ(FrameExeFile_Write(path.c_str(), records.data(), 2), 1);
  std::vector<char> bytes = Bytes();
  // The old 10-byte file is replaced by exactly two whole records.
  ASSERT_EQ(bytes.size(), 2u * 3210);
  EXPECT_EQ(std::memcmp(bytes.data(), records.data(), bytes.size()), 0);
  EXPECT_EQ(Leftovers(), 0);
  // A folder that doesn't exist makes the write return 0.
  EXPECT_EQ(FrameExeFile_Write("C:\\NOFOLDER\\FRAME.WF", records.data(), 2), 0);
}

// A write cut short by the file size limit keeps the old bytes and leaves
// no temporary file.
TEST_F(FrameFile, FailedWriteKeepsTheOldFile) {
  std::string path = Make(3 * 3210);
  std::vector<char> before = Bytes();
  std::vector<VekSheetRecord> records(3);
  // The size limit is set in a forked child, so only the child is limited. Its 4000 bytes is less
  // than the 3 × 3210 = 9630 that the write needs.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, the write that goes over the limit fails instead of killing the child,
    // so the exit status is FrameExeFile_Write's own result.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4000, 4000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(FrameExeFile_Write(path.c_str(), records.data(), 3));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The failed write must leave the old file byte for byte, and must not leave a temporary file
  // beside it.
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Leftovers(), 0);
}

}  // namespace
