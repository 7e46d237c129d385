// Cancel in the progress window against an engine that is a process of its
// own: the front end run in the test process on a letter, its engine a
// process that waits for the session's stop flag.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_progress.h"
#include "docprint/docjob/doc_job_internal.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"
#include "toolframe/tests/scratch_root.h"

extern char** environ;

namespace {

std::atomic<pid_t> g_engine{0};
std::atomic<bool> g_engine_ended{false};
std::atomic<bool> g_window_up_at_engine_end{false};
std::string g_text_at_engine_end;

void ConfirmThePrintDialog(HWND dialog, int id, void*) {
  if (id == 1539) Ui_ClickItem(dialog, IDOK);
}

// The engine: a shell that asks the state block's test peer for the
// session's stop flag until it is set, as an engine stops at its next page.
long long EngineWaitingForTheStop(const char*, const std::vector<std::string>&) {
  const std::string peer = Kernel_ProgramFolder() + "/statetest-peer";
  const std::string loop = "until [ \"$(\"" + peer + "\" stop-get " + std::to_string(kCallVekSession) +
                           ")\" = 1 ]; do sleep 0.05; done";
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(loop.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
  g_engine = pid;
  int status = 0;
  waitpid(pid, &status, 0);
  g_engine_ended = true;
  const HWND window = CallVek_ProgressWindow();
  g_window_up_at_engine_end = window != 0 && IsWindow(window);
  char text[64] = {};
  if (window) GetDlgItemTextA(window, 101, text, sizeof text);
  g_text_at_engine_end = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int AnswerOk(HWND, const char*, const char*, UINT) { return IDOK; }

TEST(CallVekCancel, TheEngineSeesTheStopAndTheWindowStaysUntilItEnds) {
  tftest::ScratchRoot scratch("vek-callvek-cancel");
  const std::string root = scratch.dir() + "/root";
  std::string message;
  ASSERT_EQ(VekRoot_Init(root.c_str(), &message), 0) << message;
  setenv("VEK_ROOT", root.c_str(), 1);
  Kernel_ConfigReload();
  CallVek_RegisterModules();
  Ui_SetDialogHook(&ConfirmThePrintDialog, nullptr);
  Ui_SetMsgBoxResponder(&AnswerOk);
  DocJob_SetSpawnForTests(&EngineWaitingForTheStop);
  ASSERT_EQ(VekState_StopGetInit(), 1);
  VekState_ClaimSlot(kCallVekSession);
  VekState_StopSet(kCallVekSession, 0);
  std::ofstream(root + "/letter.txt", std::ios::binary) << "line\r\n";
  const std::string letter = *Kernel_NativeToWindows(root + "/letter.txt");

  int printed = -1;
  std::thread front_end([&] { printed = CallVek_PrintDocument(letter.c_str(), "T", nullptr); });
  // The engine runs and waits; the window is up and shown.
  HWND window = 0;
  for (int i = 0; i < 500 && !(g_engine && (window = CallVek_ProgressWindow()) && IsWindowVisible(window)); ++i)
    Sleep(20);
  ASSERT_NE(g_engine.load(), 0);
  ASSERT_NE(window, 0u);
  Sleep(100);
  EXPECT_EQ(waitpid(g_engine, nullptr, WNOHANG), 0);  // still waiting
  EXPECT_TRUE(Ui_ClickItem(window, IDCANCEL));
  for (int i = 0; i < 500 && !g_engine_ended; ++i) Sleep(20);
  if (!g_engine_ended) {
    ADD_FAILURE() << "the engine never saw the stop";
    kill(g_engine, SIGKILL);
  }
  front_end.join();

  EXPECT_EQ(VekState_StopGet(kCallVekSession), 1);
  EXPECT_TRUE(g_window_up_at_engine_end.load());
  EXPECT_EQ(g_text_at_engine_end, "停止中．．．");
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(CallVek_ProgressWindow(), 0u);  // ended with the job
  EXPECT_FALSE(IsWindow(window));

  DocJob_SetSpawnForTests(nullptr);
  Ui_SetDialogHook(nullptr, nullptr);
  Ui_SetMsgBoxResponder(nullptr);
  VekState_StopSet(kCallVekSession, 0);
  VekState_StopGetTerm();
}

}  // namespace
