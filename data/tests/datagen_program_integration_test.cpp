// vek_datagen run as a program: its usage, wrong arguments and a folder it
// cannot create.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/tests/program_run.h"

// Passed to the child so it runs with this test's environment.
extern char** environ;

namespace {

class DataGenProgramIntegration : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder from mkdtemp, removed again in TearDown.
  void SetUp() override {
    char pattern[] = "/tmp/vek-datagen-prog-XXXXXX";
    scratch_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }
  progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("vek_datagen", args, scratch_, environ);
  }
  std::string scratch_;
};

TEST_F(DataGenProgramIntegration, HelpAndWrongArguments) {
  for (const char* help : {"--help", "-h"}) {
    const progrun::Outcome run = Run({help});
    EXPECT_EQ(run.code, 0);
    // rfind(…, 0) is a starts-with check, so only the usage line's beginning is pinned.
    EXPECT_EQ(run.out.rfind("usage: vek_datagen HERSHEY_DIR COPYRIGHT_FILE OUT_DIR\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // A wrong call must exit 2, begin stderr with the given line and still print the usage.
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{}, "vek_datagen: HERSHEY_DIR, COPYRIGHT_FILE and OUT_DIR are needed\n"},
      {{"a", "b"}, "vek_datagen: HERSHEY_DIR, COPYRIGHT_FILE and OUT_DIR are needed\n"},
      {{"a", "b", "c", "--fast"}, "vek_datagen: unknown argument '--fast'\n"},
  };
  for (const auto& c : cases) {
    const progrun::Outcome run = Run(c.args);
    EXPECT_EQ(run.code, 2) << c.first_line;
    EXPECT_EQ(run.err.rfind(c.first_line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: vek_datagen"), std::string::npos) << run.err;
  }
}

TEST_F(DataGenProgramIntegration, AnOutputFolderThatCannotBeMadeSaysWhy) {
  // Two levels are missing, so the run must fail with exit 1 rather than create parent folders,
  // and must leave nothing behind.
  const std::string out = scratch_ + "/no/such/tree";
  const progrun::Outcome run = Run({VEK_HERSHEY_DIR, VEK_HERSHEY_COPYRIGHT, out});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vek_datagen: cannot create " + out + ": the folder does not exist\n");
  EXPECT_FALSE(std::filesystem::exists(scratch_ + "/no"));
}

}  // namespace
