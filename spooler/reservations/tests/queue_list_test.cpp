// The reservation list: save files as the durable list, the display texts,
// the limit, moves and the files a leaving job loses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "spooler/reservations/queue_internal.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/reservations/tests/queue_fixture.h"
#include "spooler/machine/machine.h"
#include "toolframe/printsheet/sheet_links.h"

using QueueList = QueueTest;

TEST_F(QueueList, ThreeSheetSaveFileRoundTripsWithAddressBytesZero) {
  VekSheetJob* job = MakeJob("three", 3);
  VekSheet_SetReceivedBytes(job->First(), 777);
  ASSERT_EQ(VekQueue_Add(0, job), 1);
  EXPECT_EQ(Entries(".CTL"), std::vector<std::string>{"1.CTL"});
  const std::string bytes = Read(dir_ + "/1.CTL");
  ASSERT_EQ(bytes.size(), 3 * kVekQueuePairSize);
  for (int i = 0; i < 3; ++i) {
    const char* pair = bytes.data() + i * kVekQueuePairSize;
    for (size_t at : {size_t{0}, size_t{1020}, size_t{1024}, kVekQueueNodeSize + 3206})
      EXPECT_EQ(std::memcmp(pair + at, "\0\0\0\0", 4), 0) << "sheet " << i << " offset " << at;
    VekQueueNode node;
    std::memcpy(&node, pair, sizeof node);
    EXPECT_EQ(node.state, kVekJobInstruction);
    EXPECT_EQ(node.job_size, 777u);
    EXPECT_EQ(std::memcmp(pair + kVekQueueNodeSize, VekQueue_SheetRecord(1, i), 3206), 0);
  }
  std::vector<VekSheetRecord> before(3);
  for (int i = 0; i < 3; ++i) std::memcpy(&before[i], VekQueue_SheetRecord(1, i), sizeof before[i]);

  Restart();
  ASSERT_EQ(VekQueue_Count(), 1);
  VekSheetJob* back = VekQueue_JobSheets(1);
  ASSERT_EQ(back->Count(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(back->Sheet(i), &before[i], sizeof before[i]), 0);
  EXPECT_EQ(VekSheet_Next(back->Sheet(0)), back->Sheet(1));
  EXPECT_EQ(VekSheet_Next(back->Sheet(2)), nullptr);
}

TEST_F(QueueList, DisplayTexts) {
  VekSheetRecord r;
  std::memset(&r, 0, sizeof r);
  r.print.output_code = kVekSheetDrawing;
  r.print.file_kb = 123;
  r.print.extent_y = 297;
  r.print.extent_x = 420;
  std::strcpy(r.print.info1, "i1");
  std::strcpy(r.print.info2, "i2");
  std::strcpy(r.print.info3, "i3");
  char out[80];
  struct Case {
    int net_id, origin, kind, flag;
    std::string want;
  } cases[] = {
      {0, 0, 1, 0, " 123U(A3横)(i1)(i2)(i3)"},
      {0, 0, 1, 1, " 123U(A3横)(i1)(i2)(i3)(IMG)"},
      {4, 0, 1, 0, " 123U(A3横)(ﾛｰｶﾙ    )(i1)(i2)(i3)"},
      {4, 4, 4, 0, "(ﾛｰｶﾙ    )(i1)(i2)"},
      {4, 5, 4, 0, "(ｸﾗｲｱﾝﾄ5 )(i1)(i2)"},
      {4, -3, 4, 0, "(ｻｰﾊﾞｰ3  )(i1)(i2)"},
      {0, 0, 2, 0, "(不明)(i1)(i2)"},
  };
  for (const Case& c : cases) {
    VekQueue_Configure(101, dir_.c_str(), c.net_id, "PLT");
    reinterpret_cast<uint8_t*>(&r)[2948] = static_cast<uint8_t>(c.origin);
    r.print.output_code = static_cast<uint16_t>(c.kind);
    r.print.drawing_flag = static_cast<int8_t>(c.flag);
    VekQueue_DisplayText(&r, out);
    EXPECT_EQ(std::string(out), c.want) << c.net_id << " " << c.origin << " " << c.kind;
  }
  // Long information texts: at most 79 bytes, never half a character.
  std::memset(r.print.info1, 0, sizeof r.print.info1);
  for (int i = 0; i < 29; i += 2) std::memcpy(r.print.info1 + i, "漢", 2);
  std::memcpy(r.print.info2, r.print.info1, 30);
  std::memcpy(r.print.info3, r.print.info1, 30);
  r.print.output_code = kVekSheetDrawing;
  VekQueue_DisplayText(&r, out);
  EXPECT_LE(std::strlen(out), 79u);
  EXPECT_GE(std::strlen(out), 78u);
}

TEST_F(QueueList, StateTexts) {
  EXPECT_STREQ(VekQueue_StateText(2), "印刷中    ");
  EXPECT_STREQ(VekQueue_MoveStateText(2), "描画中    ");
  EXPECT_STREQ(VekQueue_MoveStateText(9), "**********");
  for (int s = 0; s < 4; ++s) EXPECT_EQ(std::strlen(VekQueue_MoveStateText(s)), 10u);
}

namespace {
std::string g_operator_text;
int keepText(const char* text) {
  g_operator_text = text;
  return 0;
}
}  // namespace

TEST_F(QueueList, Job20001AcceptedAnd20002RefusedWithTheOperatorText) {
  VekTool_SetMsgRunner(keepText);
  VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
  const int before = VekQueue_CountedJobs();
  for (int i = before; i < 20000; ++i) ASSERT_EQ(VekQueue_ReserveJob(), 1);  // posted jobs count
  VekSheetJob* last = MakeJob("last");
  EXPECT_EQ(VekQueue_Add(0, last), 1);
  EXPECT_EQ(VekQueue_CountedJobs(), kVekQueueMaxJobs);
  EXPECT_EQ(VekQueue_ReserveJob(), 0);
  VekSheetJob* refused = MakeJob("over");
  reinterpret_cast<uint8_t*>(refused->First())[2948] = static_cast<uint8_t>(-2);
  EXPECT_EQ(VekQueue_Add(0, refused), 0);
  EXPECT_EQ(g_operator_text, "[PLT]の印刷予約リストが満杯の為、[ｻｰﾊﾞｰ2]から投入された[over-1]の出力はできません");
  VekQueue_Discard(refused);
  for (int i = 0; i < 20000; ++i) VekQueue_ReleaseJob();
  VekTool_SetMsgRunner(nullptr);
  EXPECT_EQ(Entries(".CTL"), std::vector<std::string>{"1.CTL"});
}

TEST_F(QueueList, DeleteRemovesTheSaveFileAndEveryFileOfTheSheets) {
  Queue("a", 2);
  Queue("b");
  char drawing[100];
  VekSheet_DrawingPath(VekQueue_SheetRecord(1, 1), drawing, sizeof drawing);
  std::string companion = Native(drawing);
  companion.replace(companion.size() - 4, 4, ".PPP");
  Write(companion, "pens");
  ::chmod(companion.c_str(), 0444);  // read-only companions go too
  EXPECT_EQ(VekQueue_Delete(0), 0);
  EXPECT_EQ(VekQueue_Delete(3), 0);
  // The save file goes before any data file.
  static std::string* watched;
  static bool data_gone_first;
  watched = &companion;
  data_gone_first = false;
  VekQueue_SetStepHook([] { data_gone_first = !std::filesystem::exists(*watched); });
  EXPECT_EQ(VekQueue_Delete(1), 1);
  EXPECT_FALSE(data_gone_first);
  EXPECT_EQ(Names(), std::vector<std::string>{"b-1"});
  EXPECT_EQ(Entries(".CTL"), std::vector<std::string>{"2.CTL"});
  EXPECT_FALSE(std::filesystem::exists(companion));
  EXPECT_EQ(Entries().size(), 3u);  // b's drawing, print sheet and save file
}

TEST_F(QueueList, MoveTable) {
  // Jobs A..F; d the destination line, the selection by letter.
  struct Case {
    std::string selected;
    int d;
    std::string want;
  } cases[] = {
      {"D", 1, "ADBCEF"},  // d - s = 0: behind the head
      {"D", 0, "ADBCEF"},  // below 0 as well
      {"D", 3, "ABCDEF"},  // behind C, where it was
      {"B", 5, "ACDEFB"},  // behind F, the chosen line (4 of A C D E F)
      {"BC", 5, "ADEFBC"}, // behind the job at 3 of A D E F
      {"EF", 2, "AEFBCD"}, // destination above: d - s = 0
      {"B", 99, "ACDEFB"}, // beyond the list: the end
      {"AB", 4, "CDEABF"}, // a waiting head may move
      {"F", 2, "ABFCDE"},  // above: lands behind the line before the chosen one
  };
  for (const Case& c : cases) {
    VekQueue_Free();
    for (const auto& e : Entries()) std::filesystem::remove(dir_ + "/" + e);
    VekQueue_Configure(101, dir_.c_str(), 0, "PLT");
    for (char j : std::string("ABCDEF")) Queue(std::string(1, j));
    for (int p = 1; p <= 6; ++p)
      VekQueue_JobNode(p)->selected = c.selected.find(static_cast<char>('A' + p - 1)) != std::string::npos;
    EXPECT_EQ(VekQueue_MoveSelected(c.d), 1);
    std::string order;
    for (const auto& n : Names()) order += n[0];
    EXPECT_EQ(order, c.want) << c.selected << " d=" << c.d;
    const auto numbers = Numbers();
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << c.selected << " d=" << c.d;
    Restart();
    order.clear();
    for (const auto& n : Names()) order += n[0];
    EXPECT_EQ(order, c.want) << "after a restart";
  }
}

// The head's first record goes out as a copy without its link; a record's
// print sheet comes back into the head's first record alone.
TEST_F(QueueList, TheHeadRecordIsCopiedOutAndItsPrintSheetSetBack) {
  VekSheetRecord out;
  std::memset(&out, 0x5A, sizeof out);
  const VekSheetRecord untouched = out;
  VekQueue_CopyHeadRecord(&out);  // an empty list: nothing
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  VekQueue_SetHeadSheet(&out);  // nothing either, and no crash

  Queue("A", 2);
  Queue("B");
  VekQueue_CopyHeadRecord(&out);
  char name[40];
  VekSheet_SheetName(&out, name, sizeof name);
  EXPECT_STREQ(name, "A-1");
  EXPECT_EQ(VekSheet_Next(&out), nullptr);

  out.print.copies = 7;
  VekSheet_SetSheetName(&out, "CHANGED");
  VekQueue_SetHeadSheet(&out);
  EXPECT_EQ(+VekQueue_SheetRecord(1, 0)->print.copies, 7);
  EXPECT_EQ(+VekQueue_SheetRecord(1, 1)->print.copies, +VekQueue_SheetRecord(2, 0)->print.copies);
  VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
  EXPECT_STREQ(name, "A-1") << "only the print sheet goes back";
}

TEST_F(QueueList, ToHeadKeepsTheHeadAndOneJobChangesNothing) {
  Queue("A");
  EXPECT_EQ(SheetListTop(0), 1);
  EXPECT_EQ(VekQueue_MoveSelected(0), 0);
  for (char j : std::string("BCDE")) Queue(std::string(1, j));
  VekQueue_JobNode(4)->selected = 1;
  VekQueue_JobNode(5)->selected = 1;
  EXPECT_EQ(SheetListTop(0), 1);
  std::string order;
  for (const auto& n : Names()) order += n[0];
  EXPECT_EQ(order, "ADEBC");
  Restart();
  order.clear();
  for (const auto& n : Names()) order += n[0];
  EXPECT_EQ(order, "ADEBC");
}

TEST_F(QueueList, ReceptionFileIsAdoptedOrRenumbered) {
  // Written by the reception before it acknowledged the job.
  VekSheetJob* early = MakeJob("early");
  ASSERT_EQ(VekQueue_WriteJobFile(early), 1);
  EXPECT_EQ(early->number, 1);
  Queue("A");
  Queue("B");
  for (int p = 1; p <= 2; ++p) VekQueue_JobNode(p)->selected = p == 2;
  SheetListTop(0);  // nothing changes: B is behind the head already
  VekQueue_JobNode(2)->selected = 1;
  VekQueue_MoveSelected(0);
  // The early file's number is below the last job's now: it is renumbered.
  ASSERT_EQ(VekQueue_Add(0, early), 1);
  const auto numbers = Numbers();
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(Entries(".CTL").size(), 3u);
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A-1", "B-1", "early-1"}));
}

// The reception's save file shows under no name until it is made the job's
// (a restart meanwhile finds neither a save file nor a temporary of it),
// and is made the job's even where a stale file of its number stands.
TEST_F(QueueList, TheReceptionsSaveFileShowsOnlyOnceMadeTheJobs) {
  for (bool stale : {false, true}) {
    VekSheetJob* job = MakeJob(stale ? "stale" : "fresh");
    const size_t saved = Entries(".CTL").size();
    ASSERT_EQ(VekQueue_WritePendingJobFile(job), 1);
    EXPECT_EQ(Entries(".CTL").size(), saved) << stale;
    EXPECT_TRUE(Entries(".CTW").empty()) << stale;
    char path[300];
    VekQueue_SaveFilePath(job->number, path, sizeof path);
    if (stale) Write(Native(path), "stale");
    ASSERT_EQ(VekQueue_CommitJobFile(job), 1) << stale;
    EXPECT_EQ(Read(Native(path)).size(), kVekQueuePairSize) << stale;
    EXPECT_TRUE(Entries(".CTW").empty()) << stale;
    ASSERT_EQ(VekQueue_Add(0, job), 1);
  }
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"fresh-1", "stale-1"}));
}

