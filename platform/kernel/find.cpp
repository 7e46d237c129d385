// FindFirstFile / FindNextFile / FindClose.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_cache.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

// Names a search states by their full paths; more open the folder once.
constexpr size_t kFewNames = 8;

class FindSearch : public KernelObject {
 public:
  KernelObjectKind kind() const override { return KernelObjectKind::FindSearch; }
  std::mutex lock;
  std::vector<WIN32_FIND_DATA> entries;
  size_t next = 0;
};

// Characters of a CP932 text, upper-cased.
std::vector<unsigned> foldedChars(std::string_view s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned code;
    if (Kernel_IsLeadByte(c) && i + 1 < s.size()) {
      code = (unsigned(c) << 8) | static_cast<unsigned char>(s[i + 1]);
      i += 2;
    } else {
      code = c;
      i += 1;
    }
    out.push_back(Kernel_CharUpper(code));
  }
  return out;
}

// "*" any run of characters, "?" one character; whole characters only.
bool globMatch(const std::vector<unsigned>& p, const std::vector<unsigned>& n) {
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool hasDot(const std::vector<unsigned>& n) { return std::find(n.begin(), n.end(), unsigned('.')) != n.end(); }

// Windows' own rules on top: "*.*" is everything, "x.*" also finds "x",
// "x." finds "x" without an extension.
bool nameMatches(const std::vector<unsigned>& pattern, std::string_view name) {
  std::vector<unsigned> n = foldedChars(name);
  if (globMatch(pattern, n)) return true;
  size_t len = pattern.size();
  if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*' && !hasDot(n))
    return globMatch(std::vector<unsigned>(pattern.begin(), pattern.end() - 2), n);
  if (len >= 1 && pattern[len - 1] == '.' && !hasDot(n))
    return globMatch(std::vector<unsigned>(pattern.begin(), pattern.end() - 1), n);
  return false;
}

const struct timespec& earlier(const struct timespec& a, const struct timespec& b) {
  return (a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec)) ? a : b;
}

