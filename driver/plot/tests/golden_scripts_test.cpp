// Page scripts of whole driver jobs against golden scripts kept in
// testdata/ (CP932, CR LF). Names that change from run to run (the suite
// root's folder, temporary files) are normalised before the comparison.
// VEK_GOLDEN_UPDATE=1 writes the scripts of this run as the new goldens;
// read them through before keeping them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "driver/plot/drv_job.h"
#include "driver/plot/drv_pass.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "spooler/state/vek_state.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFolder = PLOT_TESTDATA;

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

class GoldenScriptsIntegration : public DrvJobTest {
 protected:
  // The script with the root folder and temporary names made fixed.
  std::string Normalised(const std::string& script) const {
    std::string text = script;
    for (size_t at; (at = text.find(dir_)) != std::string::npos;) text.replace(at, dir_.size(), "<ROOT>");
    static const std::regex temp(R"(\\tmp\\[0-9]+\\[^\\\]\r]+)");
    return std::regex_replace(text, temp, "\\tmp\\<MID>\\<TEMP>");
  }
  // Runs drvvk on the sheets (no copies: the script stays) and compares
  // its script with testdata/<golden>. helped: the job runs in this process
  // instead, every vector and white-edge pass formatted by helper threads.
  void Expect(const std::string& golden, const std::vector<std::pair<std::string, std::string>>& sheets,
              bool helped = false) {
    const std::string script = golden;
    if (helped) {
      ASSERT_EQ(VekState_StopGetInit(), 1);
      DraftRast_SetHelpedPassFrom(1);
      VekDrvJob job;
      job.variant = &kVekDrvVk;
      const int done = VekDrv_RunJob(&job, Job(script, sheets).c_str());
      DraftRast_SetHelpedPassFrom(kVekDrvHelpedPassFrom);
      VekState_StopGetTerm();
      ASSERT_TRUE(done);
    } else {
      const progrun::Outcome run = Run("drvvk", {Job(script, sheets)});
      ASSERT_EQ(run.code, 0) << run.err;
    }
    const progrun::Outcome check = Run("pagescript-check", {Data(script)});
    EXPECT_EQ(check.code, 0) << check.err << check.out;
    EXPECT_EQ(check.err, "");  // nothing the output stage would pass over
    const std::string got = Normalised(progrun::ReadFile(Data(script)));
    const fs::path path = kGoldenFolder / golden;
    if (getenv("VEK_GOLDEN_UPDATE")) std::ofstream(path, std::ios::binary) << got;
    const std::string want = progrun::ReadFile(path.string());
    ASSERT_FALSE(want.empty()) << "no golden script " << path;
    const progrun::Outcome golden_check = Run("pagescript-check", {path.string()});
    EXPECT_EQ(golden_check.code, 0) << golden_check.err << golden_check.out;
    const std::vector<std::string> a = CrLfLines(got), b = CrLfLines(want);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      ASSERT_EQ(a[i], b[i]) << golden << " line " << i + 1;
    EXPECT_EQ(a.size(), b.size()) << golden;
    EXPECT_EQ(got, want) << golden;  // line ends too
  }
};

TEST_F(GoldenScriptsIntegration, KindsOnAPlotter) {
  Sheet("K", 103, "KINDS.DRW", {"copies=0"});
  Expect("KINDS_103.PMP", {{"KINDS.DRW", "K"}});
}

TEST_F(GoldenScriptsIntegration, KindsOnAPrinterWithoutAPropertyFile) {
  Sheet("K", 101, "KINDS.DRW", {"copies=0"});
  Expect("KINDS_101.PMP", {{"KINDS.DRW", "K"}});
}

TEST_F(GoldenScriptsIntegration, KindsThroughTheRipEngineWithWhiteEdges) {
  Sheet("K", 8651, "KINDS.DRW", {"copies=0", "rip=1", "edge=5"});
  Expect("KINDS_8651.PMP", {{"KINDS.DRW", "K"}});
}

