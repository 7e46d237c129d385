#include "driver/printout/pdf/pdf_temp_name.h"

#include <cstring>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/print/devmode.h"

namespace {

// Extension renames are retried this often while the renamed name exists.
constexpr int kRenameTries = 51;

}  // namespace

int VekFile_MakeTempName(const char* folder, const char* prefix, const char* extension, char* out) {
  if (!out) return -9702;
  char dir[MAX_PATH];
  if (folder && *folder) {
    Prn_CopyText(dir, sizeof dir, folder);
  } else if (!GetTempPath(sizeof dir, dir)) {
    return -9702;
  }
  const char* pre = prefix ? prefix : "";
  char name[MAX_PATH];
  if (!GetTempFileName(dir, pre, 0, name)) return -9702;
  if (!extension || !*extension) {
    std::strcpy(out, name);
    return 0;
  }
  // A rename can fail because another file of that name exists: only then
  // is a fresh name worth trying, and only so often. Any other failure ends
  // at once; the made file never stays behind.
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    // Empty when the name with its extension no longer fits MAX_PATH.
    const std::string target = Path_WithExt(name, extension);
    if (target.empty()) {
      DeleteFile(name);
      return -9703;
    }
    if (MoveFile(name, target.c_str())) {
      std::strcpy(out, target.c_str());
      return 0;
    }
    bool taken = GetFileAttributes(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFile(name);
    if (!taken) return -9703;
    if (!GetTempFileName(dir, pre, 0, name)) return -9703;
  }
  DeleteFile(name);
  return -9703;
}
