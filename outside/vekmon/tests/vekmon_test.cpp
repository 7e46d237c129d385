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

extern char** environ;

namespace {

std::string programFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

class VekmonIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-vekmon-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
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
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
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
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Sends until a monitor takes it (the monitor may still be starting).
  int send(const std::string& text) {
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
  pid_t monitor = start({"-n", "2"}, dir_ + "/out.txt");
  EXPECT_EQ(send(reinterpret_cast<const char*>(u8"印刷 エラー テスト")), 0);
  EXPECT_EQ(finish(start({"--send", "bell\x07 esc\x1b[2J\ttab"}, dir_ + "/send.out")), 0);
  EXPECT_EQ(finish(monitor), 0);
  std::string out = read(dir_ + "/out.txt");
  std::string first = out.substr(0, out.find('\n'));
  // The sources run as CP932 literals; compare against the UTF-8 bytes.
  std::string pattern = reinterpret_cast<const char*>(
      u8"^[0-9-]{10} [0-9:]{8}\\.[0-9]{3} \\[[0-9]+\\] \u5370\u5237 \u30a8\u30e9\u30fc \u30c6\u30b9\u30c8$");
  EXPECT_TRUE(std::regex_match(first, std::regex(pattern))) << first;
  std::string second = out.substr(out.find('\n') + 1);
  EXPECT_NE(second.find("bell\\x07 esc\\x1B[2J\ttab\n"), std::string::npos) << second;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

TEST_F(VekmonIntegration, SendWithoutMonitorFailsAtOnce) {
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(finish(start({"--send", "x"}, dir_ + "/send.out")), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
}

TEST_F(VekmonIntegration, SecondInstanceAndSignals) {
  pid_t monitor = start({}, dir_ + "/out.txt");
  EXPECT_EQ(send("ready"), 0);
  EXPECT_EQ(finish(start({}, dir_ + "/second.out", dir_ + "/second.err")), 1);
  EXPECT_EQ(read(dir_ + "/second.err"), "vekmon: \\PIPE\\DBGPRT\\VEKMON is already served\n");
  ::kill(monitor, SIGTERM);
  EXPECT_EQ(finish(monitor), 0);
  monitor = start({}, dir_ + "/out.txt");
  EXPECT_EQ(send("again"), 0);
  ::kill(monitor, SIGINT);
  EXPECT_EQ(finish(monitor), 0);
}

}  // namespace
