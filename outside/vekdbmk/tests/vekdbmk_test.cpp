/*
 * Checks vekdbmk at two levels. Dbmk_ParseArguments is called directly with accepted and refused
 * argument lists. The built program is run in a fresh temporary folder seeded with sample
 * drawings. The runs check that level 0 clears a STEP extension level and leaves the records
 * unchanged, that other levels copy the drawing, and that each failure gives its contract exit
 * code and leaves no target.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/vekdbmk/dbmk.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Passes the list as the words after the program name, the way main passes argv + 1.
bool Parse(std::vector<const char*> args, DbmkRequest* r, std::string* why) {
  return Dbmk_ParseArguments(static_cast<int>(args.size()), args.data(), r, why);
}

TEST(VekdbmkArguments, RequestsAndRefusals) {
  DbmkRequest r;
  std::string why;
  ASSERT_TRUE(Parse({"a.drw", "b.drw", "0", "p.wf", "/D1"}, &r, &why)) << why;
  EXPECT_EQ(r.source, "a.drw");
  EXPECT_EQ(r.target, "b.drw");
  EXPECT_EQ(r.level, 0);
  EXPECT_EQ(r.parameters, "p.wf");
  EXPECT_TRUE(r.keep);
  ASSERT_TRUE(Parse({"a.drw", "b.drw", "4", "/d0"}, &r, &why)) << why;
  EXPECT_EQ(r.level, 4);
  EXPECT_EQ(r.parameters, "");
  EXPECT_FALSE(r.keep);

  // Each refused list names a text the reason must contain. "-1" fails the 0..255 range, and the
  // 6-argument list names its fifth word, "/D0".
  struct Case {
    std::vector<const char*> args;
    const char* named;
  } refused[] = {
      {{"a.drw", "b.drw", "0"}, "needed"},
      {{"a.drw", "b.drw", "x", "/D0"}, "'x'"},
      {{"a.drw", "b.drw", "-1", "/D0"}, "'-1'"},
      {{"a.drw", "b.drw", "0", "/D2"}, "'/D2'"},
      {{"a.drw", "b.drw", "0", "p.wf", "/D0", "more"}, "'/D0'"},
      {{"", "b.drw", "0", "/D0"}, "empty"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(Parse(c.args, &r, &why)) << c.named;
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
  }
}

class VekdbmkIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekdbmk-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::string error;
    // The samples include STEP.DRW, whose extension level reads "STEP".
    ASSERT_TRUE(DrawDb_WriteSamples(dir_, &error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }
  progrun::Outcome Run(const std::vector<std::string>& args) { return progrun::Run("vekdbmk", args, dir_, environ); }
  DrawDbDrawing Load(const std::string& name) {
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(dir_ + "/" + name, &d, &error)) << error;
    return d;
  }
  static std::string Level(const DrawDbDrawing& d) {
    // Reads the header's length byte at 386 and the level text from byte 387 on.
    return std::string(reinterpret_cast<const char*>(d.header.data()) + 387, d.header[386]);
  }
  std::string dir_;
};

TEST_F(VekdbmkIntegration, LevelZeroClearsStepOtherLevelsCopy) {
  const DrawDbDrawing step = Load("STEP.DRW");
  ASSERT_EQ(Level(step), "STEP");
  progrun::Outcome zero = Run({dir_ + "/STEP.DRW", dir_ + "/zero.drw", "0", "/D0"});
  ASSERT_EQ(zero.code, 0) << zero.err;
  const DrawDbDrawing cleared = Load("zero.drw");
  EXPECT_EQ(Level(cleared), "");
  // Only the header's level changes; every record is carried over.
  EXPECT_EQ(cleared.records, step.records);

  // none.wf does not exist, yet the run succeeds, because the parameter file is never read; header
  // and records match byte for byte.
  progrun::Outcome two = Run({dir_ + "/STEP.DRW", dir_ + "/two.drw", "2", dir_ + "/none.wf", "/D1"});
  ASSERT_EQ(two.code, 0) << two.err;
  const DrawDbDrawing copy = Load("two.drw");
  EXPECT_EQ(copy.header, step.header);
  EXPECT_EQ(copy.records, step.records);
}

TEST_F(VekdbmkIntegration, ExitCodesOfTheContract) {
  // A text file that is not a drawing must give exit code 2.
  std::ofstream(dir_ + "/text.drw") << "no drawing\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* in_message;
  } cases[] = {
      {{dir_ + "/STEP.DRW", dir_ + "/out.drw", "zero", "/D0"}, 1, "zero"},
      {{"--bogus", dir_ + "/STEP.DRW", dir_ + "/out.drw", "0", "/D0"}, 1, "--bogus"},
      {{dir_ + "/text.drw", dir_ + "/out.drw", "0", "/D0"}, 2, "text.drw"},
      {{dir_ + "/missing.drw", dir_ + "/out.drw", "0", "/D0"}, 2, "missing.drw"},
      {{dir_ + "/STEP.DRW", dir_ + "/no/such/folder/out.drw", "0", "/D0"}, 3, "out.drw"},
  };
  for (const Case& c : cases) {
    progrun::Outcome out = Run(c.args);
    EXPECT_EQ(out.code, c.code) << out.err;
    EXPECT_NE(out.err.find(c.in_message), std::string::npos) << out.err;
    // No failing run may leave a target behind, whatever stage refused it.
    EXPECT_FALSE(fs::exists(dir_ + "/out.drw"));
  }
  progrun::Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekdbmk"), std::string::npos);
}

}  // namespace
