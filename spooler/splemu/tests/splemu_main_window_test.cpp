// The main dialog is looked for among this process's windows only, and the
// vekspl tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu.h"

extern char** environ;

namespace {

std::string ProgramDir() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

struct ProgramRun {
  int code = -1;
  std::string out, err;
};

// Runs a program of the program folder from an argument vector, its output
// caught in files.
ProgramRun RunProgram(const std::vector<std::string>& args) {
  std::string dir = ProgramDir();
  std::string out = dir + "/splemu-test-out.txt", err = dir + "/splemu-test-err.txt";
  std::string path = dir + "/" + args[0];
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramRun r;
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid)
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream o(out), e(err);
  r.out.assign(std::istreambuf_iterator<char>(o), {});
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

HWND OwnWindow(const char* title) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VekSplEmuFindTest";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "VekSplEmuFindTest", title, WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

TEST(SplEmuMainWindowIntegration, AnotherProcesssDialogIsIgnored) {
  // A spooler of the same model in another process, started first so its
  // window comes first in the list.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string peer = ProgramDir() + "/splemutest-peer";
  std::string title = "ｽﾌﾟｰﾗ(VEKPLOT)";
  char* argv[] = {peer.data(), title.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, peer.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char ready[16] = {};
  ASSERT_GT(read(out[0], ready, sizeof ready - 1), 0);
  close(out[0]);

  EXPECT_EQ(SplEmu_FindMainWindow(101, "VEKPLOT"), HWND{0});
  HWND own = OwnWindow("ｽﾌﾟｰﾗ(VEKPLOT)");
  EXPECT_EQ(SplEmu_FindMainWindow(101, "VEKPLOT"), own);
  EXPECT_EQ(SplEmu_FindMainWindow(102, "OTHER"), HWND{0});
  HWND manager = OwnWindow("QUZ Print Manager");
  EXPECT_EQ(SplEmu_FindMainWindow(12001, "PDF"), manager);
  DestroyWindow(own);
  DestroyWindow(manager);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

TEST(SplEmuMainWindow, HalfWidthNameIsNotFoundInsideADoubleByteCharacter) {
  // "ﾌ" is 0xCC, the trail byte of "魅" (0x96 0xCC): that title holds no
  // "ﾌﾟｰﾗ(" although its bytes follow one another.
  HWND w = OwnWindow("\x96\xCC\xDF\xB0\xD7(VEKPLOT)");
  EXPECT_EQ(SplEmu_FindMainWindow(101, "VEKPLOT"), HWND{0});
  DestroyWindow(w);
}

TEST(VeksplIntegration, CommandLine) {
  ProgramRun help = RunProgram({"vekspl", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekspl"), std::string::npos);
  EXPECT_EQ(RunProgram({"vekspl", "--what"}).code, 2);
  EXPECT_EQ(RunProgram({"vekspl"}).code, 2);
  ProgramRun missing = RunProgram({"vekspl", "no such printer"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no such printer"), std::string::npos);
}

}  // namespace
