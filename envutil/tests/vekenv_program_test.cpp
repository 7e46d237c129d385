// The launcher as the operator meets it: vekenv as a program (one instance,
// ended by SIGTERM), and the form's clean-up and forced restart running the
// real stand-ins on a fresh root.
#include <signal.h>
#include <sys/wait.h>
#include <spawn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "envutil/env_forms.h"
#include "maker/settings/tests/fresh_root_fixture.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/process.h"
#include "platform/kernel/paths.h"
#include "maker/settings/settings.h"
#include "platform/user/input.h"
#include "platform/user/shell.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

namespace fs = std::filesystem;

// The processes of the user running a program of the program folder by
// that name in a run directory.
std::vector<DWORD> runningOf(const std::string& program, const std::string& run_dir) {
  // Room for 65536 process ids. EnumProcesses reports the bytes it filled, and the vector is cut
  // to that many ids.
  std::vector<DWORD> ids(65536), found;
  DWORD needed = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &needed)) return found;
  ids.resize(needed / sizeof(DWORD));
  // The program's path as Windows text, compared byte for byte with each process's module path.
  const std::string wanted = *Kernel_NativeToWindows(Kernel_ProgramFolder() + "/" + program);
  for (DWORD pid : ids) {
    // Processes that cannot be opened for querying are skipped, not counted.
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!h) continue;
    char path[1024];
    const DWORD length = GetModuleFileNameExA(h, 0, path, sizeof path);
    CloseHandle(h);
    if (length && std::string(path, length) == wanted && Kernel_ProcessRunDir(pid) == run_dir) found.push_back(pid);
  }
  return found;
}

// Asks each matching process to end and waits up to 5 seconds; one still running is terminated
// with exit code 1.
void endAllOf(const std::string& program, const std::string& run_dir) {
  for (DWORD pid : runningOf(program, run_dir)) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) continue;
    Kernel_RequestEnd(h);
    if (WaitForSingleObject(h, 5000) != WAIT_OBJECT_0) TerminateProcess(h, 1);
    CloseHandle(h);
  }
}

std::vector<std::string> g_restart_boxes;
// Reset to IDOK in SetUp; a test sets IDCANCEL to refuse the confirmation box.
int g_restart_answer = IDOK;
int answerRestartBox(HWND, const char* text, const char* caption, UINT) {
  g_restart_boxes.push_back(std::string(caption) + "|" + text);
  return g_restart_answer;
}