TEST_F(GoldenScriptsIntegration, ImagesOnAPrinter) {
  Sheet("I", 101, "IMAGES.DRW", {"copies=0"});
  Expect("IMAGES_101.PMP", {{"IMAGES.DRW", "I"}});
}

TEST_F(GoldenScriptsIntegration, StepOnAPlotter) {
  Sheet("S", 103, "STEP.DRW", {"copies=0"});
  Expect("STEP_103.PMP", {{"STEP.DRW", "S"}});
}

// Output mode 5 on the double-sided machine: a three-page book with page
// stamps, the first page turned over (PAGE_CHANGE), the second not (OUTPUT).
TEST_F(GoldenScriptsIntegration, AThreePageBookOnTheDoubleSidedMachine) {
  Sheet("K", 8030, "KINDS.DRW", {"copies=0", "mode=5", "double=1", "binding=1/10", "book=3/1", "stamp=1/1", "start=1"});
  Sheet("S", 8030, "STEP.DRW", {"copies=0", "mode=5", "double=0", "binding=1/10", "book=3/2", "stamp=1/1", "start=1"});
  Sheet("I", 8030, "IMAGES.DRW", {"copies=0", "mode=5", "double=1", "binding=1/10", "book=3/3", "stamp=1/1", "start=1"});
  Expect("BOOK_8030.PMP", {{"KINDS.DRW", "K"}, {"STEP.DRW", "S"}, {"IMAGES.DRW", "I"}});
  const std::string script = progrun::ReadFile(Data("BOOK_8030.PMP"));
  EXPECT_NE(script.find("DRVVKPRN_PAGE_CHANGE\r\n"), std::string::npos);
  EXPECT_NE(script.find("DRVVKPRN_OUTPUT\r\n"), std::string::npos);
}

// The passes formatted by helper threads, which leave texts, arrows, marks
// and symbols to the pass's own thread to draw in their places: the same
// scripts byte for byte.
TEST_F(GoldenScriptsIntegration, HelpedPassesWriteTheSameScripts) {
  Sheet("K", 103, "KINDS.DRW", {"copies=0"});
  Expect("KINDS_103.PMP", {{"KINDS.DRW", "K"}}, true);
  Sheet("K", 8651, "KINDS.DRW", {"copies=0", "rip=1", "edge=5"});
  Expect("KINDS_8651.PMP", {{"KINDS.DRW", "K"}}, true);
  Sheet("S", 103, "STEP.DRW", {"copies=0"});
  Expect("STEP_103.PMP", {{"STEP.DRW", "S"}}, true);
  for (const char* name : {"K", "S", "I"})
    Sheet(name, 8651, name[0] == 'K' ? "KINDS.DRW" : name[0] == 'S' ? "STEP.DRW" : "IMAGES.DRW",
          {"copies=0", "mode=0", "rip=1"});
  Expect("THREE_8651.PMP", {{"KINDS.DRW", "K"}, {"STEP.DRW", "S"}, {"IMAGES.DRW", "I"}}, true);
}

// Three sheets in one page job on the RIP machine: one initialise section
// whose page is the largest placed frame plus 20 mm (KINDS and IMAGES both
// fit to 1147 x 811 mm; STEP has no frame), the port the machine's address,
// and the paper material 0, which the machine does not take, coated paper.
TEST_F(GoldenScriptsIntegration, ThreeSheetsInOnePageJobOnTheRipMachine) {
  for (const char* name : {"K", "S", "I"})
    Sheet(name, 8651, name[0] == 'K' ? "KINDS.DRW" : name[0] == 'S' ? "STEP.DRW" : "IMAGES.DRW",
          {"copies=0", "mode=0", "rip=1"});
  Expect("THREE_8651.PMP", {{"KINDS.DRW", "K"}, {"STEP.DRW", "S"}, {"IMAGES.DRW", "I"}});
}

}  // namespace
