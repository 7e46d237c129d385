#include "platform/kernel/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/path_cache.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/text.h"

namespace {

constexpr size_t kMaxPathText = MAX_PATH - 1;  // 259 bytes and the zero

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

enum class TextForm { Bad, Ascii, DoubleByte };

// Every lead byte has a valid trail; an all-ASCII text (nearly every suite
// path) needs no conversion later.
TextForm textForm(std::string_view text) {
  bool ascii = true;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return TextForm::Bad;
    if (c >= 0x80) {
      ascii = false;
      if (Kernel_IsLeadByte(c)) {
        if (i + 1 >= text.size() || !isTrailByte(static_cast<unsigned char>(text[i + 1]))) return TextForm::Bad;
        ++i;
      }
    }
  }
  return ascii ? TextForm::Ascii : TextForm::DoubleByte;
}

// Single bytes Windows refuses in a name: controls and <>:"|?*.
struct RefusedBytes {
  bool refused[256] = {};
  constexpr RefusedBytes() {
    for (int c = 0; c < 0x20; ++c) refused[c] = true;
    for (unsigned char c : {'<', '>', ':', '"', '|', '?', '*'}) refused[c] = true;
  }
};
constexpr RefusedBytes kRefused;

// Characters Windows refuses in a name (single-byte only: a trail byte is
// part of its character).
bool validName(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (Kernel_IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (kRefused.refused[c]) return false;
  }
  return true;
}

// Drops the trailing dots and blanks of a component (never a trail byte:
// neither '.' nor ' ' is one).
std::string_view trimComponent(std::string_view comp) {
  size_t end = comp.size();
  while (end > 0 && (comp[end - 1] == '.' || comp[end - 1] == ' ')) {
    // A byte before could be a lead byte whose trail this is only if it is
    // 0x40 or above; '.' and ' ' are below, so they are always whole.
    --end;
  }
  return comp.substr(0, end);
}

std::string joinNative(const std::string& base, const std::string& name) {
  if (base.empty() || base.back() != '/') return base + "/" + name;
  return base + name;
}

// Splits the text after its start into components, double-byte aware.
bool splitComponents(std::string_view rest, bool check_names, KernelLexicalPath& out) {
  size_t i = 0;
  size_t start = 0;
  auto take = [&](std::string_view comp) -> bool {
    if (comp.empty() || comp == ".") return true;
    if (comp == "..") {
      if (!out.parts.empty()) out.parts.pop_back();  // never above the start folder
      return true;
    }
    comp = trimComponent(comp);
    if (comp.empty()) return true;
    if (check_names && !validName(comp)) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    out.parts.emplace_back(comp);
    return true;
  };
  out.parts.reserve(8);
  while (i < rest.size()) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (Kernel_IsLeadByte(c)) {
      i += 2;
      continue;
    }
    if (isSeparator(rest[i])) {
      if (!take(rest.substr(start, i - start))) return false;
      start = i + 1;
    }
    ++i;
  }
  if (start < rest.size() && !take(rest.substr(start))) return false;
  out.trailing_separator = !rest.empty() && isSeparator(rest.back()) &&
                           !(rest.size() >= 2 && Kernel_IsLeadByte(static_cast<unsigned char>(rest[rest.size() - 2])));
  return true;
}