TEST_F(QueueList, SheetPathsAreCreatedExclusivelyAndImageNames) {
  char drawing[260], ps[260];
  ASSERT_EQ(VekQueue_NewSheetPaths(drawing, ps), 1);
  EXPECT_TRUE(std::filesystem::exists(Native(drawing)));
  const std::string d = drawing, p = ps;
  EXPECT_EQ(d.substr(d.size() - 4), ".001");
  EXPECT_EQ(p, d.substr(0, d.size() - 4) + ".PS");
  char out[260];
  VekQueue_BitmapName(drawing, 10, out);
  EXPECT_EQ(std::string(out), d.substr(0, d.size() - 4) + ".BA");
  VekQueue_ExiName("C:\\表\\X.001", 2, out);  // a trail byte 0x5C is no separator
  EXPECT_EQ(std::string(out), "C:\\表\\X.E2");
  // Many names, all distinct, none replaced.
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(VekQueue_NewSheetPaths(drawing, ps), 1);
    names.insert(drawing);
  }
  EXPECT_EQ(names.size(), 200u);
  // The reception's form keeps the new, empty drawing open for its bytes.
  FILE* made = Queue_NewSheetFile(drawing, ps);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::filesystem::file_size(Native(drawing)), 0u);
  EXPECT_FALSE(names.count(drawing));
  EXPECT_FALSE(std::filesystem::exists(Native(ps)));
  EXPECT_EQ(std::fwrite("DRAWING", 1, 7, made), 7u);
  EXPECT_EQ(std::fclose(made), 0);
  EXPECT_EQ(std::filesystem::file_size(Native(drawing)), 7u);
}

