// vekframe's sample files for the paper settings tool, the frame dump and
// the print sheet as the spooler hands it to a driver, in a fresh suite root.
#include "spooler/vekframe/frame_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maker/drawdb/reader.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "toolframe/tests/program_root_test.h"

// Children get this process's environment as it stands.
extern char** environ;

namespace {

// The bytes of a u8 literal as a std::string, for searching the UTF-8 output of dump.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A missing or unreadable file reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Only whole records are kept; a short tail is dropped without a check.
std::vector<VekSheetRecord> Records(const std::string& path) {
  const std::string bytes = ReadAll(path);
  std::vector<VekSheetRecord> records(bytes.size() / sizeof(VekSheetRecord));
  std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(VekSheetRecord));
  return records;
}

// One program root per suite; vekframe sample fills its data folder once, and every test reads
// those files.
class VekframeSampleIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(tftest::MakeProgramRoot("vekframe-sample", "root", &dir_));
    std::filesystem::create_directories(dir_ + "/data");
    const progrun::Outcome sample = Run({"sample", dir_ + "/data"});
    ASSERT_EQ(sample.code, 0) << sample.err;
  }
  static void TearDownTestSuite() { tftest::RemoveProgramRoot(dir_); }
  static progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("vekframe", args, dir_, environ);
  }
  static std::string Data(const std::string& name) { return dir_ + "/data/" + name; }
  static std::string dir_;
};
std::string VekframeSampleIntegration::dir_;

TEST_F(VekframeSampleIntegration, SampleWritesTheDrawingTheTextAndTheFrames) {
  const progrun::Outcome check = progrun::Run("vekdb", {"check", Data("SHEET.DRW")}, dir_, environ);
  EXPECT_EQ(check.code, 0) << check.err;
  DBCB dbcb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&dbcb, Data("SHEET.DRW").c_str()), 0);
  char background[257] = "";
  int32_t x = 0, y = 0;
  uint8_t four[4] = {};
  EXPECT_EQ(ODB_GET_IMAGE_File_Inf2(&dbcb, background, &x, &y, four), 0);
  EXPECT_EQ(ODB_GET_IMAGE_File_PasteCount(&dbcb), 2);
  ODB_CLOSE(&dbcb);
  // A 1-bit row of 200 pixels takes 25 bytes, padded to 28; the 100 rows follow 62 bytes of
  // headers and a two-colour palette (14 + 40 + 8).
  EXPECT_EQ(std::filesystem::file_size(Data("RED.BMP")), 62u + 28u * 100u);  // 1 bit, 200 x 100

  const std::string text = ReadAll(Data("SAMPLE.TXT"));
  size_t pages = 0;
  // Counts form feeds, starting each search past the last one found; three pages have two.
  for (size_t at = 0; (at = text.find('\f', at)) != std::string::npos; ++at) ++pages;
  EXPECT_EQ(pages, 2u);
  // rfind from position 0 matches only at the start, so the text must begin with the first page's
  // heading.
  EXPECT_EQ(text.rfind("ページ1", 0), 0u);
  EXPECT_NE(text.find("\fページ3"), std::string::npos);

  struct Frame {
    const char* name;
    int machine, kind;
    std::vector<double> origins_x;
  };
  // An empty origin list means one record whose placement is not checked; otherwise there is one
  // record per origin, in order.
  const Frame frames[] = {{"F103.WF", 103, 1, {}}, {"F8030.WF", 8030, 1, {4, 4, 50}}, {"FTEXT.WF", 101, 4, {}}};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    const std::vector<VekSheetRecord> records = Records(Data(f.name));
    ASSERT_EQ(records.size(), f.origins_x.empty() ? 1u : f.origins_x.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(VekSheet_MachineId(&records[i]), f.machine);
      EXPECT_EQ(VekSheet_Kind(&records[i]), f.kind);
      if (f.origins_x.empty()) continue;
      const double origin = records[i].print.x_offset;
      EXPECT_EQ(origin, f.origins_x[i]);
      // The fixed sheets of machine 8030 carry placement state 1, which dump shows as placement 1.
      EXPECT_EQ(records[i].print.placement_state, 1);
    }
  }
}

// Samples asked into a folder that is not there fail before any file is
// tried, naming the folder and the reason.
TEST_F(VekframeSampleIntegration, ASampleIntoNoFolderNamesItAndWhy) {
  // A plain file, to be given where a folder is expected.
  std::ofstream(dir_ + "/plain", std::ios::binary) << "x";
  const struct {
    const char* command;
    std::string folder, why;
  } cases[] = {
      {"sample", dir_ + "/missing", "cannot find the folder " + dir_ + "/missing"},
      {"pensample", dir_ + "/missing/deeper", ": the folder does not exist"},
      {"pensample", dir_ + "/plain", ": it is no folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.folder);
    const progrun::Outcome run = Run({c.command, c.folder});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.folder), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    // No pen sample file appears in the named place.
    EXPECT_FALSE(std::filesystem::exists(c.folder + "/PENS.DRW"));
  }
}

TEST_F(VekframeSampleIntegration, DumpLeadsEachFieldWithItsOffset) {
  progrun::Outcome dump = Run({"dump", Data("F8030.WF")});
  ASSERT_EQ(dump.code, 0) << dump.err;
  // Origin 4 appears twice in F8030.WF and 50 once; each dump line starts with the field's record
  // offset.
  for (const char* line : {"  1720 origin x 4\n", "  1720 origin x 50\n", "  2944 placement 1\n", "  1694 machine 8030\n",
                           "  2285 pen table count 0\n", "  1525 file flags 0\n"})
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << dump.out;
  // Three records give sheets numbered 1 to 3.
  EXPECT_NE(dump.out.find("sheet 3: "), std::string::npos);
  dump = Run({"dump", Data("FTEXT.WF")});
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_NE(dump.out.find("  1918 sheet kind 4\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("  2188 all pages "), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find(U8(u8"  1964 top title [")), std::string::npos) << dump.out;
}

TEST_F(VekframeSampleIntegration, PrintsheetIsTheRecordsSheetWithItsPenUseBits) {
  const std::string out = dir_ + "/S.PS";
  // Sheet numbers count from 1: sheet 3 is records[2].
  const progrun::Outcome made = Run({"printsheet", Data("F8030.WF"), "3", out});
  ASSERT_EQ(made.code, 0) << made.err;
  VekPrintCondition expected = Records(Data("F8030.WF"))[2].print;
  // The written print sheet equals the stored one only after the pen use bits are set in it.
  VekPrn_SetPenUseBits(&expected);
  const std::string written = ReadAll(out);
  // The output file is exactly one print condition, with no header.
  ASSERT_EQ(written.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(written.data(), &expected, sizeof expected), 0);

  // A sheet past the last gives 1; sheet 0 or a missing output path is a usage error and gives 2;
  // a sample into a missing folder gives 1.
  const std::pair<std::vector<std::string>, int> refused[] = {
      {{"printsheet", Data("F8030.WF"), "4", out}, 1},
      {{"printsheet", Data("F8030.WF"), "0", out}, 2},
      {{"printsheet", Data("F8030.WF"), "1"}, 2},
      {{"sample", dir_ + "/missing"}, 1},
  };
  for (const auto& [args, code] : refused) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(Run(args).code, code);
  }
}

}  // namespace