class VekenvIntegration : public envtest::RootFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RootFixture::SetUp());
    g_restart_boxes.clear();
    g_restart_answer = IDOK;
    Ui_SetMsgBoxResponder(answerRestartBox);
    // Cleared so the Beep checks see only this test's events.
    Ui_EventLogClear();
  }
  void TearDown() override {
    if (form_ && IsWindow(form_)) DestroyWindow(form_);
    Ui_Pump();
    Ui_SetMsgBoxResponder(nullptr);
    // Ends what each test may leave running in this run directory, whether started by the form or
    // directly.
    for (const char* program : {"vekenv", "vekstate", "dbserve"}) endAllOf(program, run_dir_);
    RootFixture::TearDown();
  }
  HWND makeForm() {
    form_ = VekEnv_CreateForm();
    if (form_) ShowWindow(form_, SW_SHOWNORMAL);
    return form_;
  }
  // vekenv started as the spooler's menu starts it, not waited for.
  pid_t startVekenv() {
    const std::string path = Kernel_ProgramFolder() + "/vekenv";
    char* argv[] = {const_cast<char*>("vekenv"), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
  }
  // Polls with WNOHANG for up to `seconds`. On a timeout the child is killed and reaped and -1
  // returned; death by a signal also gives -1, so 0 means the program exited by itself with 0.
  static int exitOf(pid_t pid, int seconds) {
    int status = -1;
    const bool ended = envtest::WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  HWND form_ = 0;
};

TEST_F(VekenvIntegration, OneInstanceBroughtToTheFrontAndEndedBySigterm) {
  const pid_t first = startVekenv();
  ASSERT_GT(first, 0);
  HWND window = 0;
  char title[64] = "";
  // Under load the window can be found by its class a moment before its
  // caption reads: wait for both.
  ASSERT_TRUE(envtest::WaitFor(
      [&] {
        window = FindWindowA("TTQuz_VekEnv", nullptr);
        return window != 0 && GetWindowTextA(window, title, sizeof title) > 0;
      },
      5));
  EXPECT_STREQ(title, "印刷環境設定");

  // A window of the test's own takes the foreground, so the second start can be seen handing it
  // back to vekenv's window.
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
  SetForegroundWindow(other);
  const pid_t second = startVekenv();
  // The second instance exits by itself, with 0, within 2 seconds.
  EXPECT_EQ(exitOf(second, 2), 0);
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(runningOf("vekenv", run_dir_).size(), 1u);
  DestroyWindow(other);

  ::kill(first, SIGTERM);
  // SIGTERM ends the instance with exit code 0.
  EXPECT_EQ(exitOf(first, 5), 0);
  // The mutex went with it: a new start runs.
  const pid_t third = startVekenv();
  EXPECT_TRUE(envtest::WaitFor([&] { return FindWindowA("TTQuz_VekEnv", nullptr) != 0; }, 5));
  ::kill(third, SIGTERM);
  EXPECT_EQ(exitOf(third, 5), 0);
}

TEST_F(VekenvIntegration, CleanUpRunsVekcleanWhichKeepsARunningSpoolersFolder) {
  envtest::WriteText(root_ + "/tmp/101/junk.tmp", "x");
  envtest::WriteText(root_ + "/tmp/102/junk.tmp", "x");
  // With APM101 open, spooler 101 counts as running, so vekclean must keep tmp/101.
  HANDLE pipe = CreateNamedPipe("\\PIPE\\VEK\\APM101", PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  ASSERT_NE(makeForm(), 0u);
  ASSERT_TRUE(Ui_ClickItem(form_, kVekEnvBtnCleanUp));  // waits for vekclean
  Ui_Pump();
  // Closed only after the click, since the click waits for vekclean to end.
  CloseHandle(pipe);
  EXPECT_TRUE(fs::exists(root_ + "/tmp/101/junk.tmp"));
  EXPECT_FALSE(fs::exists(root_ + "/tmp/102/junk.tmp"));
  // The operator reads what was done: a box with vekclean's line a folder,
  // in the box's Japanese.
  ASSERT_EQ(g_restart_boxes.size(), 1u);
  const std::string& box = g_restart_boxes[0];
  EXPECT_EQ(box.rfind("Clean Up|一時作成ファイルのごみ掃除を行ないました。", 0), 0u) << box;
  EXPECT_NE(box.find("C:\\tmp\\101 は残しました: そのスプーラが動いています"), std::string::npos) << box;
  EXPECT_NE(box.find("C:\\tmp\\102 を掃除しました (1 個削除)"), std::string::npos) << box;
  // The box carries no untranslated "kept " line.
  EXPECT_EQ(box.find("kept "), std::string::npos) << box;
}

TEST_F(VekenvIntegration, ForcedRestartAnsweredCancelStartsNothing) {
  ASSERT_NE(makeForm(), 0u);
  g_restart_answer = IDCANCEL;
  ASSERT_TRUE(Ui_ClickItem(form_, kVekEnvBtnReUp));
  Ui_Pump();
  ASSERT_EQ(g_restart_boxes.size(), 1u);
  EXPECT_EQ(g_restart_boxes[0], "実行確認|「強制終了・再起動」を実行してもいいですか。");
  // Gives a monitor started by mistake time to show up before the check below.
  Sleep(300);
  EXPECT_TRUE(runningOf("vekstate", run_dir_).empty());
  // Refusing the confirmation beeps nothing.
  for (const std::string& line : Ui_EventLogLines()) EXPECT_EQ(line.find("Beep"), std::string::npos) << line;
}

TEST_F(VekenvIntegration, ForcedRestartEndsOurManagerWarnsOfPortctlAndStartsTheMonitor) {
  HANDLE ours = Kernel_StartProcess("dbserve", {"dbserve"}, nullptr, true);
  ASSERT_NE(ours, 0u);
  const std::string other_run = scratch_ + "/run2";
  // The second dbserve gets another run directory through VEK_RUNDIR. The variable is restored so
  // every later start, stopall's included, uses this test's run directory.
  setenv("VEK_RUNDIR", other_run.c_str(), 1);
  HANDLE theirs = Kernel_StartProcess("dbserve", {"dbserve"}, nullptr, true);
  setenv("VEK_RUNDIR", run_dir_.c_str(), 1);
  ASSERT_NE(theirs, 0u);
  // Ready once the \PIPE\DBMAN pipe can be waited on.
  ASSERT_TRUE(envtest::WaitFor([] { return WaitNamedPipe("\\PIPE\\DBMAN", 50) != 0; }, 10));
  ASSERT_TRUE(envtest::WaitFor([&] { return runningOf("dbserve", other_run).size() == 1; }, 5));

  TestMonitor monitor;  // stopall's trace, read here
  ASSERT_TRUE(monitor.serving());
  ASSERT_NE(makeForm(), 0u);
  ASSERT_TRUE(Ui_ClickItem(form_, kVekEnvBtnReUp));
  Ui_Pump();
  // stopall ended ours (in order: exit 0), not the other run directory's,
  // and its trace line names it.
  const std::string ended = "STOPALL: dbserve " + std::to_string(GetProcessId(ours)) + " ended\n";
  bool traced = false;
  // Up to 20 waits of 250 ms, each for one text beyond those already checked; the new texts are
  // scanned until the "ended" line appears.
  for (size_t seen = 0, round = 0; !traced && round < 20; ++round) {
    const std::vector<std::string> texts = monitor.waitFor(seen + 1, 250);
    for (; seen < texts.size(); ++seen) traced = traced || texts[seen] == ended;
  }
  EXPECT_TRUE(traced) << ended;
  EXPECT_EQ(WaitForSingleObject(ours, 5000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(ours, &code);
  EXPECT_EQ(code, 0u);
  // The other run directory's dbserve is still running: a zero wait times out.
  EXPECT_EQ(WaitForSingleObject(theirs, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The first box is the confirmation, answered OK; the second warns that PORTCTL cannot be
  // started.
  ASSERT_EQ(g_restart_boxes.size(), 2u);
  EXPECT_EQ(g_restart_boxes[1], "警告|これはインストールしていないので起動できません。");
  const auto log = Ui_EventLogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Beep 300 100"), log.end());
  EXPECT_TRUE(envtest::WaitFor([&] { return runningOf("vekstate", run_dir_).size() == 1; }, 5));

  // TearDown ends only this run directory's processes, so the other dbserve is ended here.
  Kernel_RequestEnd(theirs);
  WaitForSingleObject(theirs, 5000);
  CloseHandle(theirs);
  CloseHandle(ours);
}

TEST_F(VekenvIntegration, ShellExecuteOpensTheProgramFoldersMonitorOnly) {
  char suite[300];
  // The suite folder as Windows text; nonzero on success.
  ASSERT_NE(VekIni_GetVekDir(suite), 0);
  const std::string monitor = std::string(suite) + "\\vekstate.exe";
  // ShellExecute returns a value above 32 on success.
  EXPECT_GT(ShellExecuteA(0, "open", monitor.c_str(), nullptr, suite, SW_SHOW), 32u);
  EXPECT_TRUE(envtest::WaitFor([&] { return runningOf("vekstate", run_dir_).size() == 1; }, 5));
  EXPECT_EQ(ShellExecuteA(0, "open", (std::string(suite) + "\\PORTCTL.exe").c_str(), nullptr, suite, SW_SHOW),
            static_cast<HINSTANCE>(SE_ERR_NOASSOC));
}

}  // namespace