// form: that of the whole text the components came from.
bool finishLexical(KernelLexicalPath& out, TextForm form) {
  // Built in place: this runs for every path the suite opens.
  size_t length = out.base.size() + 1;
  for (const std::string& part : out.parts) length += part.size() + 1;
  out.parts_utf8.clear();
  out.exact.reserve(length);
  out.exact = out.base;
  if (form == TextForm::Ascii || out.parts.empty()) {
    // Nothing to convert (as nearly every suite path): the components stand
    // as they are, joined straight into the native text.
    for (const std::string& part : out.parts) {
      if (out.exact.empty() || out.exact.back() != '/') out.exact += '/';
      out.exact += part;
    }
    return true;
  }
  std::string joined;
  joined.reserve(length);
  for (size_t k = 0; k < out.parts.size(); ++k) {
    if (k) joined += '/';
    joined += out.parts[k];
  }
  std::string utf8;
  if (!Kernel_NameToUtf8(joined, utf8)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  size_t s = 0;
  for (;;) {
    size_t e = utf8.find('/', s);
    out.parts_utf8.push_back(utf8.substr(s, e == std::string::npos ? std::string::npos : e - s));
    if (e == std::string::npos) break;
    s = e + 1;
  }
  if (out.exact.empty() || out.exact.back() != '/') out.exact += '/';
  out.exact += utf8;
  return true;
}

bool lexical(std::string_view text, KernelLexicalPath& out, int depth) {
  out = KernelLexicalPath{};
  if (text.size() > kMaxPathText) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const TextForm form = textForm(text);
  if (form == TextForm::Bad) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (text.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (text[0] == '\\' && text.size() >= 2 && isSeparator(text[1])) {
    // "\\host\share\..." names another computer. Pipe names ("\\.\PIPE\x",
    // "\\host\PIPE\x" and the short "\PIPE\x") never get here: CreateFile
    // hands them to the pipe layer before it maps a path.
    SetLastError(ERROR_BAD_NETPATH);
    return false;
  }
  if (text[0] == '/') {
    out.base = "/";
    if (!splitComponents(text.substr(1), false, out)) return false;
    return finishLexical(out, form);
  }
  if (text[0] == '\\') {
    out.base = Kernel_DriveFolder('C');
    if (out.base.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    if (!splitComponents(text.substr(1), true, out)) return false;
    return finishLexical(out, form);
  }
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    out.base = Kernel_DriveFolder(text[0]);
    if (out.base.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    if (!splitComponents(text.substr(2), true, out)) return false;
    return finishLexical(out, form);
  }
  // Relative to the current folder: through its Windows form, so that the
  // drive's limit for ".." and the 259-byte limit hold as for a full text.
  std::string cwd = Kernel_NativeCwd();
  if (cwd.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (depth == 0) {
    if (auto win = Kernel_NativeToWindows(cwd)) {
      std::string full = *win;
      if (full.empty() || !isSeparator(full.back()) ||
          (full.size() >= 2 && Kernel_IsLeadByte(static_cast<unsigned char>(full[full.size() - 2]))))
        full += '\\';
      full.append(text);
      return lexical(full, out, depth + 1);
    }
  }
  // A current folder without a CP932 form: work natively below it.
  out.base = cwd;
  if (!splitComponents(text, true, out)) return false;
  return finishLexical(out, form);
}

struct DriveCanon {
  std::mutex lock;
  std::map<std::string, std::string> real;  // configured folder → realpath
};

DriveCanon& driveCanon() {
  static DriveCanon* d = new DriveCanon;
  return *d;
}

std::string realFolder(const std::string& folder) {
  DriveCanon& d = driveCanon();
  std::lock_guard<std::mutex> g(d.lock);
  auto it = d.real.find(folder);
  if (it != d.real.end() && !it->second.empty()) return it->second;
  std::string out;
  if (char* r = ::realpath(folder.c_str(), nullptr)) {
    out = r;
    std::free(r);
  }
  if (!out.empty()) d.real[folder] = out;  // a folder made later is looked at again
  return out;
}

// Length of the matching drive folder prefix of path, 0 when none.
size_t matchFolder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return 0;
  if (folder == "/") return 1;
  if (path.compare(0, folder.size(), folder) != 0) return 0;
  if (path.size() == folder.size() || path[folder.size()] == '/') return folder.size();
  return 0;
}

}  // namespace

std::string Kernel_NativeCwd() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return {};
  return buf;
}

std::string Kernel_NativeParent(const std::string& native) {
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string Kernel_NativeLastName(const std::string& native) {
  size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

bool Kernel_PathLexical(std::string_view windows_path, KernelLexicalPath& out) {
  return lexical(windows_path, out, 0);
}

bool Kernel_PathResolve(const KernelLexicalPath& path, PathMust must, std::string& native, bool exact_missing,
                        KernelPathSeen* seen) {
  const size_t n = path.parts.size();
  std::string cur = path.base;
  size_t start = 0;
  struct stat st {};
  // A stat of cur when one was taken on the way (and the clock before it):
  // the case-insensitive lookup in cur needs one.
  struct stat cur_st {};
  int64_t cur_stated_after = 0;
  bool cur_stated = false;
  // The parent as written is known to be missing: the walk need not ask
  // for it again while it goes by exact names.
  bool parent_missing = false;
  if (n >= 2) {
    // Usually only the last name differs: try the parent as written first.
    std::string parent = Kernel_NativeParent(path.exact);
    const int64_t before = Kernel_PathCacheClock();
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      cur = parent;
      start = n - 1;
      cur_st = st;
      cur_stated_after = before;
      cur_stated = true;
    } else {
      parent_missing = errno == ENOENT;
    }
  }
  bool cur_exact = true;  // cur is the path as written so far
  KernelPathSeen last_seen;
  for (size_t i = start; i < n; ++i) {
    const bool last = i + 1 == n;
    std::string cand = joinNative(cur, path.partUtf8(i));
    bool exists = false;
    const int64_t before = Kernel_PathCacheClock();
    const bool known_missing = (last && exact_missing && start == n - 1) || (parent_missing && cur_exact && i + 2 == n);
    if (!known_missing) {
      if (::stat(cand.c_str(), &st) == 0) {
        exists = true;
      } else if (errno != ENOENT) {
        Kernel_SetLastErrno(errno, !last);
        if (errno == ENOTDIR) SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      }
    }
    bool cand_stated = exists;
    if (!exists) {
      std::string found = cur_stated ? Kernel_FindNoCaseStated(cur, cur_st, cur_stated_after, path.parts[i])
                                     : Kernel_FindNoCase(cur, path.parts[i]);
      if (!found.empty()) {
        cand = joinNative(cur, found);
        cand_stated = false;
        cur_exact = cur_exact && found == path.partUtf8(i);
        if (!last) {
          const int64_t found_before = Kernel_PathCacheClock();
          if (::stat(cand.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
          }
          cand_stated = true;
          cur_stated_after = found_before;
        }
      } else if (!last) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      } else if (must == PathMust::Exist) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
      } else {
        last_seen.state = KernelPathSeen::Missing;
      }
    } else {
      if (!last && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      }
      cur_stated_after = before;
      if (last) {
        last_seen.state = KernelPathSeen::Exists;
        last_seen.st = st;
      }
    }
    cur = std::move(cand);
    cur_stated = cand_stated;
    if (cand_stated) cur_st = st;
  }
  if (n == 0 && ::stat(cur.c_str(), &st) != 0) {
    // The start folder itself (a drive's folder) is missing.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  native = std::move(cur);
  if (seen) *seen = last_seen;
  return true;
}

bool Kernel_MapPathSeen(std::string_view windows_path, PathMust must, std::string& native, KernelPathSeen& seen) {
  seen = KernelPathSeen{};
  KernelLexicalPath lex;
  if (!Kernel_PathLexical(windows_path, lex)) return false;
  // The exact spelling costs one stat; folders are listed only when it is
  // missing.
  if (::stat(lex.exact.c_str(), &seen.st) == 0) {
    seen.state = KernelPathSeen::Exists;
    native = std::move(lex.exact);
    return true;
  }
  if (errno != ENOENT && errno != ENOTDIR) {
    // Permission problems and the like are reported by the call that uses
    // the path.
    native = std::move(lex.exact);
    return true;
  }
  return Kernel_PathResolve(lex, must, native, errno == ENOENT, &seen);
}

std::optional<std::string> Kernel_MapPath(std::string_view windows_path, PathMust must) {
  std::string native;
  KernelPathSeen seen;
  if (!Kernel_MapPathSeen(windows_path, must, native, seen)) return std::nullopt;
  return native;
}

int Kernel_StatSeen(const std::string& native, const KernelPathSeen& seen, struct stat& st) {
  switch (seen.state) {
    case KernelPathSeen::Exists:
      st = seen.st;
      return 0;
    case KernelPathSeen::Missing:
      errno = ENOENT;
      return -1;
    case KernelPathSeen::Unknown:
      break;
  }
  return ::stat(native.c_str(), &st);
}

std::optional<std::string> Kernel_NativeToWindows(std::string_view native_path) {
  std::string path(native_path);
  if (path.empty() || path[0] != '/') {
    std::string cwd = Kernel_NativeCwd();
    path = path.empty() ? cwd : joinNative(cwd, path);
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  char best_letter = 0;
  size_t best_len = 0;
  for (auto& [letter, folder] : Kernel_Drives()) {
    size_t len = matchFolder(path, folder);
    if (len == 0) {
      std::string real = realFolder(folder);
      if (!real.empty() && real != folder) len = matchFolder(path, real);
    }
    if (len > best_len) {
      best_len = len;
      best_letter = letter;
    }
  }
  std::string out;
  if (best_letter) {
    std::string rest = path.substr(best_len);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::string cp932;
    if (!Kernel_NameToCp932(rest, cp932)) {
      SetLastError(ERROR_INVALID_NAME);
      return std::nullopt;
    }
    // '/' never occurs inside a CP932 character, so it can be swapped here.
    for (auto& c : cp932)
      if (c == '/') c = '\\';
    out = std::string(1, best_letter) + ":\\" + cp932;
  } else if (!Kernel_NameToCp932(path, out)) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  return out;
}

bool Kernel_IsDriveFolder(const std::string& native) {
  std::string path = native;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (auto& [letter, folder] : Kernel_Drives()) {
    if (path == folder) return true;
    std::string real = realFolder(folder);
    if (!real.empty() && path == real) return true;
  }
  return false;
}

FILETIME Kernel_UnixToFileTime(const struct timespec& ts) {
  // 100 ns intervals between 1601-01-01 and 1970-01-01.
  constexpr int64_t kEpochDiff = 116444736000000000LL;
  int64_t t = static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kEpochDiff;
  if (t < 0) t = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

DWORD Kernel_CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}
