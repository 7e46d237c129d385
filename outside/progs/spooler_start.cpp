/*
 * Names a machine's job pipe from its id, checks for a serving spooler by waiting at most 100 ms
 * on that pipe, and starts a detached spooler, closing its process handle at once.
 */
#include "outside/progs/progs.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/process.h"

std::string Progs_JobPipe(int mid) { return "\\PIPE\\VEK\\APM" + std::to_string(mid); }

bool Progs_SpoolerServes(int mid) { return WaitNamedPipe(Progs_JobPipe(mid).c_str(), 100) != 0; }

int Progs_StartSpooler(int mid) {
  HANDLE process = Kernel_StartProcess("VEKSPOOL.EXE", {"VEKSPOOL.EXE", std::to_string(mid)}, nullptr, true);
  if (!process) return 0;
  CloseHandle(process);
  return 1;
}
