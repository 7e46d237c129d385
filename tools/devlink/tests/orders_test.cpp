/*
 * Tests the order requests against FakeDevMain, with the machine linked as the paper tool
 * listener. Each test calls DevOrder_ functions and checks two things: the reply each call returns
 * and the raw orders the fake recorded. Together they cover the link's names, the fields each
 * order kind carries, how port codes become a kind and a number, the failed-job end message, and
 * the order timeout against a hung peer.
 */
#include <time.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "drawlib/pen_attr.h"
#include "platform/kernel/named_objects.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/tests/devlink_fixture.h"

using namespace devlinktest;

namespace {

class DevOrderTest : public DevLinkTest {
 protected:
  void SetUp() override {
    DevLinkTest::SetUp();
    // Every test here runs with this listener linked. Its own TearDown closes it before the base
    // class closes the spooler link and clears the overrides.
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerPaperTool), 1);
  }
  void TearDown() override {
    Dev_to_MainClose(kMid, kDevListenerPaperTool);
    DevLinkTest::TearDown();
  }
  // Answers every order with reply word 7 at the kind's place.
  static bool AnswerSeven(DevOrder* o) {
    int16_t seven = 7;
    // The reply word sits at a different byte for each kind. For example, a coordinate begin (kind
    // 2) gets 7 at byte 78, and a kind that is not listed gets it at 64.
    int at = o->head.kind == 1 ? 603 : o->head.kind == 2 ? 78 : o->head.kind == 4 ? 157 : 64;
    std::memcpy(o->bytes + at, &seven, 2);
    return true;
  }
};

TEST_F(DevOrderTest, NamesOfTheLink) {
  // The status pipe and the named mutex carry the same machine id and suffix.
  EXPECT_STREQ(DevLink_StatusPipeName(), "\\PIPE\\DMI1234-31");
  EXPECT_EQ(DevLink_MachineId(), kMid);
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "SEM32_VEK_DMI1234-31");
  EXPECT_NE(mutex, HANDLE(0));
  if (mutex) CloseHandle(mutex);
  FakeDevMain devmain(kMid, AnswerSeven);
  EXPECT_EQ(DevOrder_CoordReadNext(first_), 0);  // reached \PIPE\MD1234
  ASSERT_EQ(devmain.Seen().size(), 1u);
  // Orders carry the link's status pipe name, so the device knows where to report.
  EXPECT_STREQ(devmain.Seen()[0].head.status_pipe, "\\PIPE\\DMI1234-31");
}

