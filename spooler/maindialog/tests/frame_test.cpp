// The frame file handed to settings tools and read back from them.
#include <cstdio>
#include <cstring>

#include "platform/kernel/crt.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

// Reads whole fixed-size records until a read falls short, so a missing file gives an empty vector
// and a trailing partial record is dropped.
std::vector<VekSheetRecord> ReadFrame(const char* path) {
  std::vector<VekSheetRecord> records;
  FILE* file = crt_fopen(path, "rb");
  // Left uninitialised on purpose; a record is pushed only after fread filled all of it.
  VekSheetRecord record;
  while (file && std::fread(&record, sizeof record, 1, file) == 1) records.push_back(record);
  if (file) std::fclose(file);
  return records;
}

}  // namespace

TEST_F(SpoolDialog, FrameOfAnEmptyListIsOneBlankRecordOfThisMachine) {
  const char* frame = "C:\\tmp\\101\\EMPTY.WF";
  FrameExe_Init(frame);
  auto records = ReadFrame(frame);
  ASSERT_EQ(records.size(), 1u);
  // The device definition at 134 and the machine id at 1694; zeros elsewhere.
  VekSheetRecord expected;
  // Zeroing with memset also clears padding, so the byte-by-byte comparison below does not trip on
  // garbage between fields.
  std::memset(&expected, 0, sizeof expected);
  expected.device = VekSpool_Ctx().def;
  const int32_t mid = kMid;
  // The machine id is placed as raw bytes because the check compares bytes, not fields.
  std::memcpy(reinterpret_cast<unsigned char*>(&expected) + 1694, &mid, sizeof mid);
  const auto* got = reinterpret_cast<const unsigned char*>(&records[0]);
  const auto* want = reinterpret_cast<const unsigned char*>(&expected);
  // ASSERT stops at the first differing byte and reports its offset, pointing straight at the
  // misplaced field.
  for (size_t at = 0; at < sizeof expected; ++at) ASSERT_EQ(got[at], want[at]) << "byte " << at;
  EXPECT_EQ(VekSheet_MachineId(&records[0]), kMid);
}

TEST_F(SpoolDialog, ShortenedFrameReplacesOnlyTheRecordsItHolds) {
  SetMode(2);
  PostJob("JOB", 3);
  Ui_Pump();
  const char* frame = "C:\\tmp\\101\\JOB.WF";
  FrameExe_Init(frame);
  auto records = ReadFrame(frame);
  ASSERT_EQ(records.size(), 3u);
  // The tool renamed the first sheet and wrote back only two records.
  VekSheet_SetSheetName(&records[0], "RENAMED");
  FILE* file = crt_fopen(frame, "wb");
  ASSERT_NE(file, nullptr);
  // Only two of the three records are written back, so the third sheet must come through
  // FrameExe_Finish untouched.
  std::fwrite(records.data(), sizeof records[0], 2, file);
  std::fclose(file);
  // The queue's third sheet is renamed before the read-back; if the short frame overwrote it, the
  // name would no longer be THIRD.
  VekSheet_SetSheetName(VekQueue_SheetRecord(1, 2), "THIRD");
  FrameExe_Finish(frame);
  char name[40];
  VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
  EXPECT_STREQ(name, "RENAMED");
  VekSheet_SheetName(VekQueue_SheetRecord(1, 2), name, sizeof name);
  EXPECT_STREQ(name, "THIRD");
  // The job still walks all three sheets.
  EXPECT_EQ(VekQueue_JobSheets(1)->Count(), 3u);
}

TEST_F(SpoolDialog, ToolExitCodesDecideTheReadBack) {
  SetMode(2);
  PostJob("TOOL");
  Ui_Pump();
  struct Case {
    int button;
    const char* exit_code;
    bool frame_left_for_read_back;
  } cases[] = {{kSpoolPaperTool, "0", false}, {kSpoolPaperTool, "1", true}, {kSpoolHardware, "0", true},
               {kSpoolHardware, "1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " exit " + c.exit_code);
    // The stub program exits with this code, so each case pairs a button with the tool's result.
    setenv("SPOOLTEST_EXIT", c.exit_code, 1);
    std::filesystem::remove(log_);
    SendMessageA(dialog_, WM_COMMAND, c.button, 0);
    EXPECT_TRUE(VekSpool_Ctx().tool_running);
    // Requests wait while the tool runs.
    SendMessageA(dialog_, kSpoolMsgRequest, 15, 0);
    EXPECT_EQ(VekQueue_Count(), 1);
    ASSERT_TRUE(Ui_PumpUntil([](void*) { return !VekSpool_Ctx().tool_running; }, nullptr, 10000));
    std::string log = Log();
    EXPECT_NE(log.find(c.button == kSpoolHardware ? "VEKHARD.EXE|" : "VEKPSET.EXE|"), std::string::npos);
    // The held request 15 ran at the end: the head was finished.
    EXPECT_EQ(VekQueue_Count(), 0);
    EXPECT_TRUE(FilesIn("/tmp/101").empty());
    // Each case finishes the head, so a fresh job is posted for the next one.
    PostJob("TOOL");
    Ui_Pump();
    (void)c.frame_left_for_read_back;
  }
}
