// The suite's folders, answered in Windows form from the suite root.
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "maker/settings/settings.h"
#include "maker/settings/settings_internal.h"
#include "platform/kernel/config.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"

namespace vek_settings {

namespace {

// The text a kernel call should get for a native path: its Windows form
// when that fits (it is also what the suite itself would pass), else the
// native text when that fits.
std::optional<std::string> CallText(const std::string& native) {
  // A form of MAX_PATH characters or more is rejected, so the text and its terminator fit a
  // MAX_PATH buffer.
  if (auto win = Kernel_NativeToWindows(native); win && win->size() < MAX_PATH) return win;
  auto text = KernelText(native);
  if (text && text->size() < MAX_PATH) return text;
  return std::nullopt;
}

// A folder that cannot be kept to its owner (another user's) still serves;
// the trace says so once per folder and process.
void KeepToOwner(const std::string& text) {
  // Success returns here; only a folder that could not be restricted reaches the trace.
  if (Kernel_KeepFolderToOwner(text.c_str())) return;
  DWORD error = GetLastError();
  // The mutex and the set are shared by all threads; inserting under the lock means two threads
  // failing on the same folder trace it only once.
  static std::mutex lock;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> hold(lock);
  // insert reports false when the folder was already traced.
  if (!said.insert(text).second) return;
  std::string line = "settings: the folder " + text + " stays open to other users: " + Kernel_ErrorText(error) + "\n";
  Kernel_TraceSend(line.c_str());
}

}  // namespace

// Gives the CP932 form of the path; the result is empty when the text cannot be held in CP932.
std::optional<std::string> KernelText(const std::string& native) { return Kernel_Utf8ToCp932(native); }

// Gives false when the path has no call text, does not exist or is not a folder.
bool IsFolder(const std::string& native) {
  auto text = CallText(native);
  if (!text) return false;
  DWORD attributes = GetFileAttributes(text->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An empty result means there is no usable root, and every caller checks for it.
std::string RootFolder() {
  std::string root = Kernel_RootDir();
  if (root.empty() || !IsFolder(root)) return {};
  return root;
}

// Walks relative one part at a time: root "/r" with "tmp/3/book" checks or makes /r/tmp, then
// /r/tmp/3, then /r/tmp/3/book. A file in the way fails the whole walk, and an empty relative
// returns true without touching anything.
bool MakeFolders(const std::string& root, const std::string& relative, bool owner_only) {
  std::string native = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    native += "/" + relative.substr(start, slash - start);
    start = slash + 1;
    auto text = CallText(native);
    if (!text) return false;
    DWORD attributes = GetFileAttributes(text->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    } else if (!CreateDirectory(text->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;  // another process may make the same folder at the same moment
    }
    // Folders that already existed are also restricted to their owner, not only the new ones.
    if (owner_only) KeepToOwner(*text);
  }
  return true;
}

// The buffer is emptied first so every failure leaves "". The Windows path is built and its length
// checked before anything is made, so a path that would not fit creates no folders. The buffer
// must hold MAX_PATH bytes.
int AnswerFolder(const std::string& relative, char* buffer, bool make, bool owner_only) {
  if (!buffer) return 0;
  buffer[0] = 0;
  std::string root = RootFolder();
  if (root.empty()) return 0;
  auto win = Kernel_NativeToWindows(root + "/" + relative);
  if (!win || win->empty() || win->size() >= MAX_PATH) return 0;
  if (make && !MakeFolders(root, relative, owner_only)) return 0;
  // The copy includes the terminator.
  std::memcpy(buffer, win->c_str(), win->size() + 1);
  return 1;
}

// Only converts the path; it does not check that the file exists. An empty result means no root or
// a path that does not fit.
std::string RootFileText(const std::string& relative) {
  std::string root = RootFolder();
  if (root.empty()) return {};
  auto win = Kernel_NativeToWindows(root + "/" + relative);
  if (!win || win->size() >= MAX_PATH) return {};
  return *win;
}

// For example, machine 3 gives "ini/VEK3.INI".
std::string MidIniRelative(int mid) { return "ini/VEK" + std::to_string(mid) + ".INI"; }

}  // namespace vek_settings

using vek_settings::AnswerFolder;

namespace {

// Per-machine folders: <base>/<mid>[/<sub>], made on first use and kept to
// their owner (spool and tmp hold the queued drawings and their copies).
int MachineFolder(const char* base, int mid, const char* sub, char* buffer) {
  // A negative machine number gets an empty buffer and 0, and no folder is made.
  if (mid < 0) {
    if (buffer) buffer[0] = 0;
    return 0;
  }
  // For example, "tmp", machine 3 and "book" give "tmp/3/book".
  std::string relative = std::string(base) + "/" + std::to_string(mid);
  if (sub) relative += std::string("/") + sub;
  return AnswerFolder(relative, buffer, true, true);
}

}  // namespace

// Shared folders are only reported, never created, unlike the per-machine ones.
int VekIni_GetVekDir(char* buffer) { return AnswerFolder("vek", buffer, false); }
int VekIni_GetSpoolDir(int mid, char* buffer) { return MachineFolder("spool", mid, nullptr, buffer); }
int VekIni_GetTmpDir(int mid, char* buffer) { return MachineFolder("tmp", mid, nullptr, buffer); }
int VekIni_GetTmp100Dir(int mid, char* buffer) { return MachineFolder("tmp", mid, nullptr, buffer); }
int VekIni_GetTmpMetaBookDir(int mid, char* buffer) { return MachineFolder("tmp", mid, "book", buffer); }
int VekIni_GetTmpQdmlMetaDir(int mid, char* buffer) {
  return MachineFolder("tmp", mid, "qdmlmeta", buffer);
}
int VekIni_GetSystemTempPath(char* buffer) { return AnswerFolder("tmp/system", buffer, false); }
int VekIni_GetSheetDir(char* buffer) { return AnswerFolder("sheets", buffer, false); }
int VekIni_GetFontDir(char* buffer) { return AnswerFolder("fonts", buffer, false); }
int VekIni_GetSymbolDir(char* buffer) { return AnswerFolder("symbols", buffer, false); }
int VekIni_GetPPatternDir(char* buffer) { return AnswerFolder("patterns", buffer, false); }
int VekIni_GetCabrunDir(char* buffer) { return AnswerFolder("cabrun", buffer, false); }

int VekIni_GetTolvanCabinetDir(int kind, char* buffer) {
  // Only cabinet kinds 1, 2 and 6 have a folder; any other kind gets an empty buffer.
  if (kind != 1 && kind != 2 && kind != 6) {
    if (buffer) buffer[0] = 0;
    return 0;
  }
  return AnswerFolder("cabinet/" + std::to_string(kind), buffer, false);
}

char VekIni_GetTolvanCabinetDrive(int kind) {
  char folder[MAX_PATH];
  if (!VekIni_GetTolvanCabinetDir(kind, folder)) return 0;
  // Gives a drive only for a path such as "D:\..." (here 'D'); a path without a letter and colon
  // gives 0.
  bool letter = (folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z');
  return letter && folder[1] == ':' ? folder[0] : 0;
}

int VekIni_GetQuzprogsDir(char* buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  // Comes from the program's own folder, not from the suite root, so it works even with no root.
  auto win = Kernel_NativeToWindows(Kernel_ProgramFolder());
  if (!win || win->empty() || win->size() >= MAX_PATH) return 0;
  std::memcpy(buffer, win->c_str(), win->size() + 1);
  return 1;
}

int VekIni_GetQuzprogsDir2(char* buffer) { return VekIni_GetQuzprogsDir(buffer); }
