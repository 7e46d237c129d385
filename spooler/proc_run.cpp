/*
 * Starts an outside program from a writable copy of its command line and, when asked, blocks until
 * it ends to collect its exit code. Both returned handles are closed on every path where a process
 * was started.
 */
#include "spooler/proc_run.h"

#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"

int VekProc_RunCommand(const char* command_line, int wait, int* out_exit_code) {
  // Cleared first, so callers read 0 after any failure and after a run that is not waited for.
  if (out_exit_code) *out_exit_code = 0;
  if (!command_line || !*command_line) return -9446;
  // CreateProcess may write into its command line, as on Windows.
  std::vector<char> line(command_line, command_line + std::char_traits<char>::length(command_line) + 1);
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | NORMAL_PRIORITY_CLASS,
                     nullptr, nullptr, &startup, &info)) {
    return -9447;
  }
  if (wait) {
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    // If the exit code cannot be read, *out_exit_code keeps the 0 set above.
    if (GetExitCodeProcess(info.hProcess, &code) && out_exit_code) *out_exit_code = static_cast<int>(code);
  }
  // Closing the handles does not end the program; a run that is not waited for keeps going on its
  // own.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}
