// vekstate run as a program: its usage, wrong arguments, the window it
// publishes named on its first line, and a run folder it cannot use.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "spooler/state/tests/state_fixture.h"

namespace {

// Adds only a file reader to StateFixture, whose run, spawn, waitExit, dir_ and block_ the tests
// below use.
class VekstateIntegration : public StateFixture {
 protected:
  // Returns the whole file as bytes; a file not yet made gives an empty string, so the polling
  // loop below simply tries again.
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(VekstateIntegration, HelpAndWrongArguments) {
  for (const char* help : {"--help", "-h"}) {
    std::string out;
    // Help is honoured even after --once and exits 0.
    EXPECT_EQ(run({"vekstate", "--once", help}, &out), 0) << help;
    // rfind(x, 0) == 0 holds only when out starts with x, so the usage must be the very first
    // text.
    EXPECT_EQ(out.rfind("usage: vekstate ", 0), 0u) << out;
  }
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{"vekstate", "--twice"}, "vekstate: unknown argument '--twice'\n"},
      {{"vekstate", "--once", "all"}, "vekstate: unknown argument 'all'\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    // Exit code 2 marks a wrong argument: "--twice" fails as an unknown first argument, "all" as
    // one extra after --once. The message must come first, with the usage somewhere after it.
    EXPECT_EQ(run(c.args, &out), 2) << c.first_line;
    EXPECT_EQ(out.rfind(c.first_line, 0), 0u) << out;
    EXPECT_NE(out.find("usage: vekstate"), std::string::npos) << out;
  }
}

TEST_F(VekstateIntegration, FirstLineNamesThePublishedWindow) {
  // Zeroed first, so a nonzero value read later can only be the handle the spawned monitor
  // published.
  std::atomic_ref<uint32_t>(block_->monitor_window).store(0);
  const std::string out = dir_ + "/watch.out";
  const pid_t monitor = spawn({"vekstate"}, out);
  std::string text;
  // Waits up to 500 × 20 ms = 10 s for the first complete line.
  for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = readFile(out);
  }
  // Read before the kill, because the monitor clears its own handle from the field as it exits.
  const uint32_t published = std::atomic_ref<uint32_t>(block_->monitor_window).load();
  ::kill(monitor, SIGTERM);
  // SIGTERM is the normal way to stop the watch, so the exit code must be 0.
  EXPECT_EQ(waitExit(monitor), 0);
  ASSERT_NE(published, 0u) << text;
  char expected[32];
  // Built the way the monitor prints it: a handle of 0x1A2B gives "monitor\t0x00001A2B\n".
  std::snprintf(expected, sizeof expected, "monitor\t0x%08X\n", published);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), expected) << text;
}

TEST_F(VekstateIntegration, ARunFolderOfAnotherUserIsNamed) {
  // Root makes such a folder; anyone else meets the root's.
  std::string foreign = "/usr";
  // Only root can hand a folder to another uid; anyone else is given /usr instead.
  if (::getuid() == 0) {
    foreign = dir_ + "/foreign";
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }
  // Restored right after the run, so later tests see the fixture's folder again.
  const std::string own = std::getenv("VEK_RUNDIR");
  ::setenv("VEK_RUNDIR", foreign.c_str(), 1);
  std::string out;
  const int code = run({"vekstate", "--once"}, &out);
  ::setenv("VEK_RUNDIR", own.c_str(), 1);
  // Exit code 1 is a refusal to start, apart from the 2 given for wrong arguments.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out.rfind("vekstate: cannot start: the run folder " + foreign + " belongs to another user (uid ", 0), 0u)
      << out;
  EXPECT_NE(out.find("set VEK_RUNDIR to a folder of your own"), std::string::npos) << out;
}

}  // namespace
