#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "spooler/transfer/tests/throw_fixture.h"
#include "spooler/transfer/throw_control.h"
#include "toolframe/nmp/nmp.h"

namespace {

class ThrowControlTest : public ReceptionTest {
 protected:
  void SetUp() override {
    ReceptionTest::SetUp();
    ThrowControl_SetFlushes(false);
    ThrowControl_SetReporter([this](const std::string& text) {
      std::unique_lock<std::mutex> hold(lock_);
      boxes_.push_back(text);
      ++open_boxes_;
      release_.wait(hold, [this] { return released_; });  // an operator who never answers
      --open_boxes_;
    });
    ASSERT_EQ(ThrowControlInit(101), 1);
    ASSERT_EQ(ThrowControl_Start(0), 1);
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
      release_.notify_all();
    }
    ThrowControl_Stop();
    ThrowControl_SetIdleLimit(kThrowControlIdleMs);
    ThrowControl_SetReporter(nullptr);
    ReceptionTest::TearDown();
  }
  static int Send(const std::string& bytes) { return SendToJobPipe(101, bytes); }
  static std::string ValidJob() {
    WireJob w;
    w.Header(kVekSheetDrawing, 2, 1).PrintSheet().File(kThrowDrawing, "drawing");
    return w.bytes;
  }
  std::mutex lock_;
  std::condition_variable release_;
  bool released_ = false;
  int open_boxes_ = 0;
  std::vector<std::string> boxes_;
};

TEST_F(ThrowControlTest, AnOpenErrorBoxBlocksNoSender) {
  WireJob bad;
  bad.Header(kVekSheetDrawing, 1, 1).File(kThrowDrawing, "no print sheet");
  EXPECT_EQ(Send(bad.bytes), 0);
  EXPECT_EQ(Send(bad.bytes), 0);  // reported to the trace while the first box is open
  EXPECT_EQ(Send(ValidJob()), 1);
  // The box opens on the reporter's thread, maybe after the senders are done.
  std::unique_lock<std::mutex> hold(lock_);
  for (int waited = 0; boxes_.empty() && waited < 500; ++waited) {
    hold.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    hold.lock();
  }
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(ThrowControlTest, AStalledSenderIsDropped) {
  ThrowControl_SetIdleLimit(300);
  std::atomic<bool> stalled_done{false};
  std::thread stalled([&] {
    HANDLE pipe = Nmp_OpenTimeout("\\PIPE\\VEK\\APM101", 5000);
    std::string half = ValidJob().substr(0, 3000);
    DWORD n = 0;
    Nmp_Write(pipe, half.data(), DWORD(half.size()), &n);
    int32_t reply;
    Nmp_SetTimeout(pipe, 10000);
    EXPECT_FALSE(Nmp_Read(pipe, &reply, 4, &n) && n == 4);  // dropped, never answered
    Nmp_Close(pipe);
    stalled_done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Send(ValidJob()), 1);
  stalled.join();
  EXPECT_TRUE(stalled_done);
}

// A sender that stops halfway keeps its connection for the idle limit
// (120 s here); the senders behind it are served meanwhile, and a stop ends
// its connection without a reply.
TEST_F(ThrowControlTest, AStalledSenderDelaysNoOther) {
  HANDLE stalled = Nmp_OpenTimeout("\\PIPE\\VEK\\APM101", 5000);
  ASSERT_NE(stalled, INVALID_HANDLE_VALUE);
  std::string half = ValidJob().substr(0, 3000);
  DWORD n = 0;
  ASSERT_TRUE(Nmp_Write(stalled, half.data(), DWORD(half.size()), &n));
  EXPECT_EQ(Send(ValidJob()), 1);
  EXPECT_EQ(Send(ValidJob()), 1);
  {
    std::lock_guard<std::mutex> hold(lock_);  // the operator answers the box of the dropped job
    released_ = true;
    release_.notify_all();
  }
  ThrowControl_Stop();
  int32_t reply = 0;
  Nmp_SetTimeout(stalled, 10000);
  EXPECT_FALSE(Nmp_Read(stalled, &reply, 4, &n) && n == 4);
  Nmp_Close(stalled);
}

// Senders that connect and say nothing hold every connection the reception
// serves; a live sender is still served long before the idle limit (120 s
// here) lets one of them go, and so is the next.
TEST_F(ThrowControlTest, IdleConnectionsLockOutNoLiveSender) {
  std::vector<HANDLE> idle;
  for (int i = 0; i < 40; ++i) {
    HANDLE pipe = Nmp_OpenTimeout("\\PIPE\\VEK\\APM101", 5000);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    idle.push_back(pipe);
  }
  EXPECT_EQ(Send(ValidJob()), 1);
  EXPECT_EQ(Send(ValidJob()), 1);
  for (HANDLE pipe : idle) Nmp_Close(pipe);
}

TEST_F(ThrowControlTest, StopEndsReceptionAndASecondServerIsRefused) {
  EXPECT_EQ(ThrowControlInit(101), 0) << "one server per machine";
  ThrowControl_Stop();
  EXPECT_EQ(Nmp_OpenTimeout("\\PIPE\\VEK\\APM101", 200), INVALID_HANDLE_VALUE);
  EXPECT_EQ(ThrowControlInit(101), 1);
  EXPECT_EQ(ThrowControl_Start(0), 1);
}

}  // namespace
