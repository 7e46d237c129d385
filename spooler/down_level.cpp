#include "spooler/down_level.h"

#include <cstdio>
#include <string>

#include "drawlib/programs.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/win_types.h"
#include "toolframe/dos_files.h"
#include "toolframe/temp_names.h"

namespace {

constexpr const char* kCopyExtension = ".001";
constexpr const char* kParameterKey = "DownLevel";
constexpr int kParameterValue = 1;

std::string g_program = kVekDbmkProgram;

// The temporary names of one conversion, deleted when it ends however it
// ends. An empty name is one never made.
struct ConversionFiles {
  char copy[MAX_PATH] = {};
  char target[MAX_PATH] = {};
  char parameters[MAX_PATH] = {};
  ~ConversionFiles() {
    for (const char* path : {parameters, copy, target})
      if (path[0]) VekDos_RemoveFile(path);
  }
};

bool WriteParameters(const char* path) {
  FILE* file = crt_fopen(path, "w");
  if (!file) return false;
  const bool written = std::fprintf(file, "%s %d\n", kParameterKey, kParameterValue) > 0;
  return (std::fclose(file) == 0) && written;
}

}  // namespace

std::vector<std::string> VekDbmk_Arguments(const char* source, const char* target, int level,
                                           const char* parameter_file, int keep) {
  std::vector<std::string> args = {source ? source : "", target ? target : "", std::to_string(level)};
  if (parameter_file) args.emplace_back(parameter_file);
  args.emplace_back(keep ? "/D1" : "/D0");
  return args;
}

int VekDbmk_Exec(const char* source, const char* target, int level, const char* parameter_file, int keep) {
  if (!source || !target) return 0;
  const std::vector<std::string> a = VekDbmk_Arguments(source, target, level, parameter_file, keep);
  const char* program = g_program.c_str();
  const char* name = kVekDbmkProgram;
  intptr_t code = a.size() == 5
                      ? Exe_Spawn(0, program, name, a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
                                  a[4].c_str(), nullptr)
                      : Exe_Spawn(0, program, name, a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
                                  nullptr);
  return code == 0 ? 1 : 0;
}

int VekDbmk_ConvertEx(const char* path, int level, int keep) {
  if (!path) return 0;
  ConversionFiles files;
  if (!TmpFile_UniqueNameExt(0, files.copy, kCopyExtension)) return 0;
  if (!VekDos_CopyFile(path, files.copy)) return 0;
  if (!TmpFile_UniqueNameExt(0, files.target, kCopyExtension)) return 0;
  if (!TmpFile_UniqueName(0, files.parameters)) return 0;
  if (!WriteParameters(files.parameters)) return 0;
  if (!VekDbmk_Exec(files.copy, files.target, level, files.parameters, keep)) return 0;
  // A conversion counts only once it is in place: a copy back that failed
  // leaves the old drawing (the kernel's copy replaces it whole or not at
  // all), and the caller must not go on as if it were converted.
  return VekDos_CopyFile(files.target, path);
}

int VekDbmk_Convert(const char* path, int level) { return VekDbmk_ConvertEx(path, level, 0); }

void VekDbmk_SetProgramForTests(const char* program) { g_program = program ? program : kVekDbmkProgram; }
