// vekres run as a program: its usage, wrong arguments named, and an output
// path it cannot write refused before any dialog is made.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/tests/program_run.h"

// The test's own environment is handed on to every vekres run it starts.
extern char** environ;

namespace {

using VekresRun = progrun::Outcome;

// Each test gets a new scratch folder from mkdtemp and removes it in TearDown, so files left by
// one test never reach another; Run hands that folder to progrun::Run with every call.
class VekresProgramIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pattern must be a writable array because mkdtemp replaces the XXXXXX in place.
    char pattern[] = "/tmp/vek-vekres-prog-XXXXXX";
    scratch_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }
  VekresRun Run(const std::vector<std::string>& args) const {
    return progrun::Run("vekres", args, scratch_, environ);
  }
  std::string scratch_;
};

TEST_F(VekresProgramIntegration, HelpAndWrongArguments) {
  // A help flag after a complete snapshot command still wins: the run exits 0, prints usage on
  // stdout and nothing on stderr, and the check after the loop shows that no PNG was written.
  for (const char* help : {"--help", "-h"}) {
    const VekresRun run = Run({"snapshot", "4300", scratch_ + "/a.png", help});
    EXPECT_EQ(run.code, 0);
    // rfind with position 0 is a starts-with test: the usage text must open the output.
    EXPECT_EQ(run.out.rfind("usage: vekres list", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(scratch_ + "/a.png"));

  const std::string png = scratch_ + "/b.png";
  // Each case pairs wrong arguments with the exact first stderr line; every case must exit 2,
  // print the usage after that line and print nothing on stdout.
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{}, "vekres: no command given\n"},
      {{"draw"}, "vekres: unknown command 'draw'\n"},
      {{"list", "all"}, "vekres: unknown argument 'all'\n"},
      {{"image", "2001"}, "vekres: image needs ID and out.png\n"},
      {{"image", "x12", png}, "vekres: bad id 'x12': a number from 1 to 65535\n"},
      {{"image", "2001", png, "--screen", "800x600"}, "vekres: unknown argument '--screen'\n"},
      {{"snapshot", "4300", png, "--screen"}, "vekres: --screen needs a size WxH\n"},
      {{"snapshot", "4300", png, "--screen", "huge"},
       "vekres: bad screen size 'huge': WxH from 320x200 to 16384x16384\n"},
  };
  for (const auto& c : cases) {
    const VekresRun run = Run(c.args);
    EXPECT_EQ(run.code, 2) << c.first_line;
    EXPECT_EQ(run.err.rfind(c.first_line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: vekres"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // No wrong call may create b.png, even the calls that name it as the output.
  EXPECT_FALSE(std::filesystem::exists(png));
}

// Failures found at run time exit 1, not the usage code 2, and name the path as the user wrote it.
TEST_F(VekresProgramIntegration, FailuresSayWhatAndWhere) {
  const std::string missing = scratch_ + "/no/such.png";
  VekresRun run = Run({"snapshot", "4300", missing});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vekres: cannot write " + missing + ": the folder does not exist\n");
  run = Run({"image", "2001", scratch_});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vekres: cannot write " + scratch_ + ": it is a folder\n");
  // 4999 is a valid id, so parsing passes, but no dialog template has that id.
  run = Run({"snapshot", "4999", scratch_ + "/c.png"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vekres: no dialog template 4999\n");
}

}  // namespace
