// "/E": a job-options file read and listed before any window, a file that
// holds none refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outside/distiller/distill_joboptions.h"
#include "platform/kernel/tests/program_run.h"

// Passed to progrun::Run, so the programs it starts get this process's environment.
extern char** environ;

namespace {

// Has CRLF line ends, comments, an array split over two lines, a string holding ">>" and an
// escaped parenthesis, a nested dictionary, and then a second dictionary for setpagedevice.
const char kStandard[] =
    "%!\r\n% Standard: comments are skipped\r\n<<\r\n  /CompatibilityLevel 1.4\r\n  /EmbedAllFonts true\r\n"
    "  /NeverEmbed [ /Courier\r\n /Symbol ]\r\n  /DocumentInfo (a >> b \\) c)\r\n"
    "  /ColorACSImageDict << /QFactor 0.15 /Blend 1 >>\r\n>> setdistillerparams\r\n"
    "<<\r\n  /HWResolution [600 600]\r\n>> setpagedevice\r\n";

TEST(DistillJobOptions, SettingsReadInOrder) {
  std::vector<DistillOption> options;
  ASSERT_TRUE(Distill_ReadJobOptions(kStandard, &options));
  // The settings of both dictionaries come in file order; the array's line break collapses to one
  // blank, and the nested dictionary and the string come back whole.
  const std::vector<DistillOption> expected = {
      {"CompatibilityLevel", "1.4"},
      {"EmbedAllFonts", "true"},
      {"NeverEmbed", "[ /Courier /Symbol ]"},
      {"DocumentInfo", "(a >> b \\) c)"},
      {"ColorACSImageDict", "<< /QFactor 0.15 /Blend 1 >>"},
      {"HWResolution", "[600 600]"},
  };
  EXPECT_EQ(options, expected);
}

TEST(DistillJobOptions, FilesWithoutJobOptionsRefused) {
  const char* const refused[] = {
      "",
      "Dear reader,\nthis is a letter.\n",
      "<< /HWResolution [600 600] >> setpagedevice\n",          // no distiller settings
      "<< /CompatibilityLevel 1.4 setdistillerparams\n",          // never closed
      "<< /CompatibilityLevel >> setdistillerparams\n",           // a name without its value
      "<< CompatibilityLevel 1.4 >> setdistillerparams\n",        // a key that is no name
      "<< /DocumentInfo (unclosed >> setdistillerparams\n",
  };
  // Every text here must fail; an empty text or a letter holds no "<<", and an unclosed string
  // marks the read bad, so its dictionary never closes.
  for (const char* text : refused) {
    std::vector<DistillOption> options;
    EXPECT_FALSE(Distill_ReadJobOptions(text, &options)) << text;
  }
}

class DistillJobOptionsIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vekdistill-e-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/run");
    // Each test gets its own VEK_RUNDIR inside the temporary folder, which TearDown removes.
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(DistillJobOptionsIntegration, ListsReadableOptionsAndRefusesOtherFiles) {
  // Binary mode keeps the CRLF line ends exactly as written.
  std::ofstream(dir_ + "/Standard.joboptions", std::ios::binary) << kStandard;
  std::ofstream(dir_ + "/letter.txt", std::ios::binary) << "Dear reader,\r\n";
  auto run = progrun::Run("vekdistill", {"/E", dir_ + "/Standard.joboptions"}, dir_, environ);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("CompatibilityLevel 1.4\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("HWResolution [600 600]\n"), std::string::npos) << run.out;

  // The refusal exits 1 and names the file on standard error.
  run = progrun::Run("vekdistill", {"/E", dir_ + "/letter.txt"}, dir_, environ);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("letter.txt"), std::string::npos) << run.err;
  // A missing file also exits 1, like any file that cannot be read; "/E" with no file is a usage
  // error and exits 2.
  EXPECT_EQ(progrun::Run("vekdistill", {"/E", dir_ + "/missing.joboptions"}, dir_, environ).code, 1);
  EXPECT_EQ(progrun::Run("vekdistill", {"/E"}, dir_, environ).code, 2);
}

}  // namespace
