#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <string>
#include <thread>

#include "spooler/transfer/tests/throw_fixture.h"
#include "spooler/transfer/throw_pipe_stream.h"

namespace {

using PipeStreamTest = ReceptionTest;

// Keeps the calling thread on one processor while it lives.
class OneProcessor {
 public:
  explicit OneProcessor(int cpu) {
    saved_ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() {
    if (saved_ok_) sched_setaffinity(0, sizeof saved_, &saved_);
  }

 private:
  cpu_set_t saved_;
  bool saved_ok_ = false;
};

// A reply the peer has read counts as written even when the server's handle
// is closed the moment it arrives, as a test's or an ending spooler's close
// does: counted unwritten, the receiver would drop a job its sender deleted.
// The close must fall between the write's bytes leaving and its last step:
// the writer runs on the reader's processor at the idle class, so the reader
// woken by the bytes takes the processor from it and closes first.
TEST_F(PipeStreamTest, AReplyThePeerReadCountsWrittenThoughItsHandleClosesAtOnce) {
  const std::string name = std::string(kVekThrowPipePrefix) + "101";
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  OneProcessor pinned(cpu);
  int heard = 0, unwritten = 0;
  for (int round = 0; round < 20; ++round) {
    HANDLE server = Nmp_MakePipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 2048);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::atomic<bool> written{false};
    std::thread replier([server, &written, cpu] {
      OneProcessor same(cpu);
      if (!Nmp_Connect(server)) return;
      // Only now: a busy processor would starve the idle class's connect.
      sched_param idle{};
      pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
      // The reader then sleeps in its wait (it looks again for well under
      // a millisecond first), so the bytes wake it.
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      VekThrowPipeStream stream(server);
      int32_t zero = 0;
      written = stream.Write(&zero, sizeof zero);
    });
    HANDLE client = Nmp_OpenTimeout(name.c_str(), 5000);
    if (client != INVALID_HANDLE_VALUE) Nmp_SetTimeout(client, 10000);
    int32_t reply = -1;
    DWORD got = 0;
    bool read = client != INVALID_HANDLE_VALUE && Nmp_Read(client, &reply, sizeof reply, &got) && got == sizeof reply;
    Nmp_Close(server);
    replier.join();
    if (client != INVALID_HANDLE_VALUE) Nmp_Close(client);
    ASSERT_TRUE(read) << "round " << round;
    ++heard;
    if (!written) ++unwritten;
  }
  EXPECT_EQ(unwritten, 0) << "of " << heard << " replies the peer read";
}

}  // namespace
