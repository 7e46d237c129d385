// vekpenwd on the pen sample: the width list, the start codes, the
// not-set list by width and its choice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/program_root_test.h"
#include "tools/pen/tests/pen_test_util.h"

extern char** environ;

namespace {

using pentest::U8;

class VekPenWdIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(tftest::MakeProgramRoot("vekpenwd-test", "r", &dir_));
    std::filesystem::create_directories(dir_ + "/r/data");
    ASSERT_EQ(Run("vekframe", {"pensample", dir_ + "/r/data"}).code, 0);
  }
  static void TearDownTestSuite() {
    tftest::RemoveProgramRoot(dir_);
  }
  static progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  static progrun::Outcome Tool(const std::string& frame, const std::string& script, const char* mode = "1") {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome outcome = Run("vekpenwd", {frame, mode, "/Hp:0", "/Ho:0"});
    unsetenv("VEK_TOOLSCRIPT");
    return outcome;
  }
  static std::string Dump(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static std::string dir_;
};
std::string VekPenWdIntegration::dir_;

TEST_F(VekPenWdIntegration, WidthListAndTheChoiceOfTheNotSetList) {
  const progrun::Outcome out = Tool("C:\\data\\FPENWD.WF", "dump=" + dir_ + "/w.txt;click=12037;dump=" + dir_ +
                                                               "/n.txt;select=12401:#2;click=12400.1;dump=" + dir_ +
                                                               "/c.txt;ok");
  ASSERT_EQ(out.code, 0) << out.err;
  const std::string w = Dump("w.txt");
  EXPECT_NE(w.find("12006[1]=   1 (0.13) \n"), std::string::npos) << w;
  EXPECT_NE(w.find(U8(u8"12006[9]=   9 (2.00) [未使用]\n")), std::string::npos);
  EXPECT_EQ(w.find("12006[10]"), std::string::npos);  // no 12
  const std::string n = Dump("n.txt");
  EXPECT_NE(n.find("12401[2]=   12 (3.00) \n"), std::string::npos) << n;
  // After the choice of 12 the width list has it, selected.
  const std::string c = Dump("c.txt");
  EXPECT_NE(c.find("12006=\tselected=10\n"), std::string::npos) << c;
  EXPECT_NE(c.find("12006[10]=  12 (3.00)\n"), std::string::npos);
}

TEST_F(VekPenWdIntegration, StartCodesAndModeSeven) {
  setenv("VEK_MSGBOX", "ok", 1);
  const progrun::Outcome not_from_drawing = Tool("C:\\data\\FPEN.WF", "ok");
  unsetenv("VEK_MSGBOX");
  EXPECT_EQ(not_from_drawing.code, 4);
  EXPECT_NE(not_from_drawing.err.find(U8(u8"になっていない為")), std::string::npos) << not_from_drawing.err;
  // Mode 7: entry 0 alone and 50 VEK pens.
  ASSERT_EQ(Tool("C:\\data\\FPENWD.WF", "dump=" + dir_ + "/m7.txt;cancel", "7").code, 1);
  const std::string m7 = Dump("m7.txt");
  EXPECT_NE(m7.find("12006[0]="), std::string::npos);
  EXPECT_EQ(m7.find("12006[1]="), std::string::npos);
  EXPECT_NE(m7.find("12009[50]=50 ---\n"), std::string::npos) << m7;
  EXPECT_EQ(Run("vekpenwd", {"--help"}).code, 0);
  EXPECT_EQ(Run("vekpenwd", {"--x"}).code, 2);
}

}  // namespace