TEST_F(DevOrderTest, EachKindCarriesItsFields) {
  // Seven for every order, the session's open (kind 4) by the test's choice.
  std::atomic<int16_t> open_reply{7};
  // The atomic lets the test change the kind 4 reply between calls while the serve thread reads
  // it.
  FakeDevMain devmain(kMid, [&open_reply](DevOrder* o) {
    AnswerSeven(o);
    if (o->head.kind == 4) {
      const int16_t reply = open_reply;
      std::memcpy(o->bytes + 157, &reply, 2);
    }
    return true;
  });
  // Code -3 is negative, so the port kind is 2 and the number is -(-3)-1 = 2, as
  // DevLink_LookUpPort computes.
  DevLink_SetPortAnswer([](int, int) { return -3; });
  EXPECT_EQ(DevOrder_PrintJob(first_, "C:\\spool\\1234\\A.PS", "C:\\spool\\1234\\A.DRW", 0, 1), 7);
  VekSheetRecord record{};
  // A reading-mode pen (holder kind 13) in the sheet's third row.
  VekPenAttrRow row{};
  row.holder_kind = 13;
  row.holder_pen = 4;
  // The row is placed at the third row of the sheet's pen rows: the start offset plus two rows.
  std::memcpy(reinterpret_cast<unsigned char*>(&record) + kVekSheetPenRows + 2 * sizeof row, &row, sizeof row);
  int expected_mode = 1, slot = 0;
  // The helper computes the expected reading mode, and the coordinate order must carry that same
  // mode.
  VekDev_FindSheetPen(&record, 13, &expected_mode, &slot);
  EXPECT_EQ(DevOrder_CoordReadBegin(first_, &record), 7);
  EXPECT_EQ(DevOrder_CoordReadNext(first_), 0);
  EXPECT_EQ(DevOrder_CoordReadEnd(first_), 0);
  VekPrintCondition condition{};
  condition.copies = 3;
  // A device that refuses the session gets no close: the condition file
  // must not stay behind.
  std::string manual = root_.dir() + "/spool/1234/MANUAL.PS";
  EXPECT_EQ(DevOrder_ManualOpen(first_, &condition), 7);
  EXPECT_FALSE(std::filesystem::exists(manual));
  // Reply 0 is an accepted open, so the 2048-byte condition file stays until the close removes it.
  open_reply = 0;
  EXPECT_EQ(DevOrder_ManualOpen(first_, &condition), 0);
  EXPECT_EQ(std::filesystem::file_size(manual), 2048u);
  EXPECT_EQ(DevOrder_ManualMove(first_, 12.5, -3.25), 7);
  EXPECT_EQ(DevOrder_ManualSwitch(first_, 1), 7);
  EXPECT_EQ(DevOrder_ManualClose(first_), 0);
  EXPECT_FALSE(std::filesystem::exists(manual));

  auto seen = devmain.Seen();
  // The nine orders are: print, coordinate begin, next (11), end (3), two session opens, move,
  // switch and close.
  ASSERT_EQ(seen.size(), 9u);
  std::vector<int> kinds;
  for (auto& o : seen) kinds.push_back(o.head.kind);
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 11, 3, 4, 4, 5, 5, 6}));
  const auto& job = seen[0].print;
  EXPECT_EQ(+job.port_kind, 2);
  EXPECT_EQ(+job.port_number, 2);
  EXPECT_EQ(+job.machine_id, kMid);
  EXPECT_EQ(+job.if_value, 3);
  EXPECT_STREQ(job.sheet_path, "C:\\spool\\1234\\A.PS");
  EXPECT_STREQ(job.drawing_path, "C:\\spool\\1234\\A.DRW");
  // The requesting window's handle is carried in 32 bits.
  EXPECT_EQ(+job.window, uint32_t(first_));
  EXPECT_EQ(+job.one, 1);
  EXPECT_EQ(+job.flag, 1);
  const auto& coord = seen[1].coord;
  EXPECT_EQ(+coord.port.port_kind, 2);
  EXPECT_EQ(+coord.port.machine_id, kMid);
  EXPECT_EQ(+coord.mode, expected_mode);
  // The last ten characters of the path, backslash included, must name MANUAL.PS.
  EXPECT_EQ(std::string(seen[4].manual_begin.path).substr(std::string(seen[4].manual_begin.path).size() - 10),
            "\\MANUAL.PS");
  double x, y;
  // The move (sub-command 3) carries x and y as doubles at bytes 1026 and 1034. The switch
  // (sub-command 5) carries its argument at byte 1026.
  std::memcpy(&x, seen[6].bytes + 1026, 8);
  std::memcpy(&y, seen[6].bytes + 1034, 8);
  EXPECT_EQ(+seen[6].manual.sub_command, 3);
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, -3.25);
  EXPECT_EQ(+seen[7].manual.sub_command, 5);
  EXPECT_EQ(+seen[7].bytes[1026], 1);
  for (auto& o : seen) EXPECT_STREQ(o.head.status_pipe, "\\PIPE\\DMI1234-31");
}

