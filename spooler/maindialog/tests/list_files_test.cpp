// The save file of a job the main dialog queues and starts: written once
// when queued; the start rule's pens, made again at every start, wait for
// the job's next rewrite or the shut-down.
#include <cstddef>
#include <string>

#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {
int g_steps = 0;
}  // namespace

TEST_F(SpoolDialog, TheStartRulesPensAreNoWriteOfTheirOwnAndReachTheShutdownSave) {
  setenv("SPOOLTEST_EXIT", "1", 1);  // the sheet fails: the job stays at the head
  SetMode(3);
  g_steps = 0;
  VekQueue_SetStepHook([] { ++g_steps; });
  PostJob("PENS", 2);
  WaitIdle();
  VekQueue_SetStepHook(nullptr);
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(g_steps, 1);  // the save file, written when queued
  const std::string path = root_.dir() + "/spool/101/" + std::to_string(VekQueue_JobSheets(1)->number) + ".CTL";
  constexpr size_t kMode = kVekQueueNodeSize + offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, pen_select_mode);
  for (int sheet = 0; sheet < 2; ++sheet) EXPECT_EQ(+VekQueue_SheetRecord(1, sheet)->print.pen_select_mode, 1);
  std::string bytes = progrun::ReadFile(path);
  ASSERT_EQ(bytes.size(), 2 * kVekQueuePairSize);
  EXPECT_EQ(bytes[kMode], 0);  // as received: a kill brings the job back unstarted

  EXPECT_EQ(VekSpool_QueueSave(), 1);
  bytes = progrun::ReadFile(path);
  ASSERT_EQ(bytes.size(), 2 * kVekQueuePairSize);
  for (size_t sheet = 0; sheet < 2; ++sheet) EXPECT_EQ(bytes[sheet * kVekQueuePairSize + kMode], 1) << sheet;
}
