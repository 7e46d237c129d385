#include "drawlib/temp_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "toolframe/dos_files.h"
#include "toolframe/temp_names.h"

namespace {

constexpr int kRenameTries = 51;
// The kernel's temporary names are "XXXX.TMP": four hex digits and a dot
// before the extension takes the place of "TMP".
constexpr size_t kTempStemLength = 4;

}  // namespace

int64_t VekDos_FileSize(const char* path) {
  crt_stat_t status{};
  if (!path || crt_stat(path, &status) != 0) {
    std::printf("VekDos_FileSize Error [%s]\n", path ? path : "");
    return 0;
  }
  return status.size;
}

int TmpFile_Create(int machine_id, const char* ext, char* out_path) {
  if (!out_path) return 0;
  out_path[0] = 0;
  bool with_ext = ext && ext[0];
  if (with_ext) {
    // Refuse at once an extension that can never fit, before any file exists.
    char folder[MAX_PATH];
    if (!VekIni_GetTmpDir(machine_id, folder)) return 0;
    size_t length = std::strlen(folder) + 1 + kTempStemLength + (ext[0] == '.' ? 0 : 1) + std::strlen(ext);
    if (length > MAX_PATH - 1) return 0;
  }
  char temp[MAX_PATH];
  if (!TmpFile_GetTempFileName(machine_id, temp)) return 0;
  if (!with_ext) {
    std::strcpy(out_path, temp);
    return 1;
  }
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    char target[MAX_PATH];
    if (VekDos_ChangeExt(temp, ext, target, sizeof target) != 0) break;
    if (MoveFile(temp, target)) {
      std::strcpy(out_path, target);
      return 1;
    }
    DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
    // That name is taken: take a new temporary file and let the old one go.
    char next[MAX_PATH];
    if (!TmpFile_GetTempFileName(machine_id, next)) break;
    DeleteFile(temp);
    std::strcpy(temp, next);
  }
  DeleteFile(temp);
  return 0;
}