TEST_F(DevOrderTest, PortCodesGiveKindAndNumber) {
  FakeDevMain devmain(kMid, AnswerSeven);
  struct Case {
    int code;
    int kind, number;
  };
  // Code -3 gives kind 2 and number -(-3)-1 = 2. Code 3 gives kind 1 and number 3-1 = 2.
  for (Case c : {Case{-3, 2, 2}, Case{3, 1, 2}}) {
    DevLink_SetPortAnswer([c](int, int) { return c.code; });
    EXPECT_EQ(DevOrder_CoordReadBegin(first_, nullptr), 7) << c.code;
    auto seen = devmain.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().coord.port.port_kind, c.kind) << c.code;
    EXPECT_EQ(seen.back().coord.port.port_number, c.number) << c.code;
    EXPECT_EQ(seen.back().coord.mode, 1);
  }
  // Code 0: the device is not attached here. Nothing goes out, and the
  // number of the earlier port is not decremented into a wrong port.
  DevLink_SetPortAnswer([](int, int) { return 0; });
  size_t before = devmain.Seen().size();
  EXPECT_EQ(DevOrder_CoordReadBegin(first_, nullptr), kDevOrderFailed);
  // The unchanged count shows that no order reached the pipe.
  EXPECT_EQ(devmain.Seen().size(), before);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "ポート設定に登録されていません");
}

TEST_F(DevOrderTest, TheConfiguredPortIsFoundWithoutOverride) {
  FakeDevMain devmain(kMid, AnswerSeven);
  EXPECT_EQ(DevOrder_CoordReadBegin(first_, nullptr), 7);
  ASSERT_EQ(devmain.Seen().size(), 1u);
  EXPECT_EQ(devmain.Seen()[0].coord.port.port_kind, 2);  // -3 from "LAN 3"
  EXPECT_EQ(devmain.Seen()[0].coord.port.port_number, 2);
  // With no override, the code comes from the [ports] line the fixture writes.
  EXPECT_EQ(devmain.Seen()[0].coord.port.if_value, 3);
}

// Every way a print job fails to reach the device answers 0xFFFF and ends
// the job as failed, so the window never waits for an end that cannot come.
TEST_F(DevOrderTest, AnUndeliveredPrintJobEndsAsFailed) {
  // Each of these paths is 303 characters. In these cases the fake records no order.
  std::string long_path = "C:\\" + std::string(300, 'A');
  struct Case {
    const char* what;
    std::function<bool(DevOrder*)> script;  // null: no device main program
    std::string sheet, drawing;
    bool sent;
  };
  std::vector<Case> cases = {
      {"no device main program", nullptr, "A.PS", "A.DRW", false},
      {"answer cut off", [](DevOrder*) { return false; }, "A.PS", "A.DRW", true},
      {"refused", [](DevOrder* o) { o->print.reply = 1; return true; }, "A.PS", "A.DRW", true},
      {"sheet path too long", AnswerSeven, long_path, "A.DRW", false},
      {"drawing path too long", AnswerSeven, "A.PS", long_path, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReceivedList().clear();
    std::unique_ptr<FakeDevMain> devmain;
    // Without a script no fake is started, so opening the order pipe fails.
    if (c.script) devmain = std::make_unique<FakeDevMain>(kMid, c.script);
    uint16_t answer = DevOrder_PrintJob(first_, c.sheet.c_str(), c.drawing.c_str(), 0, 0);
    // Only the refusal passes the device's own reply back. Every other case returns
    // kDevOrderFailed.
    EXPECT_EQ(answer, std::string(c.what) == "refused" ? 1 : kDevOrderFailed);
    auto got = WaitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(+got[0].window, first_);
    EXPECT_EQ(+got[0].message.state, kDevStateJobEnd);
    // Every case ends with one job-end message to the requesting window, sub-state 5.
    EXPECT_EQ(+got[0].message.sub_state, 5);
    if (devmain) {
      // The order is recorded only when it was written before the failure.
      EXPECT_EQ(devmain->Seen().size(), c.sent ? 1u : 0u);
    }
  }
}

TEST_F(DevOrderTest, AHungDeviceMainProgramIsGivenUpAfterTheOrderTime) {
  // The order time is 300 ms while the script holds its answer for 1.5 s, so a return under 1.2 s
  // shows the requester gave up first.
  DevLink_SetOrderTimeout(300);
  FakeDevMain devmain(kMid, [](DevOrder*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return false;
  });
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  EXPECT_EQ(DevOrder_CoordReadNext(first_), kDevOrderFailed);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  // Nanoseconds are included so the 1.2 s bound is not rounded to whole seconds.
  double seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
  EXPECT_LT(seconds, 1.2);
}

}  // namespace
