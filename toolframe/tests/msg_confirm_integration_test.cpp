// Msg_Confirm in a program of its own: VEK_MSGBOX answers it, the box is
// written to standard error in UTF-8 and to the debug trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "base/dbgprt/tests/test_monitor.h"
#include "platform/kernel/config.h"
#include "platform/kernel/text.h"

extern char** environ;

namespace {

class MsgConfirmIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-msgconfirm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directory(dir_ + "/run");
    setenv("VEK_ROOT", dir_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_MSGBOX");
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::filesystem::remove_all(dir_);
  }
  // Runs the peer with its standard error in a file; its exit code. The
  // argument goes as a shell would give it, in UTF-8.
  int RunPeer(const std::string& text, const std::string& err) {
    std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() +
                          "/tf_msgtest_peer";
    std::string arg = Kernel_Cp932ToUtf8(text).value_or("");
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dir_;
};

TEST_F(MsgConfirmIntegration, CancelFromTheEnvironmentIsTracedAndPrinted) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());

  setenv("VEK_MSGBOX", "cancel", 1);
  const std::string text = "図面 A-12 を印刷しますか";  // CP932 at run time
  const std::string err = dir_ + "/peer.err";
  EXPECT_EQ(RunPeer(text, err), 0);

  // The trace is fire and forget: give the monitor a moment for the text.
  std::string traced;
  for (int i = 0; i < 100 && traced.find("確認") == std::string::npos; ++i) {
    traced.clear();
    for (const std::string& piece : monitor.waitFor(1, 20)) traced += piece;
    if (traced.find("確認") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  monitor.stop();

  std::ifstream in(err, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string printed = s.str();
  EXPECT_NE(printed.find(reinterpret_cast<const char*>(u8"確認")), std::string::npos) << printed;
  EXPECT_NE(printed.find(*Kernel_Cp932ToUtf8(text)), std::string::npos) << printed;
  EXPECT_NE(traced.find("確認"), std::string::npos);
  EXPECT_NE(traced.find(text), std::string::npos);
}

}  // namespace