TEST_F(QueueList, ShutdownWritesChangedStatesAndPrintSheets) {
  Queue("A", 2);
  Queue("B");
  VekQueue_SetState(1, kVekJobError);
  VekQueue_SheetRecord(1, 1)->print.copies = 7;
  VekQueue_Sync(1);
  VekQueue_SetState(2, kVekJobWaiting);
  EXPECT_EQ(VekSpool_QueueSave(), 1);
  EXPECT_EQ(VekQueue_Count(), 0);
  Restart();
  ASSERT_EQ(VekQueue_Count(), 2);
  // An error does not outlive the run: the head awaits an instruction.
  EXPECT_EQ(VekQueue_JobNode(1)->state, kVekJobInstruction);
  EXPECT_EQ(VekQueue_JobNode(2)->state, kVekJobWaiting);
  char ps[100];
  VekQueueNode_PsPath(VekQueue_SheetNode(1, 1), ps, sizeof ps);
  EXPECT_EQ(static_cast<uint8_t>(Read(Native(ps))[203]), 7);
}

// A print sheet that cannot be written fails the save, yet every other job
// is still written and no save file goes.
TEST_F(QueueList, ShutdownGoesOnPastAFailedJobAndKeepsEverySaveFile) {
  Queue("A");
  Queue("B");
  Queue("C");
  char ps[100];
  VekQueueNode_PsPath(VekQueue_SheetNode(1, 0), ps, sizeof ps);
  const std::string old_sheet = Read(Native(ps));
  std::filesystem::remove(Native(ps));
  std::filesystem::create_directory(Native(ps));  // where the print sheet should go
  VekQueue_SetState(2, kVekJobWaiting);
  VekQueue_SheetRecord(3, 0)->print.copies = 9;
  EXPECT_EQ(VekSpool_QueueSave(), 0);
  std::filesystem::remove(Native(ps));
  Write(Native(ps), old_sheet);  // as a print sheet that could not be replaced
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A-1", "B-1", "C-1"}));
  EXPECT_EQ(VekQueue_JobNode(2)->state, kVekJobWaiting);
  VekQueueNode_PsPath(VekQueue_SheetNode(3, 0), ps, sizeof ps);
  EXPECT_EQ(static_cast<uint8_t>(Read(Native(ps))[203]), 9);
}

