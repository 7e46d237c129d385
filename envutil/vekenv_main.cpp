// vekenv: the environment settings launcher the spooler's system menu
// starts. One instance at a time; a second start brings the first to the
// front. SIGTERM and SIGINT close the form.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "envutil/env_forms.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"

namespace {

const KernelProgram kVekenv{"vekenv",
                            "usage: vekenv   the environment settings launcher: common print settings, SXF\n"
                            "                colours, clean-up and forced restart of the suite's programs\n"};

// Another instance runs: its form comes to the front, and we end.
int showOther() {
  if (HWND other = FindWindowA(kVekEnvClassName, nullptr)) SetForegroundWindow(other);
  return 0;
}

// The signals are taken by a thread of their own (a handler could not post).
void watchSignals(HWND form) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  std::thread([set, form] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&set, &signal_number) == 0) PostMessageA(form, WM_CLOSE, 0, 0);
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekenv);
  if (argc > 1) return Kernel_BadArgument(kVekenv, argv[1]);

  // Blocked before any thread starts, so only the watcher takes them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  if (HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "QuzVekEnv")) {
    CloseHandle(other);
    return showOther();
  }
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "QuzVekEnv");
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {  // two starts at once
    CloseHandle(mutex);
    return showOther();
  }

  HWND form = VekEnv_CreateForm();
  if (!form) {
    if (mutex) {
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
    return Kernel_PrintError("vekenv", "cannot make the form: " + std::to_string(GetLastError()));
  }
  watchSignals(form);
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  SetForegroundWindow(form);
  MSG msg;
  while (IsWindow(form) && GetMessageA(&msg, 0, 0, 0) > 0) {
    if (IsDialogMessageA(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (mutex) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return 0;
}
