// vekmon with programs that keep their trace connection: several texts
// over one connection, and another program served while it stays open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/trace_pipe.h"

extern char** environ;

namespace {

pid_t startVekmon(const std::vector<std::string>& args, const std::string& out) {
  std::vector<std::string> all{std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/vekmon"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code, or -1 when it has not ended within ten seconds.
int finish(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(VekmonClientsIntegration, KeptConnectionsAndOtherProgramsAtOnce) {
  char tmpl[] = "/tmp/vek-vekmon-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  ::setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
  const std::string out = dir + "/out.txt";
  const pid_t monitor = startVekmon({"-n", "3"}, out);
  // Our trace finds the new monitor at its next check.
  bool found = false;
  for (int i = 0; i < 250 && !found; ++i) {
    found = Kernel_TraceSend("first") == 5;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(found);
  // Another program is served while our connection stays open.
  EXPECT_EQ(finish(startVekmon({"--send", "second"}, dir + "/send.out")), 0);
  EXPECT_EQ(Kernel_TraceSend("third"), 5);
  EXPECT_EQ(finish(monitor), 0);

  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  const std::string printed = text.str();
  for (const char* line : {"] first\n", "] second\n", "] third\n"})
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
  ::unsetenv("VEK_RUNDIR");
  std::filesystem::remove_all(dir);
}

}  // namespace
