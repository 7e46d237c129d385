#include "maker/devinfo/devinfo_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/path_cache.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"

namespace devinfo {

// The kernel's profile calls read the file again on every call, so a table
// changed on disk counts at the next question.
//
// Many installations have no table, and the spooler asks at every job it
// receives. Whether it is there is remembered with the mark of the nearest
// folder on the way to it (the product folder, or the root when that is
// missing too): a table made or removed there, under any spelling, or a
// folder put in place of one of them, ends the mark, and the next question
// looks again. A table that is there is read afresh at every question.

namespace {

struct Seen {
  std::string root;    // the root it was looked for under
  std::string folder;  // native folder the mark is of
  KernelFolderMark mark;
  bool missing = false;
};

std::mutex g_lock;
std::optional<Seen> g_seen;

// Whether the table is known to be missing (asked with true) or there
// (false), while the mark holds.
bool Known(bool missing) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_seen || g_seen->missing != missing) return false;
  if (g_seen->root == Kernel_RootDir() && Kernel_FolderMarkHolds(g_seen->folder, g_seen->mark)) return true;
  g_seen.reset();
  return false;
}

bool NotFound() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// After a question of the table at path found nothing, the last error
// telling why: remembers whether the table is there, unless that is known
// already. The mark is taken before the table is looked for, so that one
// made in between ends it.
void NoteAfterEmptyAnswer(const std::string& path) {
  if (!NotFound() || Known(false)) return;
  const std::string root = Kernel_RootDir();
  // The folder without its separator; a bare name stands for itself.
  std::string dir = Path_Folder(path);
  if (Path_EndsInSeparator(dir)) dir.pop_back();
  if (dir.empty()) dir = path;
  std::optional<Seen> seen;
  if (auto folder = Kernel_MapPath(dir, PathMust::Exist)) {
    if (auto mark = Kernel_FolderMark(*folder)) seen = Seen{root, *folder, *mark};
  } else if (NotFound()) {
    auto mark = Kernel_FolderMark(root);
    if (mark && !Kernel_MapPath(dir, PathMust::Exist) && NotFound()) seen = Seen{root, root, *mark};
  }
  if (!seen) return;
  if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) seen->missing = false;
  else if (NotFound()) seen->missing = true;
  else return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_seen = std::move(seen);
}

// The table's path for a question, empty when there is no table to read.
std::string PathToRead() { return Known(true) ? std::string() : TablePath(); }

}  // namespace

std::string TablePath() {
  char dir[MAX_PATH] = {};
  if (!VekIni_GetVekDir(dir)) return {};
  std::string path(dir);
  path.append("\\DEVINFO.INI");
  return path;
}

static std::string Section(int mid) {
  char section[16];
  std::snprintf(section, sizeof section, "%d", mid);
  return section;
}

int HasRow(int mid) {
  const std::string path = PathToRead();
  if (path.empty()) return 0;
  char buffer[4096];
  const bool found = GetPrivateProfileSection(Section(mid).c_str(), buffer, sizeof buffer, path.c_str()) > 0;
  if (!found) NoteAfterEmptyAnswer(path);
  return found;
}

std::string Value(int mid, const char* key) {
  const std::string path = PathToRead();
  if (path.empty()) return {};
  char buffer[1024] = {};
  GetPrivateProfileString(Section(mid).c_str(), key, "", buffer, sizeof buffer, path.c_str());
  if (!buffer[0]) NoteAfterEmptyAnswer(path);
  return buffer;
}

int IntValue(int mid, const char* key) {
  const std::string value = Value(mid, key);
  return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

std::vector<int> Rows() {
  std::vector<int> mids;
  const std::string path = PathToRead();
  if (path.empty()) return mids;
  std::vector<char> names(65536);
  const DWORD length =
      GetPrivateProfileString(nullptr, nullptr, "", names.data(), static_cast<DWORD>(names.size()), path.c_str());
  if (length == 0) NoteAfterEmptyAnswer(path);
  for (DWORD at = 0; at < length && names[at];) {
    const char* name = names.data() + at;
    char* end = nullptr;
    const long mid = std::strtol(name, &end, 10);
    if (end != name && *end == '\0') mids.push_back(static_cast<int>(mid));
    at += static_cast<DWORD>(std::strlen(name)) + 1;
  }
  return mids;
}

}  // namespace devinfo
