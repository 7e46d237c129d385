#include "docprint/common/proc_terminate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"

namespace {

using EnumProcessesFn = BOOL (*)(DWORD*, DWORD, DWORD*);
using ModuleFileNameFn = DWORD (*)(HANDLE, HMODULE, LPSTR, DWORD);

constexpr DWORD kMaxProcesses = 65535;
constexpr DWORD kMaxPath = 1000;

// Folder and file name of a Windows path, split at its last backslash (a
// trail byte 0x5C is part of its character, not a separator), or slash: a
// folder outside every drive keeps its native form.
void splitPath(const std::string& path, std::string* folder, std::string* file) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size();) {
    if (path[i] == '\\' || path[i] == '/') last = i;
    const size_t len = Kernel_CharLen(path.c_str() + i);
    i += len ? len : 1;
  }
  if (last == std::string::npos) {
    folder->clear();
    *file = path;
  } else {
    *folder = path.substr(0, last);
    *file = path.substr(last + 1);
  }
}

// "C:\VEK\" and "C:\VEK" are the same folder.
std::string withoutTrailingBackslash(std::string folder) {
  std::string parent, name;
  while (!folder.empty()) {
    splitPath(folder, &parent, &name);
    if (!name.empty()) break;
    folder = parent;
  }
  return folder;
}

bool sameProgramName(const std::string& upper_file, const std::string& upper_name) {
  if (upper_file == upper_name) return true;
  // The kernel finds "DBSERVE.EXE" as the file "dbserve".
  constexpr const char* kExe = ".EXE";
  if (upper_name.size() > 4 && upper_name.compare(upper_name.size() - 4, 4, kExe) == 0)
    return upper_file == upper_name.substr(0, upper_name.size() - 4);
  return false;
}

}  // namespace

namespace {

std::string ownFolder() {
  char self[kMaxPath + 1] = {};
  GetModuleFileName(0, self, sizeof self);
  std::string folder, file;
  splitPath(self, &folder, &file);
  return folder;
}

// Calls `matched` with the id of every process of the program in the
// folder that serves this run directory; 0, or the codes of the header.
template <class Matched>
int forEachMatching(const char* name, const char* folder, Matched matched) {
  if (!name) return kProcTermNullName;
  if (!*name) return kProcTermEmptyName;
  const std::string upper_name = Kernel_ToUpper(name);
  const std::string upper_folder = withoutTrailingBackslash(Kernel_ToUpper(folder ? folder : ""));

  HMODULE psapi = LoadLibraryA("PSAPI.DLL");
  if (!psapi) return kProcTermNoLibrary;
  auto enum_processes = reinterpret_cast<EnumProcessesFn>(GetProcAddress(psapi, "EnumProcesses"));
  auto module_file_name = reinterpret_cast<ModuleFileNameFn>(GetProcAddress(psapi, "GetModuleFileNameExA"));
  if (!enum_processes || !module_file_name) {
    FreeLibrary(psapi);
    return kProcTermNoFunctions;
  }
  std::vector<DWORD> ids;
  try {
    ids.resize(kMaxProcesses);
  } catch (const std::bad_alloc&) {
    FreeLibrary(psapi);
    return kProcTermNoMemory;
  }
  DWORD needed = 0;
  if (!enum_processes(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &needed) || needed == 0) {
    FreeLibrary(psapi);
    return kProcTermNoProcess;
  }
  ids.resize(needed / sizeof(DWORD));

  const DWORD self = GetCurrentProcessId();
  const std::string run_dir = Kernel_RunDirPath();
  for (DWORD pid : ids) {
    if (pid == self || pid == 0) continue;
    HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!query) continue;
    char path[kMaxPath + 1] = {};
    const DWORD got = module_file_name(query, 0, path, sizeof path);
    CloseHandle(query);
    if (got == 0) continue;
    std::string proc_folder, proc_file;
    splitPath(Kernel_ToUpper(path), &proc_folder, &proc_file);
    if (withoutTrailingBackslash(proc_folder) != upper_folder) continue;
    if (!sameProgramName(proc_file, upper_name)) continue;
    // Another suite root's or test's helpers serve someone else.
    if (Kernel_ProcessRunDir(pid) != run_dir) continue;
    matched(pid);
  }
  FreeLibrary(psapi);
  return 0;
}

}  // namespace

std::vector<DWORD> Proc_ListByName(const char* name) {
  std::vector<DWORD> found;
  const std::string folder = ownFolder();
  forEachMatching(name, folder.c_str(), [&found](DWORD pid) { found.push_back(pid); });
  return found;
}

int Proc_TerminateByName(const char* name, const std::vector<DWORD>& spare) {
  const std::string folder = ownFolder();
  return Proc_TerminateByNameIn(name, folder.c_str(), spare, kProcTermGraceMs);
}

int Proc_TerminateByNameIn(const char* name, const char* folder, const std::vector<DWORD>& spare, DWORD grace_ms) {
  // Each is asked first, as the suite asks its programs to end, so that one
  // that keeps files writes them; only those still running after the grace
  // are killed.
  std::vector<HANDLE> asked;
  const int rc = forEachMatching(name, folder, [&spare, &asked](DWORD pid) {
    if (std::find(spare.begin(), spare.end(), pid) != spare.end()) return;
    HANDLE victim = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!victim) return;
    if (Kernel_RequestEnd(victim)) asked.push_back(victim);
    else CloseHandle(victim);  // ended meanwhile
  });
  const DWORD deadline = GetTickCount() + grace_ms;
  for (HANDLE victim : asked) {
    const DWORD now = GetTickCount();
    const DWORD left = static_cast<int32_t>(deadline - now) > 0 ? deadline - now : 0;
    if (WaitForSingleObject(victim, left) != WAIT_OBJECT_0) TerminateProcess(victim, 0);
    CloseHandle(victim);
  }
  return rc;
}
