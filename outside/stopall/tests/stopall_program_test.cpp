// stopall run as a program on processes the test starts: which it ends,
// which it spares, and how it says so.
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/settings/tests/fresh_root_fixture.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/process.h"

namespace {

// A process started directly (not through the kernel), from any path, in
// any run directory; killed and reaped at the end.
class Started {
 public:
  // The test's environment is copied with any VEK_RUNDIR replaced, so the child reports the given
  // run directory. A failed spawn leaves the pid at 0.
  Started(const std::string& path, const std::string& run_dir, std::vector<std::string> args = {}) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VEK_RUNDIR=", 11) != 0) env_text.push_back(*e);
    env_text.push_back("VEK_RUNDIR=" + run_dir);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) pid_ = 0;
    // Until its program is loaded its environment cannot be read.
    envtest::WaitFor([&] { return !Kernel_ProcessRunDir(static_cast<DWORD>(pid_)).empty(); }, 5);
  }
  ~Started() {
    // A pid of 0 means the spawn failed. A negative pid means Ended already reaped the process, so
    // it is not killed or waited on again.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    reap();
  }
  pid_t pid() const { return pid_; }
  // True when it has ended (and is reaped).
  bool Ended(int seconds) {
    return envtest::WaitFor(
        [&] {
          int status = 0;
          // WNOHANG polls without blocking. Once reaped, the pid is negated, so later calls return
          // true and the destructor skips the process.
          if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            pid_ = -pid_;
            return true;
          }
          return pid_ < 0;
        },
        seconds);
  }
  int signal() const { return signal_; }

 private:
  void reap() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_t pid_ = 0;
  int signal_ = 0;
};

// Each test gets a fresh root whose run directory and scratch folder the processes and control
// files use.
class StopallIntegration : public envtest::RootFixture {
 protected:
  std::string program(const char* name) { return Kernel_ProgramFolder() + "/" + name; }
  std::string controlFile(const std::string& text) {
    const std::string path = scratch_ + "/targets.ctl";
    envtest::WriteText(path, text);
    return path;
  }
};

TEST_F(StopallIntegration, UsageAndUnreadableControlFile) {
  progrun::Outcome help = Run("stopall", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: stopall ", 0), 0u) << help.out;
  progrun::Outcome none = Run("stopall", {scratch_ + "/missing.ctl", "/NOUI"});
  // An unreadable or folder control file exits with 1. Two control files count as a bad argument
  // and exit with 2.
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("missing.ctl"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find(": the file does not exist"), std::string::npos) << none.err;
  progrun::Outcome folder = Run("stopall", {scratch_, "/NOUI"});
  EXPECT_EQ(folder.code, 1) << folder.err;
  EXPECT_NE(folder.err.find(": it is a folder"), std::string::npos) << folder.err;
  EXPECT_EQ(Run("stopall", {"a.ctl", "b.ctl"}).code, 2);
  // The suite's list of a fresh root ends nothing when none of it runs.
  progrun::Outcome idle = Run("stopall", {root_ + "/vek/vektgt.ctl", "/NOUI"});
  EXPECT_EQ(idle.code, 0) << idle.err;
  EXPECT_EQ(idle.out, "");
}

TEST_F(StopallIntegration, EndsListedProgramsOfItsOwnRunDirectoryOnly) {
  // The same program from another folder, and in another run directory,
  // are someone else's.
  const std::string elsewhere = scratch_ + "/other/kerneltest-child";
  std::filesystem::create_directories(scratch_ + "/other");
  std::filesystem::copy_file(program("kerneltest-child"), elsewhere);
  // Only `ours` matches: `copy` runs from another path, `other_run` has another run directory, and
  // `unlisted` is not in the list.
  Started ours(program("kerneltest-child"), run_dir_, {"--sleep", "60000"});
  Started copy(elsewhere, run_dir_, {"--sleep", "60000"});
  Started other_run(program("kerneltest-child"), scratch_ + "/run2", {"--sleep", "60000"});
  Started unlisted(program("stopalltest-stubborn"), run_dir_);
  ASSERT_GT(ours.pid(), 0);
  // The debug monitor of our run directory, its lines in a file.
  const std::string trace = scratch_ + "/trace.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The monitor's standard output goes to the trace file, so the STOPALL line stopall sends
  // through the trace can be read back.
  posix_spawn_file_actions_addopen(&actions, 1, trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string monitor_path = program("vekmon");
  char* monitor_argv[] = {const_cast<char*>("vekmon"), nullptr};
  pid_t monitor = 0;
  ASSERT_EQ(posix_spawn(&monitor, monitor_path.c_str(), &actions, nullptr, monitor_argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // stopall runs only once the monitor's pipe exists. Otherwise its trace line could be lost.
  EXPECT_TRUE(envtest::WaitFor([] { return WaitNamedPipe("\\PIPE\\DBGPRT\\VEKMON", 50) != 0; }, 10));

  const progrun::Outcome run =
      Run("stopall", {controlFile("# test list\r\n  KERNELTEST-CHILD.EXE  # the child\r\n\r\nno-such-program\r\n"),
                      "/NOUI"});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string line = "kerneltest-child " + std::to_string(ours.pid()) + " ended";
  EXPECT_EQ(run.out, line + "\n");
  EXPECT_TRUE(envtest::WaitFor(
      [&] { return envtest::ReadText(trace).find("STOPALL: " + line + "\n") != std::string::npos; }, 5))
      << envtest::ReadText(trace);
  ::kill(monitor, SIGTERM);
  ::waitpid(monitor, nullptr, 0);
  ASSERT_TRUE(ours.Ended(5));
  // SIGTERM shows that the process ended at the request and was not killed.
  EXPECT_EQ(ours.signal(), SIGTERM);
  EXPECT_FALSE(copy.Ended(0));
  EXPECT_FALSE(other_run.Ended(0));
  EXPECT_FALSE(unlisted.Ended(0));
}

TEST_F(StopallIntegration, AProgramThatIgnoresTheRequestIsKilledAfterTenSeconds) {
  Started stubborn(program("stopalltest-stubborn"), run_dir_);
  ASSERT_GT(stubborn.pid(), 0);
  // The test waits until the child ignores SIGTERM. Otherwise the request could end it before its
  // handler is set, and the line would say "ended".
  ASSERT_TRUE(envtest::WaitFor([&] { return progrun::IgnoresSignal(stubborn.pid(), SIGTERM); }, 5));
  const progrun::Outcome run = Run("stopall", {controlFile("stopalltest-stubborn\n"), "/NOUI"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "stopalltest-stubborn " + std::to_string(stubborn.pid()) + " killed after 10 s\n");
  ASSERT_TRUE(stubborn.Ended(5));
  // SIGKILL confirms that the process was ended by the kill after the 10 s grace period.
  EXPECT_EQ(stubborn.signal(), SIGKILL);
}

}  // namespace
