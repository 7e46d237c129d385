// The message program and the KZM main program, started by name from the
// program folder with an argument vector (no shell, no added quotes).
#include <atomic>
#include <cstdio>

#include "drawlib/programs.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "spooler/machine/machine.h"

namespace {
std::atomic<VekToolMsgRunner> g_msg_runner{nullptr};
}

void VekTool_SetMsgRunner(VekToolMsgRunner runner) { g_msg_runner = runner; }

int VekTool_RunMsg(HWND /*ignored*/, const char* text) {
  if (VekToolMsgRunner runner = g_msg_runner) return runner(text ? text : "") == 0 ? 1 : 0;
  const intptr_t code = Exe_Spawn(0, "VEKMSG.EXE", "VEKMSG.EXE", text ? text : "", nullptr);
  return code == 0 ? 1 : 0;
}

int VekTool_StartKzmMain(long machine_id) {
  char mid[24];
  std::snprintf(mid, sizeof mid, "%ld", machine_id);
  const intptr_t process = Exe_Spawn(1, "KZMMAIN.EXE", "KZMMAIN.EXE", mid, nullptr);
  if (process == -1 || process == 0) return 0;
  // KZMMAIN starts the spooler in the background and ends at once; when it
  // ends refusing (a machine that is not defined), no spooler will come and
  // the caller need not wait for one.
  HANDLE handle = static_cast<HANDLE>(process);
  DWORD code = 0;
  const bool refused = WaitForSingleObject(handle, 10000) == WAIT_OBJECT_0 && GetExitCodeProcess(handle, &code) &&
                       code != 0;
  CloseHandle(handle);
  return refused ? 0 : 1;
}
