// vekframe in a fresh suite root: the sample drawing, frame files made as
// the spooler makes them with the options laid over, the show text and the
// command-line manners.
#include "spooler/vekframe/frame_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maker/drawdb/reader.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "spooler/sheetdefs/sheet_defaults.h"

// setenv below edits this list, so the children run with it see VEK_RUNDIR and VEK_ROOT.
extern char** environ;

namespace {

constexpr int kMachine = 102;

// All tests share one temporary folder made once per suite, holding a run folder, a root made by
// vekroot init and a 400 x 300 SAMPLE.DRW; tests add their frame files beside these, and the
// teardown removes the whole folder.
class FrameTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp rewrites the Xs in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/vekframe-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/run");
    // The run folder is named before vekroot init runs, the root only once it exists;
    // Kernel_ConfigReload is then called so this process's own calls come after the change.
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    const progrun::Outcome init = progrun::Run("vekroot", {"init", dir_ + "/root"}, dir_, environ);
    ASSERT_EQ(init.code, 0) << init.err;
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    Kernel_ConfigReload();
    std::string error;
    ASSERT_TRUE(FrameTool_WriteDrawing(dir_, "SAMPLE", 400, 300, &error)) << error;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  static progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("vekframe", args, dir_, environ);
  }
  // Cuts a frame file into whole records; a missing file gives none, and a tail shorter than a
  // record is dropped but fails the size check.
  static std::vector<VekSheetRecord> Records(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<VekSheetRecord> records(bytes.size() / sizeof(VekSheetRecord));
    std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(VekSheetRecord));
    EXPECT_EQ(bytes.size() % sizeof(VekSheetRecord), 0u);
    return records;
  }
  static std::string dir_;
};
std::string FrameTool::dir_;

// Reads a value at a byte offset of the record through memcpy, so odd offsets such as 1943 need no
// alignment.
template <typename T>
T At(const VekSheetRecord& record, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
  return value;
}

TEST_F(FrameTool, TheSampleDrawingHasItsFrame) {
  DBCB dbcb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&dbcb, (dir_ + "/SAMPLE.DRW").c_str()), 0);
  double frame[4] = {}, paper[4] = {};
  EXPECT_EQ(OGET_PFRAME(&dbcb, &frame[0], &frame[1], &frame[2], &frame[3]), 0);
  EXPECT_EQ(OGET_PSIZE(&dbcb, &paper[0], &paper[1], &paper[2], &paper[3]), 0);
  ODB_CLOSE(&dbcb);
  for (const double* r : {frame, paper}) {
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 400);
    EXPECT_EQ(r[3], 300);
  }
}

TEST_F(FrameTool, NewMakesTheSpoolersSheetWithTheOptionsOver) {
  const std::string drawing = dir_ + "/SAMPLE.DRW", frame = dir_ + "/F.WF";
  // The drawing is named twice, so the frame holds two records, each with every option applied.
  const progrun::Outcome made = Run({"new", frame, std::to_string(kMachine), drawing, drawing, "--drawing-kind", "2",
                                     "--face", "2", "--set", "1918=i16:4", "--set", "3000=i32:-7"});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::vector<VekSheetRecord> records = Records(frame);
  ASSERT_EQ(records.size(), 2u);
  VekPrintCondition expected;
  std::memset(&expected, 0, sizeof expected);
  // The sheet the spooler would make, built in this process for the same machine and drawing.
  ASSERT_EQ(VekPrn_MakeForDrawing(kMachine, drawing.c_str(), &expected), 0);
  for (const VekSheetRecord& r : records) {
    EXPECT_STREQ(r.drawing_path, drawing.c_str());
    EXPECT_STREQ(r.sheet_name, "SAMPLE.DRW");
    EXPECT_EQ(At<double>(r, 118), 400);
    EXPECT_EQ(At<double>(r, 126), 300);
    EXPECT_EQ(At<int32_t>(r, 1694), kMachine);
    EXPECT_EQ(At<int16_t>(r, 1943), 2);
    EXPECT_EQ(At<uint8_t>(r, 1762), 2);
    EXPECT_EQ(At<uint8_t>(r, 1375), 2);  // the committed face
    EXPECT_EQ(At<int16_t>(r, 1918), 4);
    EXPECT_EQ(At<int32_t>(r, 3000), -7);
    // Everything else is the spooler's sheet for the drawing.
    VekPrintCondition sheet = r.print;
    // The fields the options wrote are taken from the expected sheet, so the memcmp below checks
    // that nothing else moved.
    sheet.mirror = expected.mirror;
    sheet.committed_mirror = expected.committed_mirror;
    sheet.block.drawing_kind_id = expected.block.drawing_kind_id;
    sheet.output_code = expected.output_code;
    // Record offset 3000 lies at 3000 - 1158 inside the print condition, so the four bytes of the
    // i32 --set are restored the same way.
    std::memcpy(reinterpret_cast<char*>(&sheet) + 3000 - 1158, reinterpret_cast<const char*>(&expected) + 3000 - 1158, 4);
    EXPECT_EQ(std::memcmp(&sheet, &expected, sizeof sheet), 0);
  }
}

