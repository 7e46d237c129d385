/*
 * Keeps one process-wide configuration: the root from $VEK_ROOT and the sections of vek.conf, or
 * of a file chosen by Kernel_ConfigUseFile. Each getter takes configLock and calls loadLocked,
 * which reads only when the loaded flag is clear, and then returns a copy. Kernel_ConfigUseFile
 * and Kernel_ConfigReload only clear that flag, so the next getter reads everything again. The
 * run-directory functions bypass this cache and read the environment on every call.
 */
#include "platform/kernel/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace {

struct Config {
  bool loaded = false;
  std::string root;
  // section (lower case) → ordered (key, value)
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  std::map<char, std::string> drives;
  // Section names as written, first appearance of each, in file order.
  std::vector<std::string> order;
};

std::mutex& configLock() {
  // Allocated and never deleted, so calls made while other statics are being destroyed still find
  // a live mutex.
  static std::mutex* m = new std::mutex;
  return *m;
}

Config& config() {
  static Config* c = new Config;
  return *c;
}

// A configuration file named on a command line (vekpiped --config), read
// instead of the root's vek.conf.
std::string& configFile() {
  static std::string* file = new std::string;
  return *file;
}

std::string lower(std::string s) {
  // The cast to unsigned char keeps bytes of 0x80 and above from reaching tolower as negative
  // values.
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string absolute(const std::string& path) {
  // A relative path is joined to the working directory, and "." becomes the working directory
  // itself; if getcwd fails, the path is returned unchanged.
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  std::string out = cwd;
  if (path != ".") out += "/" + path;
  return out;
}

// Removes "." and empty components and a trailing slash (".." is kept:
// configuration folders are taken as written).
std::string tidy(const std::string& path) {
  std::string out;
  size_t i = 0;
  // The loop runs to i == size so the last component is taken; for example, "/a/./b//" yields "a"
  // and "b" and gives "/a/b".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (!part.empty() && part != ".") out += "/" + part;
    i = j + 1;
  }
  return out.empty() ? "/" : out;
}

void loadLocked(Config& c) {
  if (c.loaded) return;
  // Set before reading, so a missing root or file is cached as an empty configuration until the
  // next reload.
  c.loaded = true;
  c.root.clear();
  c.drives.clear();
  c.sections.clear();
  c.order.clear();
  const char* env = std::getenv("VEK_ROOT");
  if (env && *env) c.root = tidy(absolute(env));
  const std::string& chosen = configFile();
  if (c.root.empty() && chosen.empty()) return;
  std::ifstream in(chosen.empty() ? c.root + "/vek.conf" : chosen);
  if (!in) return;
  // section starts empty, so "key = value" lines before any header are stored under the section
  // "".
  std::string line, section;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t e = line.find(']');
      // A header with no "]" takes the rest of the line as its name.
      std::string written = trim(line.substr(1, e == std::string::npos ? std::string::npos : e - 1));
      section = lower(written);
      bool seen = false;
      // A repeated header in any case adds its keys to the same lower-case section but keeps the
      // first spelling in order.
      for (const auto& name : c.order) seen = seen || lower(name) == section;
      if (!seen) c.order.push_back(written);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first "=" splits, so "a = b = c" gives key "a" and value "b = c"; duplicate keys
    // are all kept in file order.
    c.sections[section].emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
  }
  // operator[] adds an empty "drives" entry when the file has none; later lookups of it still find
  // nothing.
  for (auto& [key, value] : c.sections["drives"]) {
    std::string k = key;
    // Accepts "C" or "C:"; any other key is skipped.
    if (k.size() == 2 && k[1] == ':') k.pop_back();
    if (k.size() != 1 || !std::isalpha(static_cast<unsigned char>(k[0]))) continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if (c.drives.count(letter)) continue;  // first one wins
    // Relative values hang under the root: with root "/opt/vek", "Q = cabinet" gives
    // "/opt/vek/cabinet" and "C = ." gives "/opt/vek"; with no root, "cabinet" gives "/cabinet".
    c.drives[letter] = tidy(value.empty() || value[0] != '/' ? c.root + "/" + value : value);
  }
}

}  // namespace

std::string Kernel_RootDir() {
  std::lock_guard<std::mutex> g(configLock());
  loadLocked(config());
  return config().root;
}

std::optional<std::string> Kernel_ConfigGet(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> g(configLock());
  Config& c = config();
  loadLocked(c);
  auto it = c.sections.find(lower(section));
  if (it == c.sections.end()) return std::nullopt;
  std::string k = lower(key);
  // Keys compare in lower case, and the first of several equal keys wins.
  for (auto& [name, value] : it->second)
    if (lower(name) == k) return value;
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Kernel_ConfigSection(const std::string& section) {
  std::lock_guard<std::mutex> g(configLock());
  Config& c = config();
  loadLocked(c);
  auto it = c.sections.find(lower(section));
  if (it == c.sections.end()) return {};
  return it->second;
}

std::vector<std::string> Kernel_ConfigSections() {
  std::lock_guard<std::mutex> g(configLock());
  Config& c = config();
  loadLocked(c);
  return c.order;
}

std::map<char, std::string> Kernel_Drives() {
  std::lock_guard<std::mutex> g(configLock());
  loadLocked(config());
  return config().drives;
}

std::string Kernel_DriveFolder(char letter) {
  std::lock_guard<std::mutex> g(configLock());
  Config& c = config();
  loadLocked(c);
  auto it = c.drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  return it == c.drives.end() ? std::string() : it->second;
}

void Kernel_ConfigUseFile(const std::string& native_path) {
  std::lock_guard<std::mutex> g(configLock());
  // The root is also read again from $VEK_ROOT on the next load.
  configFile() = native_path;
  config().loaded = false;
}

void Kernel_ConfigReload() {
  std::lock_guard<std::mutex> g(configLock());
  config().loaded = false;
}

std::string Kernel_RunDirPath() {
  // An empty variable counts as unset, here and for XDG_RUNTIME_DIR.
  if (const char* e = std::getenv("VEK_RUNDIR"); e && *e) return e;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/vek";
  return "/tmp/vek-" + std::to_string(getuid());
}

std::string Kernel_RunDir() {
  const std::string dir = Kernel_RunDirPath();
  // Only the last component is created; an existing entry is accepted here and checked below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // lstat does not follow a symlink, so a link in the folder's place fails the S_ISDIR test, as
  // does a folder owned by another user.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  // Removes any group or other permission bits from an existing folder.
  if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
  return dir;
}
