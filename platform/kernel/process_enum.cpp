// Process enumeration over /proc: the user's own processes, the program
// each runs and the run directory each uses.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_open_internal.h"
#include "platform/kernel/text.h"

namespace {

std::string procPath(DWORD pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

// A whole /proc file; false when it cannot be read (the process ended, or
// is not ours to read).
bool readProcFile(const std::string& path, std::string* text) {
  text->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  bool ok = true;
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    text->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// The program file a process runs; a file replaced since it started reads
// "<path> (deleted)", which still names the program.
std::string programOf(DWORD pid) {
  char buf[4096];
  const ssize_t n = ::readlink(procPath(pid, "exe").c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return std::string();
  std::string path(buf, static_cast<size_t>(n));
  static const std::string kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  return path;
}

}  // namespace

BOOL EnumProcesses(DWORD* process_ids, DWORD bytes, DWORD* needed) {
  if (!needed || (bytes > 0 && !process_ids)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DIR* proc = ::opendir("/proc");
  if (!proc) {
    Kernel_SetLastErrno(errno);
    return FALSE;
  }
  const uid_t me = ::getuid();
  const DWORD room = bytes / sizeof(DWORD);
  DWORD count = 0;
  while (count < room) {
    dirent* entry = ::readdir(proc);
    if (!entry) break;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    if (!end || *end || pid == 0) continue;
    struct stat st;
    if (::fstatat(dirfd(proc), entry->d_name, &st, 0) != 0 || st.st_uid != me) continue;
    process_ids[count++] = static_cast<DWORD>(pid);
  }
  ::closedir(proc);
  *needed = count * static_cast<DWORD>(sizeof(DWORD));
  return TRUE;
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR file_name, DWORD size) {
  if (!file_name || size == 0 || module != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD pid = GetProcessId(process);
  if (pid == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!Kernel_OpenedProcessMayQuery(process)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  const std::string native = programOf(pid);
  if (native.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);  // ended, or not ours to read
    return 0;
  }
  const auto windows = Kernel_NativeToWindows(native);
  if (!windows) return 0;
  // Cut on a character boundary, so a lead byte never ends the text.
  size_t copied = 0;
  while (copied < windows->size()) {
    const size_t len = Kernel_CharLen(windows->c_str() + copied);
    if (len == 0 || copied + len > size - 1) break;
    copied += len;
  }
  std::memcpy(file_name, windows->data(), copied);
  file_name[copied] = '\0';
  if (copied < windows->size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<DWORD>(copied);
}

std::string Kernel_ProcessRunDir(DWORD pid) {
  std::string environment;
  struct stat st;
  // A program that is still being loaded shows no environment yet (the
  // starter may run on before the kernel has set it up): unknown, not the
  // default.
  if (!readProcFile(procPath(pid, "environ"), &environment) || environment.empty() ||
      ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0)
    return std::string();
  std::string run_dir, runtime_dir;
  for (size_t at = 0; at < environment.size();) {
    size_t end = environment.find('\0', at);
    if (end == std::string::npos) end = environment.size();
    const std::string_view entry(environment.data() + at, end - at);
    if (entry.starts_with("VEK_RUNDIR=")) run_dir = entry.substr(11);
    if (entry.starts_with("XDG_RUNTIME_DIR=")) runtime_dir = entry.substr(16);
    at = end + 1;
  }
  if (!run_dir.empty()) return run_dir;
  if (!runtime_dir.empty()) return runtime_dir + "/vek";
  return "/tmp/vek-" + std::to_string(st.st_uid);
}