// Records are read by programs that know the root by its drive letter, and
// an 80-byte field holds no deep native path: a drawing inside the root is
// kept as C:\..., given natively or so, in a folder ending in the trail byte
// 0x5C of 表.
TEST_F(FrameTool, NewKeepsADrawingInsideTheRootByItsDriveLetter) {
  const std::string folder = dir_ + "/root/data/" + reinterpret_cast<const char*>(u8"表");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(dir_ + "/SAMPLE.DRW", folder + "/SAMPLE.DRW");
  const std::string frame = dir_ + "/ROOT.WF";
  // The same drawing is named natively and by drive letter; both records must hold the
  // drive-letter form.
  const progrun::Outcome made = Run({"new", frame, std::to_string(kMachine), folder + "/SAMPLE.DRW",
                                     reinterpret_cast<const char*>(u8"C:\\data\\表\\SAMPLE.DRW")});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::vector<VekSheetRecord> records = Records(frame);
  ASSERT_EQ(records.size(), 2u);
  for (const VekSheetRecord& r : records) {
    EXPECT_STREQ(r.drawing_path, "C:\\data\\表\\SAMPLE.DRW");
    EXPECT_STREQ(r.sheet_name, "SAMPLE.DRW");
    EXPECT_EQ(At<double>(r, 118), 400);
  }
}

TEST_F(FrameTool, ShowTellsTheCommittedCopyApart) {
  const std::string drawing = dir_ + "/SAMPLE.DRW", frame = dir_ + "/S.WF";
  ASSERT_EQ(Run({"new", frame, std::to_string(kMachine), drawing}).code, 0);
  progrun::Outcome shown = Run({"show", frame});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("sheet 1: SAMPLE.DRW\n  drawing " + drawing + "\n  machine 102\n  frame 400 300\n"),
            std::string::npos)
      << shown.out;
  // The spooler's sheet has no committed placement yet.
  EXPECT_NE(shown.out.find("  committed differs: scale x, scale y, matrix\n"), std::string::npos) << shown.out;
  // After VekPrn_CommitPlacement the show text must report no difference.
  std::vector<VekSheetRecord> records = Records(frame);
  VekPrn_CommitPlacement(&records[0].print);
  EXPECT_NE(FrameTool_ShowText(records.data(), 1).find("  committed = working\n"), std::string::npos);
  // Changing the angle and the committed face lists just those two: the stored matrices stay equal
  // because nothing recomputes them.
  records[0].print.angle = M_PI / 2;
  records[0].print.committed_mirror = 2;
  const std::string text = FrameTool_ShowText(records.data(), 1);
  EXPECT_NE(text.find("  angle 90\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  committed differs: angle, face\n"), std::string::npos) << text;
}

TEST_F(FrameTool, RefusesWhatItCannotDo) {
  const std::string drawing = dir_ + "/SAMPLE.DRW", missing = dir_ + "/NONE.DRW";
  // An 80-character name alone already fills the 80-byte path field.
  const std::string outside = dir_ + "/" + std::string(80, 'o') + ".DRW";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string said;
  };
  // Exit code 2 is for arguments the tool refuses to parse, 1 for files it cannot read or write.
  // The --set at 3209 is refused as an unknown argument because two bytes there would pass the
  // record's end.
  const Case cases[] = {
      {{"new", dir_ + "/X.WF", "102", drawing, "--frob"}, 2, "vekframe: unknown argument '--frob'"},
      {{"new", dir_ + "/X.WF", "102", drawing, "--set", "3209=i16:1"}, 2, "unknown argument '3209=i16:1'"},
      {{"new", dir_ + "/X.WF", "102", missing}, 1, "cannot read the drawing " + missing + ": the file does not exist"},
      {{"new", dir_ + "/X.WF", "102", outside}, 1, "the path is longer than a sheet record holds (80 bytes): " + outside},
      {{"new", dir_ + "/no/such/folder/X.WF", "102", drawing}, 1, dir_ + "/no/such/folder/X.WF"},
      {{"show", missing}, 1, "cannot read " + missing + ": the file does not exist"},
      {{"show", dir_}, 1, "cannot read " + dir_ + ": it is a folder"},
      {{"drawing", dir_, "X", "0", "10"}, 2, "W and H must be numbers above 0"},
      {{"frob"}, 2, "vekframe: unknown argument 'frob'"},
  };
  for (const Case& c : cases) {
    // Each case is traced by its command and its last argument.
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const progrun::Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
  }
  // Even the cases that fail after their arguments parse leave no frame file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/X.WF"));
}

}  // namespace
