#include "outside/previmg/previmg.h"

#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/trace_pipe.h"

int PrevImg_Run(const std::vector<std::string>& arguments) {
  // RASTCTL is looked for only in the suite's program folder, never beside
  // the list or on PATH.
  std::vector<std::string> argv = {"RASTCTL.EXE"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  HANDLE process = Kernel_StartProcess("RASTCTL.EXE", argv, nullptr, false);
  if (!process) {
    std::string line = "PREVIMG: RASTCTL.EXE cannot be started (error " + std::to_string(GetLastError()) + ")";
    Kernel_TraceSend(line.c_str());
    return -1;
  }
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) code = static_cast<DWORD>(-1);
  CloseHandle(process);
  return static_cast<int>(code);
}
