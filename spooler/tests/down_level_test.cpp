/*
 * Tests the down-level drawing conversion: first how the converter's argument list is built, then
 * integration runs against a fake converter chosen with VekDbmk_SetProgramForTests and steered by
 * DBMKTEST_MODE, which records its run in the file named by DBMKTEST_OUT. Each integration test
 * works in a TempRoot whose C: drive maps to the temporary folder, with sample drawings written
 * there by DrawDb_WriteSamples. Every run must either convert the drawing or leave it byte for
 * byte as it was, and machine 0's tmp folder must be empty afterward.
 */
#include "spooler/down_level.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "spooler/drawing_head.h"
#include "spooler/tests/temp_root.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The arguments come in this order: drawing, temporary name, number, parameter file, then "/D"
// joined to the last value. A null parameter file drops its slot, so the second call gives four
// strings.
TEST(DownLevelArguments, InTheConvertersOrder) {
  EXPECT_EQ(VekDbmk_Arguments("C:\\a b.drw", "C:\\t.001", 0, "C:\\p.WF", 0),
            (Args{"C:\\a b.drw", "C:\\t.001", "0", "C:\\p.WF", "/D0"}));
  EXPECT_EQ(VekDbmk_Arguments("a", "b", 12, nullptr, 1), (Args{"a", "b", "12", "/D1"}));
}

// Before each test the fake's record is pointed at run.txt and the fake is selected. TearDown
// restores the real program and clears both variables, so no later test inherits a mode.
class DownLevelIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = root_.Native("run.txt");
    setenv("DBMKTEST_OUT", out_.c_str(), 1);
    std::string error;
    ASSERT_TRUE(DrawDb_WriteSamples(root_.dir(), &error)) << error;
    VekDbmk_SetProgramForTests("DBMKTEST-FAKE");
  }
  void TearDown() override {
    VekDbmk_SetProgramForTests(nullptr);
    unsetenv("DBMKTEST_OUT");
    unsetenv("DBMKTEST_MODE");
  }
  std::string Bytes(const std::string& relative) const {
    std::ifstream in(root_.Native(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What is left in machine 0's temporary folder.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(root_.Native("tmp/0"), ignored))
      names.push_back(e.path().filename().string());
    return names;
  }
  TempRoot root_;
  std::string out_;
};

// In "ok" mode the test expects seven recorded lines: the program name, two different temporary
// names ending ".001", the number, one unchecked line, the switch, and the parameter file's text
// ending in CR, because getline strips only the LF.
TEST_F(DownLevelIntegration, ConvertsThroughCopiesAndDeletesThem) {
  setenv("DBMKTEST_MODE", "ok", 1);
  ASSERT_EQ(VekDbmk_ConvertEx("C:\\STEP.DRW", 0, 1), 1);
  std::istringstream run(Bytes("run.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(run, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u) << Bytes("run.txt");
  EXPECT_EQ(lines[0], "VEKDBMK.EXE");
  EXPECT_NE(lines[1], lines[2]);
  for (int i : {1, 2}) EXPECT_EQ(lines[i].substr(lines[i].size() - 4), ".001") << lines[i];
  EXPECT_EQ(lines[3], "0");
  EXPECT_EQ(lines[5], "/D1");
  EXPECT_EQ(lines[6], "DownLevel 1\r");  // the parameter file, CR LF
  EXPECT_TRUE(Leftovers().empty());
}

// The converter can report failure, write nothing, or fail to start. On each of these three routes
// the call must return 0, keep STEP.DRW unchanged and leave no temporary files.
TEST_F(DownLevelIntegration, FailuresLeaveTheDrawingAndNoTemporaryFiles) {
  const std::string before = Bytes("STEP.DRW");
  struct Case {
    const char* mode;
    const char* program;
  } cases[] = {
      {"fail", "DBMKTEST-FAKE"},
      // The converter says done but wrote nothing: the copy back fails, and
      // that is no conversion.
      {"nowrite", "DBMKTEST-FAKE"},
      {"ok", "NO-SUCH-CONVERTER"},
  };
  for (const Case& c : cases) {
    setenv("DBMKTEST_MODE", c.mode, 1);
    VekDbmk_SetProgramForTests(c.program);
    EXPECT_EQ(VekDbmk_Convert("C:\\STEP.DRW", 0), 0) << c.mode << " " << c.program;
    EXPECT_EQ(Bytes("STEP.DRW"), before) << c.mode;
    EXPECT_TRUE(Leftovers().empty()) << c.mode;
  }
  // Converting a drawing that does not exist returns 0, and the attempt must not create the file.
  EXPECT_EQ(VekDbmk_Convert("C:\\missing.drw", 0), 0);
  EXPECT_FALSE(root_.Exists("missing.drw"));
}

// The real converter (null program) runs on the sample step drawing. Afterward the step check
// answers 0 but the loaded records equal those from before. A file that is no drawing returns 0
// and keeps its text.
TEST_F(DownLevelIntegration, TheConverterBringsAStepDrawingDown) {
  VekDbmk_SetProgramForTests(nullptr);
  DrawDbDrawing step;
  std::string error;
  ASSERT_TRUE(DrawDb_Load("C:\\STEP.DRW", &step, &error)) << error;
  ASSERT_EQ(VekDb_IsStepDrawing("C:\\STEP.DRW"), 1);
  ASSERT_EQ(VekDbmk_Convert("C:\\STEP.DRW", 0), 1);
  EXPECT_EQ(VekDb_IsStepDrawing("C:\\STEP.DRW"), 0);
  DrawDbDrawing down;
  ASSERT_TRUE(DrawDb_Load("C:\\STEP.DRW", &down, &error)) << error;
  EXPECT_EQ(down.records, step.records);
  EXPECT_TRUE(Leftovers().empty());

  root_.MakeFile("text.drw", "no drawing");
  EXPECT_EQ(VekDbmk_Convert("C:\\text.drw", 0), 0);
  EXPECT_EQ(Bytes("text.drw"), "no drawing");
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