void fill(WIN32_FIND_DATA& d, const std::string& name, const struct stat& st) {
  std::memset(&d, 0, sizeof d);
  d.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (Kernel_ModeIsReadOnly(st.st_mode)) d.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  d.ftCreationTime = Kernel_UnixToFileTime(earlier(st.st_ctim, st.st_mtim));
  d.ftLastAccessTime = Kernel_UnixToFileTime(st.st_atim);
  d.ftLastWriteTime = Kernel_UnixToFileTime(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::memcpy(d.cFileName, name.data(), name.size());
}


struct Found {
  std::string upper, name;
  WIN32_FIND_DATA data;
};

// An entry that matched, as the search lists it; false when it is gone
// meanwhile.
bool statFound(int dfd, const char* native, const std::string& cp932, bool is_dot, std::vector<Found>& found) {
  struct stat st {};
  if (::fstatat(dfd, native, &st, 0) != 0 && ::fstatat(dfd, native, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  Found f;
  // "." and ".." come first, as Windows lists them.
  f.upper = is_dot ? std::string(1, '\x01') + cp932 : Kernel_ToUpper(cp932);
  f.name = cp932;
  fill(f.data, cp932, st);
  found.push_back(std::move(f));
  return true;
}

// The pattern's bytes that every matching name begins with (without case):
// those before its first wildcard, and before a closing "." or ".*", which
// also match names without an extension.
std::string literalPrefix(const std::string& pattern) {
  size_t end = pattern.size();
  if (end >= 2 && pattern.compare(end - 2, 2, ".*") == 0) end -= 2;
  else if (end >= 1 && pattern[end - 1] == '.') end -= 1;
  size_t i = 0;
  while (i < end) {
    const size_t len = Kernel_CharLen(pattern.c_str() + i);
    if (len == 0 || i + len > end) break;
    if (len == 1 && (pattern[i] == '*' || pattern[i] == '?')) break;
    i += len;
  }
  return pattern.substr(0, i);
}

// The matches from the folder's kept listing, which follows every change of
// the folder: only names beginning as the pattern does are looked at, so a
// search for one job's files costs the same in a folder of ten thousand.
// folder_st is the folder's stat, taken by this search a moment ago. False
// when no listing is kept.
bool fromListing(const std::string& folder, const struct stat& folder_st, const std::string& pattern,
                 const std::vector<unsigned>& folded, bool dots, std::vector<Found>& found) {
  auto names = Kernel_ListedNamesStated(folder, folder_st, Kernel_ToUpper(literalPrefix(pattern)));
  if (!names) return false;
  // A search for one sheet's or one job's files meets a handful of names:
  // those are stated by their full paths. Only more of them are worth
  // opening the folder for.
  const bool by_folder = names->size() > kFewNames;
  int dfd = AT_FDCWD;
  if (by_folder) {
    dfd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
  }
  const std::string prefix = by_folder ? std::string() : folder == "/" ? folder : folder + "/";
  if (dots) {
    for (const char* dot : {".", ".."})
      if (nameMatches(folded, dot)) statFound(dfd, (prefix + dot).c_str(), dot, true, found);
  }
  for (const KernelListedName& n : *names) {
    if (n.cp932.size() >= static_cast<size_t>(MAX_PATH) || !nameMatches(folded, n.cp932)) continue;
    statFound(dfd, (prefix + n.native).c_str(), n.cp932, false, found);
  }
  if (by_folder) ::close(dfd);
  return true;
}

// The matches by reading the folder whole. False with the last error set
// when it cannot be read.
bool fromFolder(const std::string& folder, const std::string& pattern, const std::vector<unsigned>& folded,
                bool dots, std::vector<Found>& found) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    Kernel_SetLastErrno(errno, true);
    return false;
  }
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    Kernel_SetLastErrno(errno, true);
    ::close(dfd);
    return false;
  }
  std::string cp932;
  while (struct dirent* e = ::readdir(dir)) {
    bool is_dot = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
    if (is_dot && !dots) continue;
    if (!Kernel_NameToCp932(e->d_name, cp932)) continue;  // no CP932 form: not listed
    if (cp932.size() >= static_cast<size_t>(MAX_PATH)) continue;
    if (pattern.empty() || !nameMatches(folded, cp932)) continue;
    statFound(dfd, e->d_name, cp932, is_dot, found);  // skipped when gone meanwhile
  }
  ::closedir(dir);
  return true;
}
}  // namespace

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string text = pattern;
  if (text.size() > static_cast<size_t>(MAX_PATH - 1)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  // Folder part and name pattern, split at the last separator.
  size_t name_at = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = Kernel_CharLen(text.c_str() + i);
    if (len == 0) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    if (len == 1 && (text[i] == '\\' || text[i] == '/')) name_at = i + 1;
    i += len;
  }
  if (name_at == 0 && text.size() >= 2 && text[1] == ':') name_at = 2;
  std::string folder_text = text.substr(0, name_at);
  std::string name_pattern = text.substr(name_at);
  if (folder_text.empty()) folder_text = ".";
  else if (folder_text.size() == 2 && folder_text[1] == ':') folder_text += '\\';
  // The mapping's look at the folder is the one the kept listing needs.
  std::string folder;
  KernelPathSeen seen;
  if (!Kernel_MapPathSeen(folder_text, PathMust::Exist, folder, seen)) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (name_pattern == "*.*") name_pattern = "*";
  const std::vector<unsigned> folded = foldedChars(name_pattern);
  const bool dots = !Kernel_IsDriveFolder(folder);
  std::vector<Found> found;
  struct stat folder_st {};
  const bool listed = !name_pattern.empty() && Kernel_StatSeen(folder, seen, folder_st) == 0 &&
                      fromListing(folder, folder_st, name_pattern, folded, dots, found);
  if (!listed && !fromFolder(folder, name_pattern, folded, dots, found)) return INVALID_HANDLE_VALUE;
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.upper != b.upper) return a.upper < b.upper;
    return a.name < b.name;
  });
  auto search = std::make_shared<FindSearch>();
  search->entries.reserve(found.size());
  for (auto& f : found) search->entries.push_back(f.data);
  *data = search->entries[0];
  search->next = 1;
  HANDLE h = Kernel_HandleAdd(search);
  if (h == 0) return INVALID_HANDLE_VALUE;
  return h;
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* data) {
  auto search = Kernel_HandleGetAs<FindSearch>(handle, KernelObjectKind::FindSearch);
  if (!search) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(search->lock);
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!Kernel_HandleGetAs<FindSearch>(handle, KernelObjectKind::FindSearch)) return FALSE;
  return Kernel_HandleRemove(handle);
}
