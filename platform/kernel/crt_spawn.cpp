/*
 * Runs programs in the manner of the C run-time's spawn calls. crt_spawnv checks the mode, copies
 * the argument list into strings and starts the process with Kernel_StartProcess. In wait mode it
 * waits for the child, closes the handle and returns the exit code. In no-wait mode the handle
 * goes to the caller, who passes it to crt_cwait; crt_cwait checks that it is a process before it
 * waits and closes it. crt_spawnl gathers its variable arguments into the array that crt_spawnv
 * expects.
 */
#include <cerrno>
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/kernel/crt.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"

namespace {

constexpr int kModeDetach = 4;  // _P_DETACH: started and left alone

// Only the three listed kinds of failure get their own errno; every other last error becomes
// EINVAL.
void setErrnoFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    case ERROR_NOT_ENOUGH_MEMORY: errno = ENOMEM; break;
    default: errno = EINVAL; break;
  }
}

// Waits for a process and gives its code; closes the handle.
bool waitAndClose(HANDLE process, DWORD* code) {
  // The && skips GetExitCodeProcess when the wait fails, so code is only filled after a real end.
  // The handle is closed in both cases, so the caller must not use it afterwards.
  bool ok = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, code);
  CloseHandle(process);
  return ok;
}

}  // namespace

intptr_t crt_spawnv(int mode, const char* program, const char* const* argv) {
  // Any mode other than wait, no-wait or detach is refused before anything is started.
  if (!program || (mode != CRT_P_WAIT && mode != CRT_P_NOWAIT && mode != kModeDetach)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    return -1;
  }
  std::vector<std::string> args;
  // A null argv gives an empty list; copying stops at the first null entry.
  for (const char* const* a = argv; a && *a; ++a) args.emplace_back(*a);
  HANDLE process = Kernel_StartProcess(program, args, nullptr, mode == kModeDetach);
  if (!process) {
    setErrnoFromLastError();
    return -1;
  }
  // The handle is now the caller's and stays open until crt_cwait waits on it and closes it.
  if (mode == CRT_P_NOWAIT) return static_cast<intptr_t>(process);
  if (mode == kModeDetach) {
    CloseHandle(process);
    return 0;
  }
  DWORD code = 0;
  if (!waitAndClose(process, &code)) {
    errno = ECHILD;
    return -1;
  }
  // The signed byte the child wrote (255 → -1); a signal gives its
  // 0xC0000000 code, negative as on Windows.
  return static_cast<intptr_t>(static_cast<int32_t>(code));
}

intptr_t crt_spawnl(int mode, const char* program, const char* arg0, ...) {
  std::vector<const char*> argv;
  argv.push_back(arg0);
  if (arg0) {
    va_list list;
    va_start(list, arg0);
    while (const char* arg = va_arg(list, const char*)) argv.push_back(arg);
    va_end(list);
    // With a null arg0 the array is just that null, which also ends it.
    argv.push_back(nullptr);
  }
  return crt_spawnv(mode, program, argv.data());
}

intptr_t crt_cwait(int* exit_code, intptr_t process, int) {
  // Zero, negative values and values above 32 bits are turned away before the cast to a handle.
  if (process <= 0 || process > static_cast<intptr_t>(UINT32_MAX)) {
    SetLastError(ERROR_INVALID_HANDLE);
    errno = ECHILD;
    return -1;
  }
  HANDLE handle = static_cast<HANDLE>(process);
  // Refuse anything but a process before waiting on (or closing) it.
  if (!Kernel_HandleGetAs<KernelObject>(handle, KernelObjectKind::Process)) {
    errno = ECHILD;
    return -1;
  }
  DWORD code = 0;
  if (!waitAndClose(handle, &code)) {
    errno = ECHILD;
    return -1;
  }
  // crt_cwait gives back the handle value itself on success; the third argument is ignored.
  if (exit_code) *exit_code = static_cast<int>(code);
  return process;
}
