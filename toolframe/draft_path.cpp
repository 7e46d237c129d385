// The place of a temporary drawing made from a drawing (see temp_names.h).
#include <strings.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "toolframe/dos_files.h"
#include "toolframe/temp_names.h"

namespace {

bool IsFloppyLetter(char c) { return c == 'A' || c == 'a' || c == 'B' || c == 'b'; }

// A path on drive A or B, written so or reached through the folders the
// configuration gives those letters.
bool OnFloppyDrive(const char* path) {
  if (IsFloppyLetter(path[0]) && path[1] == ':') return true;
  std::optional<std::string> native = Kernel_MapPath(path, PathMust::MayCreate);
  if (!native) return false;
  std::optional<std::string> back = Kernel_NativeToWindows(*native);
  return back && back->size() >= 2 && IsFloppyLetter((*back)[0]) && (*back)[1] == ':';
}

// Names that differ only in case name one file to the suite's programs.
bool SameFile(const char* a, const char* b) {
  std::optional<std::string> na = Kernel_MapPath(a, PathMust::MayCreate);
  std::optional<std::string> nb = Kernel_MapPath(b, PathMust::MayCreate);
  if (na && nb) return strcasecmp(na->c_str(), nb->c_str()) == 0;
  return strcasecmp(a, b) == 0;
}

// True when a file can be written at `path`: a folder standing there, a
// read-only file or folder, or a missing folder says no. A file made by the
// probe is removed again.
bool Writable(const char* path) {
  DWORD attributes = GetFileAttributes(path);
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  if (!existed) DeleteFile(path);
  return true;
}

}  // namespace

int TmpFile_BesideUsable(const char* drawing_path, const char* beside) {
  if (!drawing_path || !beside || !beside[0]) return 0;
  return !SameFile(beside, drawing_path) && Writable(beside) ? 1 : 0;
}

int TmpFile_DraftPath(const char* drawing_path, const char* ext, int machine_id, char* out_path) {
  if (!out_path) return 0;
  out_path[0] = 0;
  if (drawing_path && drawing_path[0] && !OnFloppyDrive(drawing_path)) {
    char beside[MAX_PATH];
    if (VekDos_ChangeExt(drawing_path, ext, beside, sizeof beside) == 0 &&
        TmpFile_BesideUsable(drawing_path, beside)) {
      std::memcpy(out_path, beside, std::strlen(beside) + 1);
      return 1;
    }
  }
  return TmpFile_UniqueNameExt(machine_id, out_path, ext);
}
