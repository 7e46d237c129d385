// vekpen's start codes and the end of a run: the records written back,
// the combined record's pen groups copied only when it was chosen, and a
// failed write that keeps the old frame file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "toolframe/printsheet/sheet_links.h"
#include "tools/machines/pen_tables.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/pen_start.h"
#include "tools/pen/tests/pen_test_util.h"

namespace {

using pentest::Bytes;
using pentest::Sheet;

// Fields go in the order layer, pen, VEK pen.
VekLayerPenEntry Row(int16_t layer, int16_t pen, int16_t vek_pen) { return VekLayerPenEntry{layer, pen, vek_pen}; }

// This overwrites the record's pen groups with the given rows, in order, and sets the count to
// match. The rows must fit layer_pens, and the count is stored as a uint8_t.
void SetGroups(VekSheetRecord* r, std::initializer_list<VekLayerPenEntry> rows) {
  VekPrnBlockPens& pens = r->print.block.body.pens;
  pens.layer_pen_count = static_cast<uint8_t>(rows.size());
  int i = 0;
  for (const auto& row : rows) pens.layer_pens[i++] = row;
}

// argv points into the local strings, which live until VekPen_Init returns. argc is 3.
int Init(const std::string& path, const char* mode = "1") {
  std::string a0 = "vekpen", a1 = path, a2 = mode;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  return VekPen_Init(3, argv);
}

// The start code comes from the first sheet. It is 1 with no readable record, 2 for a text sheet,
// 4 when colours come from the drawing, and 3 when the application-pen box is answered with
// Cancel. Otherwise it is 0, and OK on that box clears bit 0 of file_flags.
TEST(PenStart, CodesByTheFirstSheet) {
  pentest::TempDir dir;
  struct Case {
    const char* name;
    std::vector<VekSheetRecord> records;  // empty: no file
    int answer;
    int code;
    const char* box;
  };
  VekSheetRecord from_drawing = Sheet("A");
  // A 1 at this byte of the record marks the sheet as taking colours and widths from the drawing.
  Bytes(&from_drawing)[kVekPenFromDrawingAt] = 1;
  VekSheetRecord app_pens = Sheet("A");
  app_pens.print.file_flags = 1;
  const Case cases[] = {
      {"no file", {}, IDOK, 1, nullptr},
      {"text sheet", {Sheet("T", kVekSheetText)}, IDOK, 2, nullptr},
      {"colours from the drawing", {from_drawing}, IDOK, 4, nullptr},
      {"application pens kept", {app_pens}, IDCANCEL, 3, "ｱﾌﾟﾘｹｰｼｮﾝ特有のﾍﾟﾝ設定"},
      {"application pens dropped", {app_pens}, IDOK, 0, "ｱﾌﾟﾘｹｰｼｮﾝ特有のﾍﾟﾝ設定"},
      {"drawing sheet", {Sheet("A"), Sheet("B")}, IDOK, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path("F.WF");
    // The file is removed so the "no file" case finds none and each case starts from its own
    // records.
    std::filesystem::remove(path);
    if (!c.records.empty()) pentest::WriteFrame(path, c.records);
    pentest::Boxes boxes;
    boxes.answer = c.answer;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Init(path), c.code);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.code == 1) {
      EXPECT_NE(err.find("vekpen: no sheet record read from " + path), std::string::npos) << err;
    }
    // The application-pen box must appear exactly when the case names it.
    EXPECT_EQ(c.box != nullptr, boxes.Shown("ｱﾌﾟﾘｹｰｼｮﾝ特有のﾍﾟﾝ設定"));
    if (c.code == 0) {
      EXPECT_EQ(VekPen_Job().mode, 1);
      EXPECT_EQ(VekPen_Job().records[0].print.file_flags & 1, 0);
    }
    // The job is freed after every case, including the ones where Init failed.
    VekPen_FreeJob(&VekPen_Job());
  }
}

// A frame file that yields no record is named with the reason.
TEST(PenStart, AFrameWithoutRecordsIsNamedWithTheReason) {
  pentest::TempDir dir;
  const std::string path = dir.path("F.WF");
  const struct {
    const char* name;
    int bytes;  // -1: no file, -2: a folder
    const char* why;
  } cases[] = {
      {"missing", -1, ": the file does not exist"},
      {"a folder", -2, ": it is a folder"},
      {"empty", 0, ": it holds 0 bytes, less than half a sheet record (3210 bytes)"},
      {"short", 1604, ": it holds 1604 bytes, less than half a sheet record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all, because the previous case may have left a folder at this path.
    std::filesystem::remove_all(path);
    if (c.bytes == -2) std::filesystem::create_directory(path);
    // A sheet record is 3210 bytes, so half is 1605. Both 0 bytes and 1604 bytes fall short of it.
    if (c.bytes >= 0) std::ofstream(path, std::ios::binary) << std::string(c.bytes, 'x');
    pentest::Boxes boxes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Init(path), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("vekpen: no sheet record read from " + path + c.why), std::string::npos) << err;
  }
}

TEST(PenStart, MessagesOfTheCodes) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {1, "起動ﾊﾟﾗﾒｰﾀに誤りがある\n"},
      {2, "この種別のｼｰﾄはﾍﾟﾝｸﾞﾙｰﾌﾟ設定できません\n"},
      {3, "ｱﾌﾟﾘｹｰｼｮﾝ独自の設定の為"},
      {4, "「データ内の色・線幅を使用する」状態になっている為\n"},
      {9, "未知のｴﾗｰが発生しました[9]\n"},
  };
  for (const auto& c : cases) {
    // A fresh Boxes per code means texts holds only that code's box.
    pentest::Boxes boxes;
    VekPen_InitMessage(c.code);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(c.text), std::string::npos) << c.code;
  }
  pentest::Boxes none;
  // Code 0 shows no box.
  VekPen_InitMessage(0);
  EXPECT_TRUE(none.texts.empty());
}

