#include "maker/prnbind/q0prnst.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/modules.h"

namespace {

// The binding data of a site is a few kilobytes; beyond this the file is no
// binding data but something else put under its name.
constexpr size_t kDataLimit = 16 * 1024 * 1024;

std::mutex g_mutex;
std::vector<char> g_data;  // what the last call handed out

bool ReadData(std::vector<char>* out) {
  char folder[MAX_PATH];
  if (!VekIni_GetVekDir(folder)) return false;
  const std::string path = std::string(folder) + "\\" + kPrnStDataFile;
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) return false;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && out->size() <= kDataLimit)
    out->insert(out->end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed && !out->empty() && out->size() <= kDataLimit;
}

}  // namespace

const void* RefPrnBindData(uint32_t* size) {
  if (size) *size = 0;
  if (!size) return nullptr;
  std::vector<char> data;
  if (!ReadData(&data)) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_data = std::move(data);
  *size = static_cast<uint32_t>(g_data.size());
  return g_data.data();
}

HMODULE VekPrnSt_Register() {
  HMODULE module = Kernel_AddBuiltinModule(kPrnStModuleName);
  if (module) Kernel_AddModuleProc(module, "RefPrnBindData", reinterpret_cast<FARPROC>(&RefPrnBindData));
  return module;
}
