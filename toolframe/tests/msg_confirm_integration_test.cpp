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
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/config.h"
#include "platform/kernel/text.h"
#include "toolframe/nmp/nmp.h"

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
  // The trace monitor: takes every client until closed.
  HANDLE server = Nmp_MakePipe(kDbgPrtPipeName, PIPE_ACCESS_DUPLEX, 0, 4096);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::mutex lock;
  std::string traced;
  std::thread monitor([&] {
    while (Nmp_Connect(server)) {
      char buf[4096];
      DWORD n = 0;
      for (;;) {
        BOOL ok = Nmp_Read(server, buf, sizeof buf, &n);
        {
          std::lock_guard<std::mutex> hold(lock);
          traced.append(buf, n);
        }
        if (!ok || n == 0) break;
      }
      Nmp_DisConnect(server);
    }
  });

  setenv("VEK_MSGBOX", "cancel", 1);
  const std::string text = "図面 A-12 を印刷しますか";  // CP932 at run time
  const std::string err = dir_ + "/peer.err";
  EXPECT_EQ(RunPeer(text, err), 0);

  // The trace is fire and forget: give the monitor a moment for the text.
  for (int i = 0; i < 100; ++i) {
    {
      std::lock_guard<std::mutex> hold(lock);
      if (traced.find("確認") != std::string::npos) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Nmp_Close(server);
  monitor.join();

  std::ifstream in(err, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string printed = s.str();
  EXPECT_NE(printed.find(reinterpret_cast<const char*>(u8"確認")), std::string::npos) << printed;
  EXPECT_NE(printed.find(*Kernel_Cp932ToUtf8(text)), std::string::npos) << printed;
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_NE(traced.find("確認"), std::string::npos);
  EXPECT_NE(traced.find(text), std::string::npos);
}

}  // namespace
