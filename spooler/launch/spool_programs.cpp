// The programs the spooler starts, by their suite names, the outside
// programs it only starts or waits for, and the context every part of the
// program shares.
#include <cstdio>
#include <map>
#include <mutex>

#include "base/dbgprt/dbgprt.h"
#include "maker/settings/settings.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/state/output_record.h"

namespace {

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> table;
  return table;
}

// Starts of output programs, closed when the spooler ends.
struct OutputStartGate {
  std::mutex lock;
  bool closed = false;
};
OutputStartGate& OutputStarts() {
  static OutputStartGate gate;
  return gate;
}

}  // namespace

void VekSpool_CloseOutputStarts() {
  std::lock_guard<std::mutex> hold(OutputStarts().lock);
  OutputStarts().closed = true;
}

void VekSpool_OpenOutputStarts() {
  std::lock_guard<std::mutex> hold(OutputStarts().lock);
  OutputStarts().closed = false;
}

std::string VekSpool_DriverParamPath(long mid) {
  char folder[MAX_PATH] = "";
  VekIni_GetTmpDir(0, folder);
  char param[MAX_PATH];
  const int named = std::snprintf(param, sizeof param, "%s\\%ld.PM", folder, mid);
  if (named < 0 || static_cast<size_t>(named) >= sizeof param) return "";
  return param;
}

VekSpoolContext& VekSpool_Ctx() {
  static VekSpoolContext context;
  return context;
}

std::string VekSpool_ProgramName(const char* exe_name) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto found = Table().find(exe_name);
  return found == Table().end() ? std::string(exe_name) : found->second;
}

void VekSpool_SetProgram(const char* exe_name, const char* replacement) {
  std::lock_guard<std::mutex> lock(TableMutex());
  if (!replacement || !*replacement)
    Table().erase(exe_name);
  else
    Table()[exe_name] = replacement;
}

int VekSpool_RunAndWait(const char* exe_name, const std::vector<std::string>& args) {
  return VekSpool_RunOutputAndWait(exe_name, args, "", nullptr);
}

int VekSpool_RunOutputAndWait(const char* exe_name, const std::vector<std::string>& args, const std::string& job,
                              unsigned* pid) {
  if (pid) *pid = 0;
  std::string program = VekSpool_ProgramName(exe_name);
  // argv[0] keeps the suite name, as the program was asked for.
  std::vector<std::string> argv{exe_name};
  argv.insert(argv.end(), args.begin(), args.end());
  HANDLE process = 0;
  {
    // A program and its record go together: the spooler's end waits for a
    // start under way, and starts nothing after it.
    std::lock_guard<std::mutex> hold(OutputStarts().lock);
    if (pid && OutputStarts().closed) return -1;
    process = Kernel_StartProcess(program.c_str(), argv, nullptr, true);
    if (!process) return -1;
    if (pid) {
      *pid = GetProcessId(process);
      // Without its record the next start could neither end it nor learn
      // its end after a kill: said, and the job printed all the same.
      if (!VekOut_Record(VekSpool_Ctx().mid, *pid, job))
        DbgPrt_Printf("VekSpool_RunOutputAndWait !VekOut_Record[%s] pid=%u\n", exe_name, *pid);
    }
  }
  WaitForSingleObject(process, INFINITE);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

int VekTool_StartKzm100(HWND /*ignored*/, long machine_id, int net_id) {
  std::vector<std::string> argv{"KZM_100.EXE", std::to_string(machine_id), std::to_string(net_id)};
  HANDLE process = Kernel_StartProcess(VekSpool_ProgramName("KZM_100.EXE").c_str(), argv, nullptr, true);
  if (!process) return 0;
  CloseHandle(process);
  return 1;
}

int VekTool_RunPrevImg(const char* param_path) { return VekSpool_RunAndWait("PREVIMG.EXE", {param_path}); }

int VekTool_RunMetra(const char* param_path) { return VekSpool_RunAndWait("VEKMETRA.EXE", {param_path}) == 0 ? 1 : 0; }
