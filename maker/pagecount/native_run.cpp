/*
 * Starts a native program with its standard output sent to a file, waits a bounded time for it,
 * and turns the outcome into its exit code or a negative kNative* code. It also maps suite paths
 * to native ones.
 */
#include "maker/pagecount/native_run.h"

#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"

int Conv_RunNative(const std::string& program, const std::vector<std::string>& argv, unsigned seconds,
                   const std::string& output_path) {
  HANDLE process = Kernel_StartNativeProgram(program, argv, output_path);
  if (!process) return kNativeNotStarted;
  // 0 seconds means no limit; otherwise seconds become milliseconds, e.g. 120 gives 120000.
  const DWORD limit = seconds == 0 ? INFINITE : seconds * 1000u;
  int code;
  if (WaitForSingleObject(process, limit) == WAIT_OBJECT_0) {
    DWORD exit_code = 0;
    GetExitCodeProcess(process, &exit_code);
    code = static_cast<int>(exit_code);
  } else {
    // On a timeout the process is killed. The second, unbounded wait makes sure it has ended
    // before its handle is closed.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    code = kNativeTimedOut;
  }
  CloseHandle(process);
  return code;
}

std::string Conv_NativePath(const std::string& suite_path) {
  auto native = Kernel_MapPath(suite_path, PathMust::Exist);
  // A path that cannot be mapped, or does not exist, gives an empty string.
  return native ? *native : std::string();
}
