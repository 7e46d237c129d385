#include "spooler/dos_delete.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "spooler/dos_path.h"
#include "spooler/path_text.h"
#include "spooler/vek_str.h"

namespace {

// Errors that end a delete whatever the flags say: the medium is write
// protected or the path is gone.
bool IsFatal(DWORD error) {
  return error == ERROR_WRITE_PROTECT || error == ERROR_BAD_NETPATH || error == ERROR_PATH_NOT_FOUND;
}

bool EndsWalk(DWORD error, int flags) {
  return IsFatal(error) || (error != 0 && (flags & kVekDelStopOnError));
}

void Trace(int flags, const char* format, const std::string& path) {
  if (flags & kVekDelTrace) std::printf(format, path.c_str());
}

void TraceText(int flags, const char* text) {
  if (flags & kVekDelTrace) std::fputs(text, stdout);
}

void TraceMiss(int flags) {
  if (flags & kVekDelTrace) {
    std::fputs(" ... Delete MISS", stdout);
    Beep(0, 0);
  }
}

// Removes one emptied folder: archive attribute only, then the folder.
DWORD RemoveFolder(const std::string& folder, int flags) {
  Trace(flags, "Delete Dir [%s]", folder);
  VekDos_SetAttributes(folder.c_str(), 0, 0, 0, 1);
  DWORD error = 0;
  if (!RemoveDirectory(folder.c_str())) {
    error = GetLastError();
    TraceMiss(flags);
  }
  TraceText(flags, "\n");
  return error;
}

// A failed search gives 0 (nothing there) unless the path itself is gone.
int SearchFailure() {
  DWORD error = GetLastError();
  return (error == ERROR_BAD_NETPATH || error == ERROR_PATH_NOT_FOUND) ? static_cast<int>(error) : 0;
}

bool IsFolder(const WIN32_FIND_DATA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name found on the disk that a Windows name cannot hold (a separator, a
// drive colon, a wildcard, a control character): joined onto its folder it
// would name something else, so the walk passes it over. Whole characters
// are looked at, so a double-byte character whose trail byte is 0x5C is no
// separator.
bool HoldsWindowsName(const char* name) {
  for (const char* at = name; *at;) {
    const size_t length = Kernel_CharLen(at);
    if (length == 0) return false;
    const unsigned char c = static_cast<unsigned char>(*at);
    if (length == 1 && (c < 0x20 || std::strchr("\\/:*?\"<>|", c))) return false;
    at += length;
  }
  return true;
}

}  // namespace

int VekDos_DeleteWild(const char* pattern) {
  if (!pattern || !*pattern) return 0;
  std::string folder;
  if (!PathText_FullFolder(pattern, folder)) return 0;
  const std::string name = Path_FileName(pattern);
  DWORD attributes = GetFileAttributes(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  if (name.empty()) return 1;

  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile((folder + name).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 1;
  do {
    if (IsFolder(data) || !HoldsWindowsName(data.cFileName)) continue;
    const std::string path = folder + data.cFileName;
    if (!DeleteFile(path.c_str()) && VekDos_ClearReadOnly(path.c_str())) DeleteFile(path.c_str());
  } while (FindNextFile(search, &data));
  FindClose(search);
  return 1;
}

int VekDos_DeleteFiles(const char* pattern, int flags) {
  if (!pattern || !*pattern) return ERROR_INVALID_PARAMETER;
  const std::string folder = Path_Folder(pattern);
  const std::string name = Path_FileName(pattern);
  const std::string search_pattern = name.empty() ? folder + '*' : folder + name;

  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(search_pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return SearchFailure();
  int result = 0;
  do {
    if (IsFolder(data) || !HoldsWindowsName(data.cFileName)) continue;
    const std::string path = folder + data.cFileName;
    Trace(flags, "DEL [%s]", path);
    VekDos_SetAttributes(path.c_str(), 0, 0, 0, 1);
    DWORD error = 0;
    if (!DeleteFile(path.c_str())) {
      error = GetLastError();
      TraceMiss(flags);
    }
    TraceText(flags, "\n");
    if (EndsWalk(error, flags)) {
      result = static_cast<int>(error);
      break;
    }
  } while (FindNextFile(search, &data));
  FindClose(search);
  return result;
}

int VekDos_DeleteTree(const char* pattern, int flags) {
  int result = VekDos_DeleteFiles(pattern, flags);
  if (result != 0 || !(flags & kVekDelSubFolders)) return result;

  const std::string folder = Path_Folder(pattern ? pattern : "");
  const std::string search_pattern = folder + "*";
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(search_pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return SearchFailure();
  do {
    if (!IsFolder(data)) continue;
    const std::string name = data.cFileName;
    if (name.empty() || name.back() == '.' || !HoldsWindowsName(name.c_str())) continue;
    const std::string sub = folder + name;
    if (DeleteFile(sub.c_str())) {  // a link to a folder: removed, not followed
      Trace(flags, "DEL [%s]\n", sub);
      continue;
    }
    result = VekDos_DeleteTree((sub + "\\").c_str(), flags);
    if (result != 0) break;
    DWORD error = RemoveFolder(sub, flags);
    if (EndsWalk(error, flags)) {
      result = static_cast<int>(error);
      break;
    }
  } while (FindNextFile(search, &data));
  FindClose(search);
  return result;
}

int VekDos_DeleteDir(const char* path, int flags) {
  if (!path || !*path) return ERROR_INVALID_PARAMETER;
  std::vector<char> buffer(path, path + std::strlen(path) + 1);
  VekStr_DelBackslash(buffer.data());
  const std::string folder = buffer.data();
  const std::string last_name = Path_FileName(folder);
  // A drive or root alone is no folder to delete; a wildcard would make the
  // removal name another folder than the one searched, and "." or ".."
  // would empty the folder above.
  if (last_name.empty() || last_name.find_first_of("*?") != std::string::npos ||
      last_name.find_first_not_of('.') == std::string::npos) {
    Trace(flags, "Not found [%s]Directory\n", folder);
    return last_name.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME;
  }

  // The folder itself must be there, and be a folder.
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(folder.c_str(), &data);
  bool found = false;
  DWORD error = ERROR_PATH_NOT_FOUND;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (IsFolder(data)) found = true;
    } while (!found && FindNextFile(search, &data));
    FindClose(search);
  } else {
    DWORD search_error = GetLastError();
    // Nothing of that name: the folder's path is not there.
    if (search_error != ERROR_FILE_NOT_FOUND && search_error != ERROR_NO_MORE_FILES && search_error != 0) {
      error = search_error;
    }
  }
  if (!found) {
    Trace(flags, "Not found [%s]Directory\n", folder);
    return static_cast<int>(error);
  }

  // The folder given may itself be a link: the link goes, what it points
  // to stays.
  if (DeleteFile(folder.c_str())) {
    Trace(flags, "DEL [%s]\n", folder);
    return 0;
  }
  int result = VekDos_DeleteTree((folder + "\\*.*").c_str(), flags | kVekDelSubFolders);
  if (result != 0) return result;

  error = RemoveFolder(folder, flags);
  return EndsWalk(error, flags) ? static_cast<int>(error) : 0;
}