namespace {
int g_steps = 0;
void CountStep() { ++g_steps; }
}  // namespace

// A reception file that holds the job as listed is adopted without a write;
// one the records no longer match (changed before the job was queued) is
// rewritten, so a kill brings back the job as listed.
TEST_F(QueueList, AdoptedReceptionFileIsRewrittenOnlyWhenTheRecordsChanged) {
  struct Case {
    bool change;
    int writes;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    VekQueue_Free();
    VekSheetJob* job = MakeJob(c.change ? "changed" : "same");
    ASSERT_EQ(VekQueue_WriteJobFile(job), 1);
    if (c.change) job->First()->print.copies = 5;
    g_steps = 0;
    VekQueue_SetStepHook(CountStep);
    ASSERT_EQ(VekQueue_Add(0, job), 1);
    VekQueue_SetStepHook(nullptr);
    EXPECT_EQ(g_steps, c.writes) << c.change;
    char path[300];
    VekQueue_SaveFilePath(job->number, path, sizeof path);
    const std::string bytes = Read(Native(path));
    ASSERT_EQ(bytes.size(), kVekQueuePairSize) << c.change;
    EXPECT_EQ(static_cast<uint8_t>(bytes[kVekQueueNodeSize + offsetof(VekSheetRecord, print) + 203]),
              c.change ? 5 : 0);
  }
}

