// Records of output processes: what a start reads back from each, records
// written before the part mark existed included.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/process.h"
#include "spooler/state/output_record.h"

namespace {

class OutputRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-outrec-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/run"));
    ::setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VEK_RUNDIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

TEST_F(OutputRecordTest, AnOutputThatIsNotTheJobsLastIsReadAsAPartOfItsJob) {
  const unsigned self = static_cast<unsigned>(getpid());
  const unsigned long long start = Kernel_ProcessStartTime(self);
  ASSERT_NE(start, 0u);
  struct Case {
    const char* written;  // the record's job text, as the spooler gives it or as an older one wrote it
    bool by_hand;
    const char* job;
    bool part;
  };
  const Case cases[] = {
      {"C:\\spool\\101\\8D666146.001", false, "C:\\spool\\101\\8D666146.001", false},
      {"C:\\spool\\101\\8D666146.001\tpart", false, "C:\\spool\\101\\8D666146.001", true},
      // A record of a spooler before the mark: an output that completes its job.
      {"C:\\spool\\101\\19E1857E.001", true, "C:\\spool\\101\\19E1857E.001", false},
      // The mark counts only at the end.
      {"C:\\spool\\101\\A B\tpartly.001", false, "C:\\spool\\101\\A B\tpartly.001", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    if (c.by_hand) {
      std::ofstream(dir_ + "/run/vekout-" + std::to_string(self))
          << "101 " << start << " " << c.written << "\nDONE\n";
    } else {
      ASSERT_EQ(VekOut_Record(101, self, c.written), 1);
      ASSERT_EQ(VekOut_MarkDone(), 1);
    }
    const std::vector<VekOutLeft> left = VekOut_Left(101);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].job, c.job);
    EXPECT_EQ(left[0].part, c.part);
    EXPECT_TRUE(left[0].done);
    EXPECT_TRUE(left[0].running);
    VekOut_Forget(self);
    EXPECT_TRUE(VekOut_Left(101).empty());
  }
}

}  // namespace
