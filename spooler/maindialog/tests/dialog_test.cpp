// The main dialog driven in process: the start rule, the plot driver's
// road, the failure rule and the list requests.
#include <algorithm>

#include "spooler/maindialog/main_colours.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "tools/devlink/dev_records.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

TEST_F(SpoolDialog, ContinuousModeRunsDriverWithItsParameterFileAndFinishes) {
  SetMode(3);
  PostJob("SHEETA", 2);
  WaitIdle();
  EXPECT_EQ(VekQueue_Count(), 0);
  std::string log = Log();
  EXPECT_NE(log.find("DRVVK.EXE|C:\\tmp\\0\\101.PM\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  > ALLCOUNT = 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  > DESTINATION = [C:\\tmp\\101\\"), std::string::npos) << log;
  EXPECT_NE(log.find(".PMP]\n  > PPTFILE = []\n  > DRAFTFILE = [C:\\spool\\101\\"), std::string::npos) << log;
  size_t sheets = 0;
  for (size_t at = 0; (at = log.find("  > SHEETFILE = [C:\\tmp\\101\\", at)) != std::string::npos; ++at) ++sheets;
  EXPECT_EQ(sheets, 2u);
  // The parameter file, the sheet files and the page script are gone.
  EXPECT_TRUE(FilesIn("/tmp/101").empty());
  EXPECT_TRUE(FilesIn("/tmp/0").empty());
  EXPECT_TRUE(Boxes().empty());
}

// A driver that crashed or was killed, or whose output program was (12),
// leaves the head in the error state: the list shows it.
TEST_F(SpoolDialog, FailedDriverKeepsTheHeadAwaitingAnInstruction) {
  struct Case {
    const char* exit_code;  // null: the program is missing
    bool kept;
    int state = kVekJobInstruction;
  } cases[] = {{"1", true},   {"11", true},   {"kill", true, kVekJobError}, {"12", true, kVekJobError},
               {nullptr, true}, {"100", false}, {"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code ? c.exit_code : "missing");
    Boxes().clear();
    if (c.exit_code) {
      setenv("SPOOLTEST_EXIT", c.exit_code, 1);
      VekSpool_SetProgram("DRVVK.EXE", "spooltest-prog");
    } else {
      VekSpool_SetProgram("DRVVK.EXE", "no-such-program");
    }
    SetMode(3);
    PostJob("FAILS");
    WaitIdle();
    if (c.kept) {
      ASSERT_EQ(VekQueue_Count(), 1);
      EXPECT_EQ(VekQueue_HeadState(), c.state);
      EXPECT_EQ(VekSpool_StatusColour(), c.state == kVekJobError ? kSpoolColourRed : kSpoolColourYellow);
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], "出力できませんでした");
      // Ended by the operator, not by the failure.
      SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
    }
    EXPECT_EQ(VekQueue_Count(), 0);
  }
}

// A sheet whose driver was killed waits in error, the continuous job
// behind it too, until the operator instructs: stop takes back the error
// (and end then clears the sheet), start retries it, a spool mode chosen
// starts it again. Each way the job behind it prints.
TEST_F(SpoolDialog, ASheetInErrorTakesTheOperatorsInstructions) {
  auto runs = [&] {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = 0; (at = log.find("DRVVK.EXE|", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  for (const char* way : {"stop", "start", "mode"}) {
    SCOPED_TRACE(way);
    setenv("SPOOLTEST_EXIT", "kill", 1);
    SetMode(3);
    PostJob("CRASHES");
    WaitIdle();
    ASSERT_EQ(VekQueue_HeadState(), kVekJobError);
    PostJob("BEHIND");
    Ui_Pump();
    ASSERT_EQ(VekQueue_Count(), 2);
    EXPECT_EQ(VekQueue_HeadState(), kVekJobError);
    for (int id : {kSpoolStart, kSpoolStop, kSpoolEnd}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, id))) << id;
    setenv("SPOOLTEST_EXIT", "0", 1);
    const size_t before = runs();
    if (std::string(way) == "stop") {
      SendMessageA(dialog_, WM_COMMAND, kSpoolStop, 0);
      EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
      EXPECT_EQ(VekSpool_StatusColour(), kSpoolColourYellow);
      EXPECT_EQ(runs(), before);
      SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
    } else if (std::string(way) == "start") {
      SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
    } else {
      SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE),
                   static_cast<LPARAM>(GetDlgItem(dialog_, kSpoolModeList)));
    }
    ASSERT_TRUE(Ui_PumpUntil([](void*) { return VekQueue_Count() == 0 && !VekSpool_Ctx().dispatched; }, nullptr, 10000));
    EXPECT_EQ(runs(), before + (std::string(way) == "stop" ? 1 : 2));
  }
}

