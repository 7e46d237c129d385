#include "outside/previmg/previmg.h"

#include <vector>

#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/trace_pipe.h"

int PrevImg_Run(const std::vector<std::string>& arguments) {
  // RASTCTL is looked for only in the suite's program folder, never beside
  // the list or on PATH.
  std::vector<std::string> argv = {"RASTCTL.EXE"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  HANDLE process = Kernel_StartProcess("RASTCTL.EXE", argv, nullptr, false);
  if (!process) {
    const DWORD code = GetLastError();
    // Said in words: the raster controller is a program of its own, and its
    // absence is an installation matter, not a fault of the list.
    const std::string why = code == ERROR_FILE_NOT_FOUND
                                ? "the raster controller RASTCTL is not installed in the program folder " +
                                      Kernel_ProgramFolder()
                                : "the raster controller RASTCTL cannot be started: " + Kernel_ErrorText(code);
    Kernel_TraceSend(("PREVIMG: " + why + "\n").c_str());
    Kernel_PrintError("previmg", why);
    return -1;
  }
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) code = static_cast<DWORD>(-1);
  CloseHandle(process);
  return static_cast<int>(code);
}
