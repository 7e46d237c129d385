#include "drawlib/programs.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "platform/kernel/path_split.h"

namespace {

constexpr DWORD kModulePathMax = 4000;
constexpr size_t kSpawnPathMax = 4096;

bool CopyOut(const std::string& text, char* out, size_t size) {
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

int Exe_GetModuleDir(char* out_dir, char* out_name, size_t size) {
  if (out_dir && size) out_dir[0] = 0;
  if (out_name && size) out_name[0] = 0;
  std::vector<char> module(kModulePathMax + 1, 0);
  DWORD n = GetModuleFileName(0, module.data(), kModulePathMax);
  if (n == 0 || n >= kModulePathMax) return 0;
  PathParts parts = Path_Split(module.data());
  bool ok = (!out_dir || CopyOut(parts.drive + parts.dir, out_dir, size)) &&
            (!out_name || CopyOut(parts.name + parts.ext, out_name, size));
  if (!ok) {
    if (out_dir && size) out_dir[0] = 0;
    if (out_name && size) out_name[0] = 0;
    return 0;
  }
  return 1;
}

int Exe_QualifyPath(char* path, size_t size) {
  if (!path) return 0;
  PathParts parts = Path_Split(path);
  if (!parts.drive.empty() || !parts.dir.empty()) return 1;
  // The native program folder, in the suite's CP932 ("/..." is taken as
  // native by the path layer).
  auto folder = Kernel_Utf8ToCp932(Kernel_ProgramFolder());
  if (!folder) return 0;
  return CopyOut(*folder + "/" + parts.name + parts.ext, path, size) ? 1 : 0;
}

intptr_t Exe_Spawn(int mode, const char* program, const char* arg0, ...) {
  if (!program) return -1;
  // Arguments go as a vector, each exactly as the caller wrote it: quoting
  // them would hand the quotes to the child and let a trailing backslash or
  // an inner quote merge arguments.
  std::vector<const char*> argv;
  if (arg0) {
    argv.push_back(arg0);
    va_list list;
    va_start(list, arg0);
    while (const char* arg = va_arg(list, const char*)) argv.push_back(arg);
    va_end(list);
  }
  argv.push_back(nullptr);
  if (std::strlen(program) >= kSpawnPathMax) return -1;
  char path[kSpawnPathMax];
  std::strcpy(path, program);
  if (!Exe_QualifyPath(path, sizeof path)) return -1;
  return crt_spawnv(mode, path, argv.data());
}
