/*
 * Checks the pure text helpers behind the send-status window. They pick a job's state text from
 * its status bits, build the pages column from the total and printed counts, and add or strip the
 * paused and held title suffixes.
 */
#include <gtest/gtest.h>

#include "platform/print/winspool.h"
#include "spooler/splemu/splemu_text.h"

// Several rows combine two bits, so each expected text shows which flag the helper lets win, for
// example offline over printing.
TEST(SplEmuText, JobStateLastSetBitWins) {
  const struct {
    DWORD status;
    const char* text;
  } cases[] = {
      {0, "送信待ち"},
      {JOB_STATUS_SPOOLING, "スプール中"},
      {JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING, "送信中"},
      {JOB_STATUS_PAUSED, "一時停止"},
      {JOB_STATUS_PAUSED | JOB_STATUS_ERROR, "エラー"},
      {JOB_STATUS_PRINTING | JOB_STATUS_OFFLINE, "ｵﾌﾗｲﾝ"},
      {JOB_STATUS_PAPEROUT | JOB_STATUS_OFFLINE, "紙切れ"},
      {0x04 | JOB_STATUS_ERROR, "削除中"},
      {JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE, "送信済"},
  };
  for (const auto& c : cases) EXPECT_STREQ(SplEmu_JobStateText(c.status), c.text) << std::hex << c.status;
}

TEST(SplEmuText, PagesAreTheQueuesSum) {
  EXPECT_EQ(SplEmu_PagesText(3, 2, true), "2 / 5");  // total plus printed, as the queue reports them
  EXPECT_EQ(SplEmu_PagesText(3, 2, false), "5");
  EXPECT_EQ(SplEmu_PagesText(3, 0, true), "3");
  EXPECT_EQ(SplEmu_PagesText(0, 0, true), "");
  EXPECT_EQ(SplEmu_PagesText(0x10003, 0x20000, true), "3");  // low 16 bits only
}

TEST(SplEmuText, TitleSuffixes) {
  EXPECT_EQ(SplEmu_TitleForState("送信状況", true, false), "送信状況 - 一時停止");
  EXPECT_EQ(SplEmu_TitleForState("送信状況 - 一時停止", true, true), "送信状況<<ＶＥＫ印刷中>>");
  EXPECT_EQ(SplEmu_TitleForState("送信状況<<ＶＥＫ印刷中>> - 一時停止", false, false), "送信状況");
}
