/*
 * Starts the suite's output programs and the RIP engine as child processes, waits for them to end,
 * and turns their exit codes into an outcome. VekDrv_RunOutput waits in 100 ms steps, calling the
 * caller's callback between them, then reads the exit code through VekDrv_OutputEndOf and traces
 * anything but a printed sheet. VekDrv_RipLaunch builds the engine path from the vek folder, waits
 * in 200 ms steps, and hides the engine's window once VekWnd_FindByTitle finds it.
 */
#include "driver/plot/drv_output.h"

#include <cstring>
#include <string>

#include "driver/plot/drv_trace.h"
#include "maker/settings/settings.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/vek_str.h"
#include "spooler/wndhelp/warning.h"
#include "spooler/wndhelp/wndhelp.h"

unsigned VekWnd_FindByTitle(const char* text) {
  if (!text || !*text) return 0;
  long count = 0;
  HWND* windows = nullptr;
  // A window list that cannot be had counts as no match.
  if (VekWnd_ListTopWindows(&count, &windows) != 0) return 0;
  HWND found = 0;
  for (long i = 0; i < count && !found; ++i) {
    char title[256] = {};
    GetWindowTextA(windows[i], title, sizeof title);
    if (VekStr_Contains(title, text)) found = windows[i];
  }
  // The list is released whether or not a window matched.
  if (windows) GlobalFree(HGLOBAL(windows));
  return unsigned(found);
}

VekDrvOutputEnd VekDrv_OutputEndOf(const char* program, DWORD exit_code) {
  constexpr DWORD kPrinterStageStopped = 3;
  if (exit_code == 0) return VekDrvOutputEnd::kPrinted;
  // The signal test comes before the printer-stage test, so a code read as a signal is kKilled for
  // any program.
  if (Kernel_ExitSignal(exit_code) != 0) return VekDrvOutputEnd::kKilled;
  const bool printer_stage = Kernel_EqualNoCase(program, "DRVVKPRN.EXE") || Kernel_EqualNoCase(program, "DRVVKPRT.EXE");
  // For example, DRVVKPRN.EXE ending with 3 gives kStopped, while any other program ending with 3
  // gives kFailed.
  if (printer_stage && exit_code == kPrinterStageStopped) return VekDrvOutputEnd::kStopped;
  return VekDrvOutputEnd::kFailed;
}

VekDrvOutputEnd VekDrv_RunOutput(const char* program, const char* script, const std::function<void()>& waiting) {
  HANDLE process = 0;
  // A program that Kernel_FindProgram does not find is never started and ends in the failure trace
  // below.
  if (!Kernel_FindProgram(program).empty())
    process = Kernel_StartProcess(program, {program, script}, nullptr, false);
  if (!process) {
    VekDrv_TraceCause("Access Error!!  \n「%s」を起動できません\n", program);
    return VekDrvOutputEnd::kFailed;
  }
  while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT)
    if (waiting) waiting();
  DWORD code = STILL_ACTIVE;
  const bool read = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  // Without a readable exit code there is no way to know the outcome, so the run counts as failed.
  if (!read) {
    VekDrv_TraceCause("%s: 終了コードを読めません\n", program);
    return VekDrvOutputEnd::kFailed;
  }
  const VekDrvOutputEnd end = VekDrv_OutputEndOf(program, code);
  if (end == VekDrvOutputEnd::kKilled)
    VekDrv_TraceCause("%s がシグナル %d で終了しました: 出力されていません\n", program, Kernel_ExitSignal(code));
  else if (end == VekDrvOutputEnd::kFailed)
    VekDrv_TraceCause("%s 終了コード %lu: 出力できませんでした\n", program, static_cast<unsigned long>(code));
  return end;
}

int VekDrv_RipLaunch(long mid, const char* script, int* started) {
  *started = 0;
  char vek[MAX_PATH] = {};
  if (!VekIni_GetVekDir(vek)) return 1;
  // The trailing separator is dropped so that appending "\\ROVA2" does not double it.
  if (Path_EndsInSeparator(vek)) vek[std::strlen(vek) - 1] = '\0';
  // For example, mid 8666 picks ROVA2New, while 8664 or 8668 picks ROVA2.
  const std::string folder = std::string(vek) + (mid >= 8665 && mid <= 8667 ? "\\ROVA2New" : "\\ROVA2");
  const std::string engine = folder + "\\ROVA2.EXE";
  // Both paths quoted: a blank in either must not split it. The engine's
  // folder is the child's working folder; ours never changes.
  std::string command = "\"" + engine + "\" \"" + script + "\"";
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcess(nullptr, command.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                     folder.c_str(), &startup, &info)) {
    VekDrv_TraceCause("ROVA2.EXEの起動に失敗しました。[%s]\n", engine.c_str());
    VekMsg_Warning("ROVA2.EXEの起動に失敗しました。\n[%s]", engine.c_str());
    return 10;
  }
  *started = 1;
  // The engine shows a window of its own; the driver's status dialog
  // stands for it, so it is hidden as soon as it appears.
  bool hidden = false;
  while (WaitForSingleObject(info.hProcess, 200) == WAIT_TIMEOUT) {
    // Once the window is hidden the loop only waits; a window still visible after SW_HIDE is
    // looked for again on the next 200 ms turn.
    if (hidden) continue;
    HWND window = HWND(VekWnd_FindByTitle("Rova"));
    if (!window) continue;
    ShowWindow(window, SW_HIDE);
    hidden = !IsWindowVisible(window);
  }
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  // The thread handle is closed as well, so neither of the two handles is left open.
  if (info.hThread) CloseHandle(info.hThread);
  return int(code);
}