TEST_F(SpoolDialog, ForcedWaitKeepsTheHeadUntilEndPrinting) {
  SetMode(2);
  PostJob("WAITS");
  Ui_Pump();
  EXPECT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  EXPECT_EQ(Log(), "");
  // A manual start prints it and it stays, yellow, until 119.
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  WaitIdle();
  EXPECT_NE(Log().find("DRVVK.EXE|"), std::string::npos);
  EXPECT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(VekSpool_StatusColour(), kSpoolColourYellow);
  SendMessageA(dialog_, WM_COMMAND, kSpoolEnd, 0);
  EXPECT_EQ(VekQueue_Count(), 0);
}

TEST_F(SpoolDialog, FollowModeWaitsForAJobWithoutTheContinuousFlag) {
  SetMode(1);
  PostJob("NOFLAG");
  Ui_Pump();
  EXPECT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(Log(), "");
}

TEST_F(SpoolDialog, DeleteRequestActsOnlyOnJobsBehindTheHead) {
  SetMode(2);
  PostJob("HEAD");
  PostJob("SECOND");
  PostJob("THIRD");
  Ui_Pump();
  ASSERT_EQ(VekQueue_Count(), 3);
  for (LPARAM outside : {static_cast<LPARAM>(0xFFFFFFFFu), static_cast<LPARAM>(2), static_cast<LPARAM>(-5)})
    SendMessageA(dialog_, kSpoolMsgRequest, 11, outside);
  EXPECT_EQ(VekQueue_Count(), 3);
  SendMessageA(dialog_, kSpoolMsgRequest, 11, 0);  // the first job behind the head
  ASSERT_EQ(VekQueue_Count(), 2);
  char name[40];
  VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
  EXPECT_STREQ(name, "HEAD");
  VekSheet_SheetName(VekQueue_SheetRecord(2, 0), name, sizeof name);
  EXPECT_STREQ(name, "THIRD");
  EXPECT_EQ(SendDlgItemMessageA(dialog_, kSpoolList, LB_GETCOUNT, 0, 0), 1);
}

TEST_F(SpoolDialog, DeleteCommandRemovesEverySelectedLine) {
  SetMode(2);
  for (const char* name : {"HEAD", "B", "C", "D"}) PostJob(name);
  Ui_Pump();
  SendDlgItemMessageA(dialog_, kSpoolList, LB_SETSEL, TRUE, 0);
  SendDlgItemMessageA(dialog_, kSpoolList, LB_SETSEL, TRUE, 2);
  SendMessageA(dialog_, WM_COMMAND, kSpoolDelete, 0);
  ASSERT_EQ(VekQueue_Count(), 2);
  char name[40];
  VekSheet_SheetName(VekQueue_SheetRecord(2, 0), name, sizeof name);
  EXPECT_STREQ(name, "C");
}

TEST_F(SpoolDialog, TitleAndEnablingFollowTheList) {
  char title[80];
  GetWindowTextA(dialog_, title, sizeof title);
  EXPECT_STREQ(title, "QUZ Print Manager TESTPLOT");  // a root outside the suite's environment
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStart)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolDelete)));
  SetMode(2);
  PostJob("ONE");
  PostJob("TWO");
  Ui_Pump();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolStart)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolMove)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolDelete)));  // nothing selected
  // F8 gives the spool mode list back.
  EnableWindow(GetDlgItem(dialog_, kSpoolModeList), FALSE);
  SendMessageA(dialog_, WM_COMMAND, kSpoolF8Command, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kSpoolModeList)));
}

TEST_F(SpoolDialog, UnknownDeviceStateIsReported) {
  DevStatusMsg message{};
  message.kind = kDevStatusKind;
  message.state = 4;
  SendMessageA(dialog_, kSpoolMsgStatus, 0, reinterpret_cast<LPARAM>(&message.lead));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "WM_USER_DMI NotFound state=4");
}
