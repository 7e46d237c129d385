/*
 * Copies five part files from the supplied parts folder under a cabinet into BACKUP\EPARTS under
 * the user cabinet, making those two folders when they are missing. The folders come from registry
 * values, and the common or local pair is chosen from the caller's request and the network id.
 * Each step that cannot go on returns its own code. Files already backed up are skipped; the first
 * failed copy sets the result, and the files after it are still tried.
 */
#include "envutil/parts_backup.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/registry.h"
#include "spooler/vek_str.h"

namespace {

constexpr const char* kSysKey = "SOFTWARE\\QUZ\\QUZSYS";
constexpr const char* kLanKey = "SOFTWARE\\QUZ\\QUZLAN";
constexpr DWORD kValueBytes = 1024;
constexpr const char* kPartsFiles[5] = {"EPART000.G01", "EPART000.G02", "EPART000.G03", "EPART000.G04",
                                        "EPART000.G05"};

// A text value. One that fills the whole buffer has no terminator in it
// and counts as missing: its bytes would run on into whatever follows.
std::optional<std::string> readValue(const char* key_name, const char* value_name) {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key_name, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  char buffer[kValueBytes];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  const LONG rc = RegQueryValueEx(key, value_name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // Any value other than REG_SZ, an empty one, or a size larger than the buffer counts as missing.
  if (rc != ERROR_SUCCESS || type != REG_SZ || size == 0 || size > sizeof buffer) return std::nullopt;
  // A value that fills all 1024 bytes without a NUL has no end of its own, so it is treated as
  // missing.
  if (!std::memchr(buffer, '\0', size)) return std::nullopt;
  return std::string(buffer);
}

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A cabinet folder: registered and an existing folder, with a backslash
// at its end.
std::optional<std::string> cabinet(const char* value_name) {
  auto value = readValue(kSysKey, value_name);
  if (!value || !isFolder(*value)) return std::nullopt;
  std::string path = *value;
  // The added NUL gives VekStr_AddBackslash a spare byte to write into; the resize then cuts at
  // the first NUL, dropping the spare byte when it was not used.
  path.push_back('\0');  // room for the backslash
  VekStr_AddBackslash(path.data());
  path.resize(std::strlen(path.c_str()));
  return path;
}

// A folder that must exist: made when missing.
int ensureFolder(const std::string& path, int not_made, int not_folder) {
  if (!exists(path) && !CreateDirectory(path.c_str(), nullptr)) return not_made;
  // A path that exists but is a file gives not_folder. The callers take a zero result as the
  // signal to go on, so kPartsBakDone is the value that lets them continue.
  return isFolder(path) ? kPartsBakDone : not_folder;
}

}  // namespace

int PartsBak_Run(bool common) {
  const bool common_registered = cabinet("COMMONCAB") && cabinet("COMMON_SYSCAB_USERINF");
  const auto net_id = readValue(kLanKey, "MyNetID");
  // The common pair is used when asked for and both common values name folders, or whenever
  // MyNetID is negative: "-1" forces it, while "3", text that is not a number, or no value at all
  // leaves the choice to the request.
  const bool use_common = (common && common_registered) || (net_id && std::atol(net_id->c_str()) < 0);

  const auto cabinet_dir = cabinet(use_common ? "COMMONCAB" : "LOCALCAB");
  if (!cabinet_dir) return kPartsBakNoCabinet;
  const auto user_dir = cabinet(use_common ? "COMMON_SYSCAB_USERINF" : "SYSCAB_USERINF");
  if (!user_dir) return kPartsBakNoUserCabinet;

  const std::string source = *cabinet_dir + "QUZ提供\\CADﾊﾟｰﾂ";
  if (!isFolder(source)) return kPartsBakNoSource;
  if (!isFolder(*user_dir)) return kPartsBakUserNotFolder;

  const std::string backup = *user_dir + "BACKUP";
  if (int rc = ensureFolder(backup, kPartsBakBackupNotMade, kPartsBakBackupNotFolder)) return rc;
  const std::string eparts = backup + "\\EPARTS";
  if (int rc = ensureFolder(eparts, kPartsBakEpartsNotMade, kPartsBakEpartsNotFolder)) return rc;

  int result = kPartsBakDone;
  for (int i = 0; i < 5; ++i) {
    const std::string from = source + "\\" + kPartsFiles[i];
    const std::string to = eparts + "\\" + kPartsFiles[i];
    // A missing source file is skipped without a code, and an existing backup is never
    // overwritten.
    if (!exists(from) || exists(to)) continue;
    // The code carries the file's index: a failure on the third file gives kPartsBakCopyFailed +
    // 2, and later failures do not change it.
    if (!CopyFile(from.c_str(), to.c_str(), FALSE) && result == kPartsBakDone) result = kPartsBakCopyFailed + i;
  }
  return result;
}
