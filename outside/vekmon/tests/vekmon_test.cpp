// vekmon as a program: serving, sending, a second instance, signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Passed to each spawned vekmon as its environment.
extern char** environ;

namespace {

// Resolves the running test binary's folder through /proc/self/exe; vekmon is started from there.
std::string programFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Each test has its own temporary folder and points VEK_RUNDIR below it, so its monitors and
// senders meet only each other.
class VekmonIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-vekmon-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // mkdtemp has replaced the XXXXXX in place with the folder's unique name.
    dir_ = tmpl;
    ::setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VEK_RUNDIR");
    std::filesystem::remove_all(dir_);
  }
  // Starts vekmon with its output (and errors) in files.
  pid_t start(const std::vector<std::string>& args, const std::string& out, const std::string& err = "/dev/null") {
    std::vector<std::string> all{programFolder() + "/vekmon"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and error files are truncated on every start, so each read sees only the last run.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Polls every 20 ms for up to ten seconds. It returns the exit code, or 128 plus the signal
  // number if the process was killed. A process still running is killed and gives -1.
  static int finish(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  // Reads the whole file; a file that cannot be opened reads as empty.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Sends until a monitor takes it (the monitor may still be starting).
  int send(const std::string& text) {
    // Retries up to 100 times, 20 ms apart, until a send exits with 0, and returns the last exit
    // code.
    int code = 1;
    for (int i = 0; i < 100 && code != 0; ++i) {
      code = finish(start({"--send", text}, dir_ + "/send.out"));
      if (code != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return code;
  }
  std::string dir_;
};

TEST_F(VekmonIntegration, PrintsOneLinePerMessage) {
  // With -n 2, the monitor exits on its own after two messages.
  pid_t monitor = start({"-n", "2"}, dir_ + "/out.txt");
  EXPECT_EQ(send(reinterpret_cast<const char*>(u8"印刷 エラー テスト")), 0);
  // Bell and escape bytes must reach the output escaped, while the tab passes through.
  EXPECT_EQ(finish(start({"--send", "bell\x07 esc\x1b[2J\ttab"}, dir_ + "/send.out")), 0);
  EXPECT_EQ(finish(monitor), 0);
  std::string out = read(dir_ + "/out.txt");
  std::string first = out.substr(0, out.find('\n'));
  // The sources run as CP932 literals; compare against the UTF-8 bytes.
  std::string pattern = reinterpret_cast<const char*>(
      u8"^[0-9-]{10} [0-9:]{8}\\.[0-9]{3} \\[[0-9]+\\] \u5370\u5237 \u30a8\u30e9\u30fc \u30c6\u30b9\u30c8$");
  EXPECT_TRUE(std::regex_match(first, std::regex(pattern))) << first;
  std::string second = out.substr(out.find('\n') + 1);
  // Escapes use uppercase hex, so ESC appears as \x1B.
  EXPECT_NE(second.find("bell\\x07 esc\\x1B[2J\ttab\n"), std::string::npos) << second;
  // Two messages give exactly two lines.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

TEST_F(VekmonIntegration, SendWithoutMonitorFailsAtOnce) {
  auto begin = std::chrono::steady_clock::now();
  // With no monitor, a send exits with 1 in under a second and explains why on standard error.
  EXPECT_EQ(finish(start({"--send", "x"}, dir_ + "/send.out", dir_ + "/send.err")), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
  EXPECT_EQ(read(dir_ + "/send.err"),
            "vekmon: the line was not delivered: no monitor serves \\PIPE\\DBGPRT\\VEKMON (start vekmon)\n");
}

TEST_F(VekmonIntegration, HelpAndWrongArguments) {
  for (const char* help : {"--help", "-h"}) {
    // Help wins over -n 1: it exits 0 with usage on standard output and nothing on standard error.
    EXPECT_EQ(finish(start({"-n", "1", help}, dir_ + "/out.txt", dir_ + "/err.txt")), 0) << help;
    EXPECT_EQ(read(dir_ + "/out.txt").rfind("usage: vekmon ", 0), 0u) << read(dir_ + "/out.txt");
    EXPECT_EQ(read(dir_ + "/err.txt"), "");
  }
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{"--serve"}, "vekmon: unknown argument '--serve'\n"},
      {{"-n"}, "vekmon: -n needs a count N\n"},
      {{"-n", "0"}, "vekmon: bad count '0': a number from 1 up\n"},
      {{"--send"}, "vekmon: --send needs a TEXT\n"},
  };
  for (const auto& c : cases) {
    // Each bad argument exits 2 with the problem on the first error line, then the usage, and
    // nothing on standard output.
    EXPECT_EQ(finish(start(c.args, dir_ + "/out.txt", dir_ + "/err.txt")), 2) << c.first_line;
    const std::string err = read(dir_ + "/err.txt");
    EXPECT_EQ(err.rfind(c.first_line, 0), 0u) << err;
    EXPECT_NE(err.find("usage: vekmon"), std::string::npos) << err;
    EXPECT_EQ(read(dir_ + "/out.txt"), "");
  }
}

TEST_F(VekmonIntegration, RunFoldersItCannotUseAreNamed) {
  const std::string advice = "; set VEK_RUNDIR to a folder of your own\n";
  ::setenv("VEK_RUNDIR", (dir_ + "/none/run").c_str(), 1);
  // A run folder whose parent is missing exits 1 and must not be created.
  EXPECT_EQ(finish(start({}, dir_ + "/out.txt", dir_ + "/err.txt")), 1);
  EXPECT_EQ(read(dir_ + "/err.txt"), "vekmon: cannot start: cannot make the run folder " + dir_ +
                                         "/none/run: its parent folder does not exist" + advice);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none"));

  // Another user's folder: root makes one; anyone else meets the root's.
  std::string foreign = "/usr";
  // Under root, /usr belongs to the running user, so a new folder is handed to uid 65534 instead.
  if (::getuid() == 0) {
    foreign = dir_ + "/foreign";
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }
  ::setenv("VEK_RUNDIR", foreign.c_str(), 1);
  EXPECT_EQ(finish(start({}, dir_ + "/out.txt", dir_ + "/err.txt")), 1);
  const std::string err = read(dir_ + "/err.txt");
  EXPECT_EQ(err.rfind("vekmon: cannot start: the run folder " + foreign + " belongs to another user (uid ", 0), 0u)
      << err;
}

TEST_F(VekmonIntegration, SecondInstanceAndSignals) {
  pid_t monitor = start({}, dir_ + "/out.txt");
  EXPECT_EQ(send("ready"), 0);
  // A second monitor for the same run folder exits 1 and names the one already serving.
  EXPECT_EQ(finish(start({}, dir_ + "/second.out", dir_ + "/second.err")), 1);
  EXPECT_EQ(read(dir_ + "/second.err"),
            "vekmon: cannot start: \\PIPE\\DBGPRT\\VEKMON is already served (another vekmon runs for this run "
            "folder); its lines go there\n");
  ::kill(monitor, SIGTERM);
  // SIGTERM ends the monitor with 0, and a new monitor can then serve the freed pipe; SIGINT does
  // the same below.
  EXPECT_EQ(finish(monitor), 0);
  monitor = start({}, dir_ + "/out.txt");
  EXPECT_EQ(send("again"), 0);
  ::kill(monitor, SIGINT);
  EXPECT_EQ(finish(monitor), 0);
}

}  // namespace
