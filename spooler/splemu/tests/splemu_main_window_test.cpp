// The main dialog is looked for among this process's windows only, and the
// vekspl tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/tests/program_run.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu.h"

extern char** environ;

namespace {

// The peer program is looked for next to this test binary.
std::string ProgramDir() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

// A plain top-level window of this process with the given title, found by SplEmu_FindMainWindow
// the way a main dialog would be.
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
  // The peer's first output on the pipe shows that its window exists before the search runs.
  char ready[16] = {};
  ASSERT_GT(read(out[0], ready, sizeof ready - 1), 0);
  close(out[0]);

  // At this point only the peer process has a matching window, so nothing is found.
  EXPECT_EQ(SplEmu_FindMainWindow(101, "VEKPLOT"), HWND{0});
  HWND own = OwnWindow("ｽﾌﾟｰﾗ(VEKPLOT)");
  EXPECT_EQ(SplEmu_FindMainWindow(101, "VEKPLOT"), own);
  EXPECT_EQ(SplEmu_FindMainWindow(102, "OTHER"), HWND{0});
  // Model 12001 is found through a different title from the one model 101 uses.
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

// Exit codes: 0 for help, 2 for an unknown option or no arguments, 1 for a printer that does not
// exist, whose name appears on standard error.
TEST(VeksplIntegration, CommandLine) {
  std::string scratch = std::filesystem::temp_directory_path() / ("vekspltest-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  progrun::Outcome help = progrun::Run("vekspl", {"--help"}, scratch, environ);
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekspl"), std::string::npos);
  EXPECT_EQ(progrun::Run("vekspl", {"--what"}, scratch, environ).code, 2);
  EXPECT_EQ(progrun::Run("vekspl", {}, scratch, environ).code, 2);
  progrun::Outcome missing = progrun::Run("vekspl", {"no such printer"}, scratch, environ);
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no such printer"), std::string::npos);
  std::filesystem::remove_all(scratch);
}

}  // namespace