// A reception file gone before the job was queued: the job gets a file of
// its own under a new number, so a kill still brings it back.
TEST_F(QueueList, AReceptionFileGoneMeanwhileIsWrittenAnew) {
  VekSheetJob* job = MakeJob("lost");
  ASSERT_EQ(VekQueue_WriteJobFile(job), 1);
  char path[300];
  VekQueue_SaveFilePath(job->number, path, sizeof path);
  ASSERT_TRUE(std::filesystem::remove(Native(path)));
  const long old_number = job->number;
  ASSERT_EQ(VekQueue_Add(0, job), 1);
  EXPECT_GT(job->number, old_number);
  EXPECT_EQ(Entries(".CTL"), std::vector<std::string>{std::to_string(job->number) + ".CTL"});
  Restart();
  EXPECT_EQ(Names(), std::vector<std::string>{"lost-1"});
}

// A change marked rather than synced is no write of its own; it reaches the
// save file at the job's next rewrite or at the shut-down, and a kill before
// then brings back the job as it was written.
TEST_F(QueueList, MarkedChangesWaitForTheNextRewriteOrTheShutdown) {
  Queue("A");
  Queue("B");
  g_steps = 0;
  VekQueue_SetStepHook(CountStep);
  VekQueue_SheetRecord(1, 0)->print.copies = 3;
  VekQueue_MarkChanged(1);
  EXPECT_EQ(g_steps, 0);
  VekQueue_SetStepHook(nullptr);

  // Killed here: the save file still holds the job as queued.
  Restart();
  ASSERT_EQ(VekQueue_Count(), 2);
  EXPECT_EQ(+VekQueue_SheetRecord(1, 0)->print.copies, 0);

  // Marked again, then shut down in order: only the marked job is written.
  VekQueue_SheetRecord(1, 0)->print.copies = 3;
  VekQueue_MarkChanged(1);
  g_steps = 0;
  VekQueue_SetStepHook(CountStep);
  EXPECT_EQ(VekSpool_QueueSave(), 1);
  VekQueue_SetStepHook(nullptr);
  EXPECT_EQ(g_steps, 1);
  Restart();
  ASSERT_EQ(VekQueue_Count(), 2);
  EXPECT_EQ(+VekQueue_SheetRecord(1, 0)->print.copies, 3);
  EXPECT_EQ(+VekQueue_SheetRecord(2, 0)->print.copies, 0);
}
