// WaitForInputIdle: ready once the process owns a top-level window.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/process.h"
#include "platform/user/tests/win_fixture.h"

// environ hands the spawned child this process's own environment.
extern char** environ;

namespace {

class InputIdleTest : public wintest::WinTest {};

// After Make("idle"), the test process answers 0 within its 1000 ms wait. A windowless child that
// is still running times out. Once it has ended, and for a null handle, the result is WAIT_FAILED.
TEST_F(InputIdleTest, ReadyWithAWindowTimeoutWithoutFailedWhenGone) {
  Make("idle");
  HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, getpid());
  ASSERT_NE(self, 0u);
  EXPECT_EQ(WaitForInputIdle(self, 1000), 0u);
  CloseHandle(self);

  pid_t pid = 0;
  const char* argv[] = {"sleep", "0.3", nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(child, 0u);
  // The child sleeps 0.3 s, so a 50 ms wait ends with WAIT_TIMEOUT while it still runs.
  EXPECT_EQ(WaitForInputIdle(child, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  int status = 0;
  // waitpid reaps the child first, so the next wait meets a process that ended without ever owning
  // a window.
  waitpid(pid, &status, 0);
  EXPECT_EQ(WaitForInputIdle(child, 5000), WAIT_FAILED) << "ended without a window";
  CloseHandle(child);
  EXPECT_EQ(WaitForInputIdle(0, 10), WAIT_FAILED);
}

}  // namespace
