// vekprint as a user runs it, with no scheduler answering: the file printers,
// their papers and settings, the missing scheduler said on standard error,
// and the usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/tests/program_run.h"
#include "platform/print/tests/print_fixture.h"

// Passed on so that vekprint runs with the test's own environment.
extern char** environ;

class VekprintIntegration : public PrintRoot {
 protected:
  // Runs vekprint under the fixture's root_ and returns its exit code, standard output and
  // standard error.
  progrun::Outcome Vekprint(const std::vector<std::string>& args) {
    return progrun::Run("vekprint", args, root_, environ);
  }
};

TEST_F(VekprintIntegration, ListWithoutSchedulerShowsFilePrintersAndSaysSoOnStandardError) {
  progrun::Outcome run = Vekprint({"list"});
  ASSERT_EQ(run.code, 0) << run.err;
  // "* " marks the default. The fields are name, kind, port and driver, separated by tabs.
  EXPECT_EQ(run.out, "* VEK PDF\tpdf\tFILE:\tvekprint\n  VEK PS\tps\tFILE:\tVEK Distiller\n");
  // The note names the socket path under root_, and it goes to standard error only.
  EXPECT_EQ(run.err, "CUPS: no scheduler (" + root_ + "/no-cups.sock)\n");
}

TEST_F(VekprintIntegration, CapsAndDevmodeOfAFilePrinter) {
  progrun::Outcome caps = Vekprint({"caps", "VEK PDF"});
  ASSERT_EQ(caps.code, 0) << caps.err;
  // 4725 = 4961 - 2 * 118: portrait A4 at 600 dpi less a 5 mm margin on each side.
  EXPECT_NE(caps.out.find("* 0x0009\tiso_a4_210x297mm\tA4\t210.0 x 297.0 mm\tprintable 4725 x 6780 at 118,118 (600 dpi)\n"),
            std::string::npos)
      << caps.out;
  EXPECT_NE(caps.out.find("  0x000C\tjis_b4_257x364mm\tB4 (JIS)"), std::string::npos) << caps.out;
  progrun::Outcome dm = Vekprint({"devmode", "VEK PS"});
  ASSERT_EQ(dm.code, 0) << dm.err;
  EXPECT_EQ(dm.out.rfind("name\tVEK PS\n", 0), 0u) << dm.out;
  EXPECT_NE(dm.out.find("paper\t0x0009\tiso_a4_210x297mm\n"), std::string::npos) << dm.out;
}

// Usage errors exit with 2 and unknown printers with 1. vektest_a is unknown because no scheduler
// answers.
TEST_F(VekprintIntegration, UsageAndErrors) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err_start;
  } cases[] = {
      {{"--help"}, 0, ""},
      {{}, 2, "vekprint: a command is missing\n"},
      {{"bogus"}, 2, "vekprint: unknown argument 'bogus'\n"},
      {{"list", "extra"}, 2, "vekprint: unknown argument 'extra'\n"},
      {{"caps"}, 2, "vekprint: a printer name is missing\n"},
      {{"caps", "NOPE"}, 1, "vekprint: no printer named 'NOPE'\n"},
      {{"jobs", "vektest_a"}, 1, "vekprint: no printer named 'vektest_a'\n"},
  };
  for (const Case& c : cases) {
    progrun::Outcome run = Vekprint(c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.code, c.code) << what << ": " << run.err;
    // rfind(..., 0) == 0 is a prefix test; the empty prefix of --help matches any output.
    EXPECT_EQ(run.err.rfind(c.err_start, 0), 0u) << what << ": " << run.err;
    if (c.code == 0) { EXPECT_EQ(run.out.rfind("usage: vekprint list", 0), 0u) << run.out; }
  }
}
