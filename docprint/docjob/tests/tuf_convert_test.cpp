// The TUF file handed to the converter: the file itself, or a copy with the
// machine and network ids after each print-setting line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "docprint/docjob/tuf_convert.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// write stores the bytes in the scratch folder but returns the drive path that the code under test
// receives, while read takes a native path under the scratch folder.
class TufPrepare : public ::testing::Test {
 protected:
  std::string write(const std::string& bytes) {
    std::ofstream(root_.dir() + "/plan.tuf", std::ios::binary) << bytes;
    return "C:\\plan.tuf";
  }
  std::string read(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  tftest::ScratchRoot root_{"vek-tuf-test"};
};

TEST_F(TufPrepare, WithoutPrintLinesTheFileItselfIsConverted) {
  const std::string tuf = write("HEAD\r\nDATA\r\n");
  std::string source;
  bool made = true;
  ASSERT_EQ(CadConv_TufPrepare(0, 0, tuf.c_str(), &source, &made), 1);
  EXPECT_EQ(source, tuf);
  EXPECT_FALSE(made);
}

// All three words are present, so neither id is missing and no copy is written.
TEST_F(TufPrepare, CompleteHeadersAreConvertedAsTheyAre) {
  const std::string tuf = write("VEK_PRINT,1\r\nVEK_MID,5\r\nVEK_NETID,2\r\n");
  std::string source;
  bool made = true;
  ASSERT_EQ(CadConv_TufPrepare(0, 0, tuf.c_str(), &source, &made), 1);
  EXPECT_EQ(source, tuf);
  EXPECT_FALSE(made);
}

// VEK_NETID is present, so only VEK_MID with machine id 0 is inserted. The 1000-character line
// holds VEK_PRINT but does not start with it, so nothing follows it. The last print line ends in
// "\n", so its insert ends in "\n", and "END" stays last.
TEST_F(TufPrepare, MissingIdsFollowEachPrintLineAndLongLinesStayWhole) {
  const std::string long_line = std::string(1000, 'x') + "VEK_PRINT" + "\r\n";
  const std::string tuf =
      write("A\r\nVEK_PRINT,1\r\n" + long_line + "VEK_NETID,3\r\nVEK_PRINT,2\nEND");
  std::string source;
  bool made = false;
  ASSERT_EQ(CadConv_TufPrepare(0, 0, tuf.c_str(), &source, &made), 1);
  EXPECT_TRUE(made);
  EXPECT_EQ(source, "C:\\plan.T#_");
  EXPECT_EQ(read(root_.dir() + "/plan.T#_"),
            "A\r\nVEK_PRINT,1\r\nVEK_MID,0\r\n" + long_line + "VEK_NETID,3\r\nVEK_PRINT,2\nVEK_MID,0\nEND");
}

// The read fails before any scan, so the result is 0.
TEST_F(TufPrepare, AnUnreadableFileFails) {
  std::string source;
  bool made = false;
  EXPECT_EQ(CadConv_TufPrepare(0, 0, "C:\\missing.tuf", &source, &made), 0);
}

}  // namespace
