// The exchange converter's command line from the converter settings, and
// the arguments it arrives as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docprint/docjob/cad_command.h"
#include "platform/kernel/process.h"

namespace {

struct LineCase {
  const char* name;
  CadConvSettings settings;
  const char* cad;
  const char* drawing;
  const char* expected;
};

class CadCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CadCommandLine, IsBuiltPartByPart) {
  const LineCase& c = GetParam();
  EXPECT_EQ(CadConv_CommandLine("C:\\VEK", kCadKindDxf, c.cad, c.drawing, c.settings), c.expected);
}

CadConvSettings Settings(long size, double x, double y, long dir, double scale, long zahyou) {
  CadConvSettings s;
  s.size_id = size, s.free_x = x, s.free_y = y, s.dir = dir, s.scale = scale, s.zahyou_id = zahyou;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CadCommandLine,
    ::testing::Values(
        // A free size goes height first; no orientation part leaves two blanks.
        LineCase{"FreeSize", Settings(13, 420, 297, 0, 1, 0), "a.dxf", "b.001",
                 "C:\\VEK\\XCHGCAD.EXE /DXF a.dxf b.001 /P297.0,420.0  /S1 /Z0 /L "},
        LineCase{"NegativeScale", Settings(3, 0, 0, 2, -0.5, 1), "a.dxf", "b.001",
                 "C:\\VEK\\XCHGCAD.EXE /DXF a.dxf b.001 /P03 /D2 /S0.5 /Z1 /L "},
        LineCase{"WholeScale", Settings(0, 0, 0, 1, 1, 0), "a.dxf", "b.001",
                 "C:\\VEK\\XCHGCAD.EXE /DXF a.dxf b.001 /P00  /S1 /Z0 /L "},
        LineCase{"TinyScaleAndOddSettings", Settings(14, 0, 0, 3, 0.000001, 2), "a.dxf", "b.001",
                 "C:\\VEK\\XCHGCAD.EXE /DXF a.dxf b.001 /P00    /L "},
        LineCase{"BlanksQuoted", Settings(0, 0, 0, 0, 0, 0), "C:\\my docs\\a.dxf", "\"C:\\w\\b.001",
                 "C:\\VEK\\XCHGCAD.EXE /DXF \"C:\\my docs\\a.dxf\" \"C:\\w\\b.001\" /P00   /Z0 /L "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CadCommandArguments, APathWithABlankArrivesAsOneArgument) {
  // The converter refuses any further argument, so a split path would fail
  // the conversion.
  const std::string line = CadConv_CommandLine("C:\\VEK", kCadKindDwg, "C:\\my docs\\plan 1.dwg",
                                               "C:\\tmp\\out.001", CadConvSettings{});
  const std::vector<std::string> args = Kernel_SplitCommandLine(line.c_str());
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[1], "/DWG");
  EXPECT_EQ(args[2], "C:\\my docs\\plan 1.dwg");
  EXPECT_EQ(args[3], "C:\\tmp\\out.001");
}

// A document's name is outside input: whatever it holds, it must reach the
// converter as the one argument it is, never as further switches or files.
TEST(CadCommandArguments, ANameStaysOneArgumentWhateverItHolds) {
  const char* names[] = {
      "p\" \"C:\\data\\EVIL.DRW\" \"x.dxf",  // quotes closing and reopening the argument
      "C:\\my docs\\",                       // a trailing backslash before the closing quote
      "C:\\a\\\"b.dxf",                        // a backslash before a quote of the name
      "C:\\a\\\\\" /P01 x.dxf",                  // two backslashes then a quote
      "\"C:\\half quoted\\",                 // the caller's opening quote, a trailing backslash
      "C:\\\x95\x5c\" q.dxf",                   // a double-byte character ending in 0x5C
  };
  for (const char* name : names) {
    const std::string line =
        CadConv_CommandLine("C:\\VEK", kCadKindDxf, name, "C:\\tmp\\out.001", CadConvSettings{});
    const std::vector<std::string> args = Kernel_SplitCommandLine(line.c_str());
    ASSERT_EQ(args.size(), 7u) << line;  // program, switch, two paths, paper, coordinates, "/L"
    std::string expected = name;
    if (expected.front() == '"') expected.erase(0, 1);  // the caller's own quote
    EXPECT_EQ(args[2], expected) << line;
    EXPECT_EQ(args[3], "C:\\tmp\\out.001") << line;
  }
}

}  // namespace