// Two sheets: the combined entry comes first; its pen groups reach both
// sheets only when it is the entry chosen at OK.
TEST(PenFinish, CombinedGroupsReachEverySheetOnlyWhenChosen) {
  pentest::TempDir dir;
  const std::string path = dir.path("F.WF");
  // The same frame is read twice: once with the combined entry chosen at OK, once without it.
  for (bool chosen : {true, false}) {
    SCOPED_TRACE(chosen);
    VekSheetRecord a = Sheet("A"), b = Sheet("B");
    SetGroups(&a, {Row(1, 1, 1)});
    pentest::WriteFrame(path, {a, b});
    VekPenJob job;
    ASSERT_EQ(VekPen_ReadJob(path.c_str(), &job), 1);
    ASSERT_EQ(job.count, 2);
    // Two sheets make ReadJob build a combined record, and the walk starts there.
    ASSERT_TRUE(job.combined);
    EXPECT_EQ(VekPen_StartRecord(job), job.combined.get());
    EXPECT_STREQ(job.combined->sheet_name, kVekPenCombinedName);
    // The real sheets stay chained to each other, apart from the combined record.
    EXPECT_EQ(VekSheet_Next(&job.records[0]), &job.records[1]);
    SetGroups(job.combined.get(), {Row(0, 0, 3), Row(2, 0, 4)});
    SetGroups(&job.records[1], {Row(5, 5, 5)});  // sheet 2 as edited
    job.combined_chosen = chosen;
    // Flag 1 writes the sheets back, and finishing frees the records.
    ASSERT_EQ(VekPen_FinishJob(&job, 1), 0);
    EXPECT_EQ(job.records, nullptr);

    const std::vector<VekSheetRecord> back = pentest::ReadFrame(path);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_STREQ(back[0].sheet_name, "A");
    EXPECT_STREQ(back[1].sheet_name, "B");
    const VekPrnBlockPens& p0 = back[0].print.block.body.pens;
    const VekPrnBlockPens& p1 = back[1].print.block.body.pens;
    // When chosen, the combined groups (count 2, second row on layer 2) are copied byte for byte
    // into both sheets. Otherwise sheet A keeps the row it was read with, and sheet B keeps its
    // own edit.
    if (chosen) {
      EXPECT_EQ(std::memcmp(Bytes(const_cast<VekSheetRecord*>(&back[0])) + kVekPenGroupsAt,
                            Bytes(const_cast<VekSheetRecord*>(&back[1])) + kVekPenGroupsAt, kVekPenGroupsSize),
                0);
      EXPECT_EQ(p0.layer_pen_count, 2);
      EXPECT_EQ(int(p1.layer_pens[1].layer), 2);
    } else {
      EXPECT_EQ(p0.layer_pen_count, 1);
      EXPECT_EQ(int(p0.layer_pens[0].vek_pen), 1);
      EXPECT_EQ(int(p1.layer_pens[0].vek_pen), 5);
    }
  }
}

// With flag 0 the edit to the single sheet never reaches the file, and one sheet gets no combined
// record.
TEST(PenFinish, WithoutTheFlagNothingIsWritten) {
  pentest::TempDir dir;
  const std::string path = dir.path("F.WF");
  pentest::WriteFrame(path, {Sheet("A")});
  VekPenJob job;
  ASSERT_EQ(VekPen_ReadJob(path.c_str(), &job), 1);
  EXPECT_FALSE(job.combined);
  SetGroups(&job.records[0], {Row(1, 1, 1)});
  EXPECT_EQ(VekPen_FinishJob(&job, 0), 0);
  EXPECT_EQ(pentest::ReadFrame(path)[0].print.block.body.pens.layer_pen_count, 0);
}

// A rewrite cut short by the file size limit: the old frame stays whole,
// the box and the standard-output line say so, and the run ends with 1.
TEST(PenFinish, FailedRewriteKeepsTheOldFrameAndEndsWithOne) {
  pentest::TempDir dir;
  const std::string path = dir.path("F.WF");
  pentest::WriteFrame(path, {Sheet("A"), Sheet("B"), Sheet("C")});
  const std::vector<VekSheetRecord> before = pentest::ReadFrame(path);
  const std::string out = dir.path("out.txt");
  // The child process takes the stdout redirect and the file size limit, so the test process keeps
  // both untouched.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    freopen(out.c_str(), "w", stdout);
    pentest::Boxes boxes;
    VekPenJob job;
    if (!VekPen_ReadJob(path.c_str(), &job)) _exit(9);
    SetGroups(&job.records[0], {Row(1, 1, 1)});
    // With SIGXFSZ ignored, going past the limit fails the write instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4000, 4000};
    // Three records are 9630 bytes, well past the 4000-byte limit, so the rewrite cannot finish.
    setrlimit(RLIMIT_FSIZE, &limit);
    const int rc = VekPen_FinishJob(&job, 1);
    // The child exits with 1 only if FinishJob returned 1 and both the message and the path were
    // shown in boxes. Exit code 8 means a check failed, and 9 means the frame could not be read.
    _exit(rc == 1 && boxes.Shown("シート情報を書き込めません。") && boxes.Shown(path.c_str()) ? 1 : 8);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::vector<VekSheetRecord> after = pentest::ReadFrame(path);
  ASSERT_EQ(after.size(), before.size());
  // Each record is 3210 bytes, so the whole old frame is compared.
  EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * 3210), 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, reinterpret_cast<const char*>(u8"VEKｲﾝﾌｫﾒｰｼｮﾝ･ﾌｧｲﾙを開けません [") + path + "]");
}

}  // namespace
