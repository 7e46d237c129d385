#include <thread>

#include "tools/devlink/tests/devlink_fixture.h"

using namespace devlinktest;

namespace {

class WatchTest : public DevLinkTest {
 protected:
  void SetUp() override {
    DevLinkTest::SetUp();
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpooler), 1);
    Dev_to_MainWatchAttach(first_);
    ASSERT_TRUE(DevLink_WatchRunning());
  }
  const char* kPipe = "\\PIPE\\DMI1234-1";
};

TEST_F(WatchTest, JobEndsReachTheStartingWindowAndTheTargetOtherStatesOnlyTheTarget) {
  Dev_to_MainWatchAttach(second_);  // running: only retargets
  DevStatusMsg read = Status(kDevStateRead, 0, kDevCodeCoordinate);
  read.read_x = 101.5;
  read.read_y = -7.25;
  ASSERT_TRUE(Report(kPipe, Status(kDevStateJobEnd, 0)));
  ASSERT_TRUE(Report(kPipe, Status(kDevStateLimit)));
  ASSERT_TRUE(Report(kPipe, read));
  auto got = WaitFor(4);
  ASSERT_EQ(got.size(), 4u);
  std::vector<std::pair<HWND, int>> order;
  for (auto& r : got) order.push_back({r.window, int(r.message.state)});
  EXPECT_EQ(order, (std::vector<std::pair<HWND, int>>{{first_, 3}, {second_, 3}, {second_, 5}, {second_, 7}}));
  EXPECT_EQ(+got[3].message.read_x, 101.5);
  EXPECT_EQ(+got[3].message.read_y, -7.25);
}

TEST_F(WatchTest, AThousandMessagesArriveIntactAndInOrder) {
  constexpr int kCount = 1000;
  std::thread device([this] {
    for (int i = 0; i < kCount; ++i) {
      DevStatusMsg m = Status(kDevStateLimit, int16_t(i));
      m.value11 = i * 7;
      std::memset(m.rest, i & 0xFF, sizeof m.rest);
      if (!Report(kPipe, m)) return;
    }
  });
  // The device writes faster than this window reads: every message must
  // still be the one that was sent when its turn comes.
  std::vector<Received> got;
  for (int round = 0; round < 100 && got.size() < size_t(kCount); ++round) got = WaitFor(kCount);
  device.join();
  ASSERT_EQ(got.size(), size_t(kCount));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(+got[i].message.sub_state, i);
    ASSERT_EQ(+got[i].message.value11, i * 7);
    ASSERT_EQ(+got[i].message.rest[0], i & 0xFF);
    ASSERT_EQ(got[i].message.rest[sizeof got[i].message.rest - 1], i & 0xFF);
  }
}

TEST_F(WatchTest, TwoThreadsEndingJobsAtOnceGiveTwoIntactMessages) {
  std::thread a([this] { DevStatus_PostJobEnd(first_, 0); });
  std::thread b([this] { DevStatus_PostJobEnd(first_, 5); });
  a.join();
  b.join();
  auto got = WaitFor(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message.sub_state + got[1].message.sub_state, 5);
  for (auto& r : got) {
    EXPECT_EQ(+r.message.kind, kDevStatusKind);
    EXPECT_EQ(+r.message.state, kDevStateJobEnd);
    EXPECT_EQ(+r.message.code, 0);
  }
}

TEST_F(WatchTest, AMessageOfAnotherKindIsEchoedNotPosted) {
  DevStatusMsg other = Status(kDevStateJobEnd);
  other.kind = 12;
  ASSERT_TRUE(Report(kPipe, other));
  ASSERT_TRUE(Report(kPipe, Status(kDevStateLimit)));
  auto got = WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(+got[0].message.state, kDevStateLimit);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Dev_to_MainWatch  jobkind Error =12");
}

TEST_F(WatchTest, CloseEndsTheWatchThroughItsOwnPipe) {
  Dev_to_MainWatchRetarget(second_);
  Dev_to_MainClose(kMid, kDevListenerSpooler);
  EXPECT_FALSE(DevLink_WatchRunning());
  auto got = WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(+got[0].window, second_);
  EXPECT_EQ(+got[0].message.state, kDevStateWatchEnd);
  EXPECT_EQ(DevLink_MachineId(), 0);
  // The names are free again for the next link.
  ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpooler), 1);
  Dev_to_MainWatchAttach(first_);
  EXPECT_TRUE(Report(kPipe, Status(kDevStateLimit)));
}

// A device main program killed in the middle of a report leaves its
// connection open but silent: the close must not wait for it.
TEST_F(WatchTest, CloseReturnsWithinThreeSecondsOfAStalledPeer) {
  HANDLE peer = Nmp_OpenTimeout(kPipe, 5000);
  ASSERT_NE(peer, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(Nmp_Write(peer, "\x0b\x00", 2, &n));
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  Dev_to_MainClose(kMid, kDevListenerSpooler);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  // Whole seconds alone would count 2.1 s from x.9 to (x+3).0 as three.
  const double seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
  EXPECT_LT(seconds, 3.0);
  EXPECT_FALSE(DevLink_WatchRunning());
  Nmp_Close(peer);
}

}  // namespace

namespace {

// The scripted device main program the dialogs' tests talk to: replies by
// kind and manual sub-code, and a status report into the pipe of the order.
TEST_F(WatchTest, TheFakeDeviceAnswersBySubCodeAndReportsToTheRequester) {
  FakeDevMain devmain(kMid, FakeDevMain::AnswerBy({{{kDevOrderManual, kDevManualMove}, 1},
                                                   {{kDevOrderCoordBegin, -1}, 4}}));
  ASSERT_TRUE(devmain.Serving());
  EXPECT_EQ(DevOrder_ManualSwitch(first_, 0), 0);
  EXPECT_EQ(DevOrder_ManualMove(first_, 10, 20), 1);
  EXPECT_EQ(DevOrder_CoordReadBegin(first_, nullptr), 4);
  ASSERT_EQ(devmain.Seen().size(), 3u);
  EXPECT_EQ(FakeDevMain::SubCode(devmain.Seen()[1]), kDevManualMove);
  EXPECT_EQ(FakeDevMain::SubCode(devmain.Seen()[2]), -1);

  DevStatusMsg read = Status(kDevStateRead, 0, kDevCodeCoordinate);
  read.read_x = 12.5;
  ASSERT_TRUE(devmain.SendStatus(read));
  auto got = WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, first_);
  EXPECT_EQ(+got[0].message.read_x, 12.5);
}

}  // namespace
