/*
 * Keeps one table of built-in modules whose handles come from their position in it, so a handle
 * maps back to its entry by arithmetic. LoadLibraryA and FreeLibrary change a reference count,
 * GetModuleHandleA needs a count above zero, and GetProcAddress looks up procedures that
 * Kernel_AddModuleProc registered. Entries are never erased, only marked absent, so a handle stays
 * tied to its name for the life of the process. One mutex guards every access, and pointers into
 * the vector are used only while it is held.
 */
#include "platform/kernel/modules.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"

namespace {

// present is false after Kernel_RemoveBuiltinModule; procs is keyed by ProcKey, so ordinals and
// names share it.
struct Module {
  std::string name;  // canonical: upper case, with extension
  HMODULE handle = 0;
  bool present = false;
  int loads = 0;
  std::map<std::string, FARPROC> procs;
};

// Handles look like load addresses: far from the program's and from each
// other, never 0.
constexpr HMODULE kFirstModuleHandle = 0x10000000u;
// The third entry (index 2) gets 0x10000000 + 2 × 0x10000 = 0x10020000.
constexpr HMODULE kModuleHandleStep = 0x00010000u;

struct ModuleTable {
  std::mutex lock;
  std::vector<Module> modules;  // index = (handle - first) / step
};

// The system libraries the suite loads by name that the kernel itself
// provides: present from the start, in every program.
void addSystemModules(ModuleTable& t) {
  Module psapi;
  psapi.name = "PSAPI.DLL";
  psapi.handle = kFirstModuleHandle + static_cast<HMODULE>(t.modules.size()) * kModuleHandleStep;
  psapi.present = true;
  psapi.procs["EnumProcesses"] = reinterpret_cast<FARPROC>(&EnumProcesses);
  psapi.procs["GetModuleFileNameExA"] = reinterpret_cast<FARPROC>(&GetModuleFileNameExA);
  t.modules.push_back(std::move(psapi));
}

ModuleTable& moduleTable() {
  static ModuleTable* table = [] {
    auto* t = new ModuleTable();  // lives through exit
    addSystemModules(*t);
    return t;
  }();
  return *table;
}

// Windows' rule: the last path element, upper-cased; no extension means
// ".DLL", a trailing dot means none.
std::string Canonical(LPCSTR name) {
  std::string s = Kernel_ToUpper(Path_FileName(name));
  if (!s.empty() && s.back() == '.') {
    s.pop_back();
  } else if (s.find('.') == std::string::npos) {
    s.append(".DLL");
  }
  return s;
}

Module* FindByName(ModuleTable& t, const std::string& canonical) {
  for (auto& m : t.modules)
    if (m.name == canonical) return &m;
  return nullptr;
}

Module* FindByHandle(ModuleTable& t, HMODULE handle) {
  // 0x10020000 gives index 2; 0x10020001 is no multiple of the step and gives null, as does the
  // program module, which lies below the first handle.
  if (handle < kFirstModuleHandle || (handle - kFirstModuleHandle) % kModuleHandleStep != 0) return nullptr;
  size_t index = (handle - kFirstModuleHandle) / kModuleHandleStep;
  if (index >= t.modules.size()) return nullptr;
  return &t.modules[index];
}

// A value below 0x10000 is an ordinal and is never dereferenced: 5 becomes "#5".
std::string ProcKey(LPCSTR name) {
  uintptr_t v = reinterpret_cast<uintptr_t>(name);
  if (v < 0x10000) return "#" + std::to_string(v);
  return std::string(name);
}

}  // namespace

HMODULE Kernel_AddBuiltinModule(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  std::string canonical = Canonical(name);
  // Re-adding an existing or removed name keeps its handle and its procedures.
  if (Module* m = FindByName(t, canonical)) {
    m->present = true;
    return m->handle;
  }
  Module m;
  m.name = canonical;
  m.handle = kFirstModuleHandle + static_cast<HMODULE>(t.modules.size()) * kModuleHandleStep;
  m.present = true;
  t.modules.push_back(std::move(m));
  return t.modules.back().handle;
}

bool Kernel_RemoveBuiltinModule(LPCSTR name) {
  if (!name) return false;
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByName(t, Canonical(name));
  if (!m || !m->present) return false;
  // The entry and its procedures stay, and its count restarts at 0.
  m->present = false;
  m->loads = 0;
  return true;
}

bool Kernel_AddModuleProc(HMODULE module, LPCSTR name, FARPROC proc) {
  if (!name) return false;
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByHandle(t, module);
  if (!m) return false;
  m->procs[ProcKey(name)] = proc;
  return true;
}

int Kernel_ModuleLoadCount(HMODULE module) {
  // The program module always reports one load.
  if (module == kKernelProgramModule) return 1;
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByHandle(t, module);
  if (!m || !m->present) return -1;
  return m->loads;
}

bool Kernel_IsKnownModule(HMODULE module) {
  if (module == kKernelProgramModule) return true;
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByHandle(t, module);
  return m && m->present;
}

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByName(t, Canonical(name));
  if (!m || !m->present) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  ++m->loads;
  return m->handle;
}

BOOL FreeLibrary(HMODULE module) {
  if (module == kKernelProgramModule) return TRUE;
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByHandle(t, module);
  // A count already at 0 refuses to go negative.
  if (!m || !m->present || m->loads <= 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  --m->loads;
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return kKernelProgramModule;
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByName(t, Canonical(name));
  if (!m || !m->present || m->loads <= 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return m->handle;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  auto& t = moduleTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = FindByHandle(t, module);
  if (!m || !m->present) {
    // The program module has no table entry, so only it reports a missing procedure rather than a
    // missing module.
    SetLastError(module == kKernelProgramModule ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto it = m->procs.find(ProcKey(name));
  if (it == m->procs.end()) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}
