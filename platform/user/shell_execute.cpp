/*
 * Opens a suite program as the shell would: the verb must be open (or absent) and the kernel's
 * program lookup must find the file. The file name then leads the argument list, followed by the
 * parameters split into words, and the process is started in the given folder or ours. Failures
 * map to the shell's small error codes.
 */
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/user/shell.h"

namespace {
// Any value above 32 says success; the handle is no module to use.
constexpr HINSTANCE kOpened = 42;
}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT) {
  // A null or empty verb counts as open, and the comparison ignores case.
  if ((verb && *verb && !Kernel_EqualNoCase(verb, "open")) || !file || !*file ||
      Kernel_FindProgram(file).empty()) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return static_cast<HINSTANCE>(SE_ERR_NOASSOC);
  }
  std::vector<std::string> argv{file};
  if (parameters && *parameters) {
    std::vector<std::string> rest = Kernel_SplitCommandLine(parameters);
    argv.insert(argv.end(), rest.begin(), rest.end());
  }
  // An empty folder string is passed on as null, the same as no folder.
  HANDLE process = Kernel_StartProcess(file, argv, folder && *folder ? folder : nullptr, true);
  if (!process) {
    const DWORD error = GetLastError();
    // A missing folder or file becomes ERROR_PATH_NOT_FOUND; any other start failure becomes
    // SE_ERR_OOM.
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    return static_cast<HINSTANCE>(SE_ERR_OOM);
  }
  CloseHandle(process);  // not waited for; its reaper collects it
  return kOpened;
}
