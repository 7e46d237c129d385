// A file held for removal goes with the process a termination signal ends;
// one let go stays, and the signal still ends the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/signal_cleanup.h"

namespace {

// Whether any entry exists at the path.
bool SigCleanExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Creates the file, or empties it if it exists.
void SigCleanTouch(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) std::fclose(f);
}

// For each of three signals, both files are made afresh. The child registers both, lets one go
// through the slot it got, and raises the signal. The parent checks that the same signal ended the
// child, the held file is gone and the released one stays.
TEST(SignalCleanup, ATerminationSignalRemovesTheHeldFilesOnly) {
  char folder[] = "/tmp/vek-sigclean-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string held = std::string(folder) + "/.half.pdf.tmp", kept = std::string(folder) + "/.whole.pdf.tmp";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SigCleanTouch(held);
    SigCleanTouch(kept);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A negative slot means registration failed, reported as exit 10.
      const int slot = Kernel_RemoveOnSignal(held.c_str());
      // Kernel_KeepOnSignal takes the slot that Kernel_RemoveOnSignal returned.
      Kernel_KeepOnSignal(Kernel_RemoveOnSignal(kept.c_str()));
      if (slot < 0) _exit(10);
      ::raise(sig);
      _exit(11);  // the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by the signal rather than by exit shows the cleanup passes the signal on instead of
    // swallowing it.
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(SigCleanExists(held)) << sig;
    EXPECT_TRUE(SigCleanExists(kept)) << sig;
  }
  ::unlink(kept.c_str());
  ::rmdir(folder);
}

// std::exit, unlike _exit, runs the process's exit handlers. The held file must be gone
// afterwards, and the exit code 3 must pass through unchanged.
TEST(SignalCleanup, AnExitWithAFileHeldRemovesIt) {
  char folder[] = "/tmp/vek-sigclean-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string held = std::string(folder) + "/.half.pdf.tmp";
  SigCleanTouch(held);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Kernel_RemoveOnSignal(held.c_str());
    std::exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_FALSE(SigCleanExists(held));
  ::rmdir(folder);
}

// SIGTERM is ignored before the file is registered. Registering must not override that, so the
// raise does nothing, the child exits 0 and the file stays.
TEST(SignalCleanup, AProgramsOwnHandlingOfTheSignalStands) {
  char folder[] = "/tmp/vek-sigclean-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string held = std::string(folder) + "/.half.pdf.tmp";
  SigCleanTouch(held);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGTERM, SIG_IGN);
    Kernel_RemoveOnSignal(held.c_str());
    ::raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(SigCleanExists(held));
  ::unlink(held.c_str());
  ::rmdir(folder);
}

}  // namespace
