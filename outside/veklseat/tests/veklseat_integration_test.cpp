// veklseat as its starter runs it: wrong arguments, every bad input ending
// with 1 and writing nothing, a missing drawing with 4, and a part that
// cannot be written with 3 and no part or list left.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outside/veklseat/lseat_cut.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/tests/program_root_test.h"

// Passed to each started program as its environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

class VeklseatIntegration : public ::testing::Test {
 protected:
  // Each test gets its own program root with a LONG drawing of 1000 by 250 made by vekframe, an
  // empty out folder, a scale-1 print sheet and a table of three lines at 250, 500 and 750, which
  // gives four parts.
  void SetUp() override {
    ASSERT_TRUE(tftest::MakeProgramRoot("veklseat", "r", &dir_));
    ASSERT_EQ(Run("vekframe", {"drawing", dir_ + "/r", "LONG", "1000", "250"}).code, 0);
    fs::create_directories(dir_ + "/r/out");
    VekPrintCondition pc{};
    pc.extent_x = 1000;
    pc.extent_y = 250;
    pc.x_scale = pc.y_scale = 1;
    // The sheet maker reports success with 1.
    ASSERT_EQ(VekPrn_MakePrintSheet("C:\\LONG.PS", &pc), 1);
    DivTable_Init(&table_, &pc);
    table_.count = 3;
    for (int k = 0; k < 3; ++k) table_.lines[k].x = 250.0 * (k + 1);
  }
  void TearDown() override { tftest::RemoveProgramRoot(dir_); }
  // Runs a program in the test's root with the test's own environment.
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // The parameter file (cut to `size` bytes) and the run.
  progrun::Outcome Cut(const DivTable& table, const char* drawing = "C:\\LONG.DRW", size_t size = 2870,
                       const char* end_list = "C:\\out\\LONG.END") {
    // Only the first size bytes of the parameter structure are written raw, so a shorter size
    // makes a truncated file.
    VekLSeatInf inf;
    EXPECT_TRUE(VekLSeatInf_Make(&inf, drawing, "C:\\LONG.PS", table, end_list));
    std::ofstream(dir_ + "/r/VEKLSEAT.INF", std::ios::binary).write(reinterpret_cast<const char*>(&inf), size);
    return Run("veklseat", {"C:\\VEKLSEAT.INF"});
  }
  // Bad input must leave the out folder empty.
  bool NothingWritten() const { return fs::is_empty(dir_ + "/r/out"); }

  std::string dir_;
  DivTable table_{};
};

}  // namespace

TEST_F(VeklseatIntegration, ArgumentsAreTheStartersOnly) {
  // Usage errors end with 2, while --help ends with 0.
  EXPECT_EQ(Run("veklseat", {}).code, 2);
  EXPECT_EQ(Run("veklseat", {"a", "b"}).code, 2);
  const progrun::Outcome frob = Run("veklseat", {"--frob"});
  EXPECT_EQ(+frob.code, 2);
  EXPECT_NE(frob.err.find("usage: veklseat"), std::string::npos);
  EXPECT_EQ(Run("veklseat", {"--help"}).code, 0);
}

TEST_F(VeklseatIntegration, BadInputEndsWithOneAndWritesNothing) {
  DivTable ten = table_;
  ten.count = 10;
  DivTable unordered = table_;
  std::swap(unordered.lines[0].x, unordered.lines[1].x);
  struct Case {
    const char* name;
    progrun::Outcome run;
  };
  std::vector<Case> cases;
  // The parameter file is one byte shorter than the full runs.
  cases.push_back({"2869 bytes", Cut(table_, "C:\\LONG.DRW", 2869)});
  cases.push_back({"n = 10", Cut(ten)});
  cases.push_back({"unordered", Cut(unordered)});
  // y_scale is left at 0, so the sheet fails the scale check before any part is named.
  VekPrintCondition zero{};
  zero.extent_x = 1000;
  zero.extent_y = 250;
  zero.x_scale = 1;
  ASSERT_EQ(VekPrn_MakePrintSheet("C:\\LONG.PS", &zero), 1);
  cases.push_back({"scale 0", Cut(table_)});
  for (const Case& c : cases) {
    EXPECT_EQ(+c.run.code, 1) << c.name << c.run.err;
    EXPECT_NE(c.run.err.find("veklseat: "), std::string::npos) << c.name;
    EXPECT_TRUE(NothingWritten()) << c.name;
  }
}

TEST_F(VeklseatIntegration, AMissingDrawingOrAnUnwritablePartLeavesNothing) {
  // A drawing that does not exist ends with 4, names the drawing in the error and writes nothing.
  const progrun::Outcome missing = Cut(table_, "C:\\NONE.DRW");
  EXPECT_EQ(+missing.code, 4);
  EXPECT_NE(missing.err.find("NONE.DRW"), std::string::npos) << missing.err;
  EXPECT_TRUE(NothingWritten());
  // A folder at the third part's path makes that part fail after two parts are written; those two
  // and the end list must be gone.
  fs::create_directories(dir_ + "/r/out/LONG_P03.001");  // a folder in the third part's place
  const progrun::Outcome blocked = Cut(table_);
  EXPECT_EQ(+blocked.code, 3) << blocked.err;
  EXPECT_FALSE(fs::exists(dir_ + "/r/out/LONG_P01.001"));
  EXPECT_FALSE(fs::exists(dir_ + "/r/out/LONG_P01.PS"));
  EXPECT_FALSE(fs::exists(dir_ + "/r/out/LONG.END"));
  fs::remove(dir_ + "/r/out/LONG_P03.001");
  const progrun::Outcome whole = Cut(table_);
  EXPECT_EQ(+whole.code, 0) << whole.err;
  // Four parts give an end list of four 249-byte records.
  EXPECT_EQ(fs::file_size(dir_ + "/r/out/LONG.END"), 4u * 249);
}

// A division of drawings whose names end in the byte 0x5C (ソ 83 5C, 表 95 5C,
// 能 94 5C): the parts are named after the whole list name, beside it.
TEST_F(VeklseatIntegration, NamesWithATrailByteBackslashStayWhole) {
  // Reinterprets the UTF-8 literal's bytes as a plain string for the file paths.
  const auto native = [](const char8_t* utf8) { return std::string(reinterpret_cast<const char*>(utf8)); };
  fs::create_directories(dir_ + "/r/" + native(u8"表"));
  fs::copy_file(dir_ + "/r/LONG.DRW", dir_ + "/r/" + native(u8"表/ソ.DRW"));
  const progrun::Outcome run = Cut(table_, "C:\\表\\ソ.DRW", 2870, "C:\\out\\能.END");
  EXPECT_EQ(+run.code, 0) << run.err;
  EXPECT_EQ(fs::file_size(dir_ + "/r/out/" + native(u8"能.END")), 4u * 249);
  for (const char8_t* part : {u8"能_P01.001", u8"能_P01.PS", u8"能_P04.001", u8"能_P04.PS"})
    EXPECT_TRUE(fs::exists(dir_ + "/r/out/" + native(part))) << native(part);
}
