/*
 * Ends the background programs a control file names. StopAll_ReadList turns the file into bare
 * names. StopAll_EndListed resolves each name to a program path and scans all process ids. It
 * keeps those in this run directory whose image path matches exactly and asks each of them to end.
 * It then waits out one shared grace period and terminates the ones still running. StopAll_Line
 * turns each resulting entry into a report line.
 */
#include "outside/stopall/stop_list.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/system.h"

namespace {

std::string trimmed(const std::string& text) {
  // Carriage returns are trimmed too, because getline leaves the "\r" of CRLF lines. A line of
  // blanks only becomes empty.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The file name of a Windows path (after the last single-byte separator).
std::string fileNameOf(const std::string& path) {
  size_t name = 0;
  for (size_t at = 0; at < path.size();) {
    // The path is walked a character at a time, so a trailing byte of a double-byte character that
    // equals '\\' is not taken as a separator. A length of 0 stops the walk.
    const size_t len = Kernel_CharLen(path.c_str() + at);
    if (len == 0) break;
    if (len == 1 && (path[at] == '\\' || path[at] == '/')) name = at + 1;
    at += len;
  }
  return path.substr(name);
}

struct Candidate {
  HANDLE handle;
  std::string program;
  DWORD pid;
};

}  // namespace

bool StopAll_ReadList(const char* path, std::vector<std::string>* names) {
  names->clear();
  if (!path || !*path) return false;
  // A folder is no list, whatever opening it would give.
  const DWORD attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  FILE* file = crt_fopen(path, "rb");
  if (!file) return false;
  std::string whole;
  char buffer[4096];
  // The whole file is read in 4096-byte chunks. ferror then tells a failed read from a normal end
  // of file.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) whole.append(buffer, n);
  const bool read_ok = !std::ferror(file);
  std::fclose(file);
  if (!read_ok) return false;
  std::istringstream lines(whole);
  std::string line;
  while (std::getline(lines, line)) {
    // A '#' anywhere cuts the rest of the line. For example, "  KERNELTEST-CHILD.EXE  # the child"
    // becomes "KERNELTEST-CHILD.EXE" after trimming.
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    line = trimmed(line);
    if (!line.empty()) names->push_back(line);
  }
  return true;
}

std::vector<StopAllEnded> StopAll_EndListed(const std::vector<std::string>& names, unsigned grace_ms) {
  // The listed programs as the kernel's lookup finds them, in the Windows
  // form GetModuleFileNameExA gives.
  std::set<std::string> programs;
  for (const std::string& name : names) {
    const std::string native = Kernel_FindProgram(name.c_str());
    if (native.empty()) continue;  // not built (yet): nothing can run it
    if (auto windows = Kernel_NativeToWindows(native)) programs.insert(*windows);
  }
  std::vector<StopAllEnded> ended;
  if (programs.empty()) return ended;

  std::vector<DWORD> ids(65536);
  DWORD needed = 0;
  // Up to 65536 ids are read. `needed` is a byte count, so it is divided by the id size to get the
  // count actually filled.
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &needed)) return ended;
  ids.resize(needed / sizeof(DWORD));
  const std::string own_run_dir = Kernel_RunDirPath();
  const DWORD self = GetCurrentProcessId();

  std::vector<Candidate> asked;
  for (DWORD pid : ids) {
    // Another root's or test's programs (another run directory) are not
    // ours; asked first, as it needs no handle.
    if (pid == self || Kernel_ProcessRunDir(pid) != own_run_dir) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE,
                                 FALSE, pid);
    if (!process) continue;
    char path[1024];
    const DWORD length = GetModuleFileNameExA(process, 0, path, sizeof path);
    // The image path must match a resolved program path exactly. The same program copied into
    // another folder is not ended.
    if (length == 0 || !programs.count(std::string(path, length))) {
      CloseHandle(process);
      continue;
    }
    // When the end request fails, the process is taken to have ended already and gets no entry.
    if (!Kernel_RequestEnd(process)) {
      CloseHandle(process);  // ended meanwhile
      continue;
    }
    asked.push_back({process, fileNameOf(std::string(path, length)), pid});
  }

  // One deadline covers all processes, so the grace period is shared and not given to each. For
  // example, with 10000 ms, if the first wait uses the full 10 s, every later process gets a wait
  // of 0. The signed difference keeps this right across a GetTickCount wrap.
  const DWORD deadline = GetTickCount() + grace_ms;
  for (const Candidate& c : asked) {
    const DWORD now = GetTickCount();
    const DWORD left = static_cast<int32_t>(deadline - now) > 0 ? deadline - now : 0;
    StopAllEnded entry{c.program, c.pid, StopAllEnded::Asked};
    if (WaitForSingleObject(c.handle, left) != WAIT_OBJECT_0) {
      TerminateProcess(c.handle, 1);
      // After TerminateProcess the code waits up to 5 s more. If the process is still there, it is
      // reported Failed.
      entry.how = WaitForSingleObject(c.handle, 5000) == WAIT_OBJECT_0 ? StopAllEnded::Killed : StopAllEnded::Failed;
    }
    CloseHandle(c.handle);
    ended.push_back(entry);
  }
  return ended;
}

std::string StopAll_Line(const StopAllEnded& ended, unsigned grace_ms) {
  std::string line = ended.program + " " + std::to_string(ended.pid) + " ";
  switch (ended.how) {
    case StopAllEnded::Asked: return line + "ended";
    // Whole seconds by integer division: 10000 gives "10 s", and 1500 would give "1 s".
    case StopAllEnded::Killed: return line + "killed after " + std::to_string(grace_ms / 1000) + " s";
    case StopAllEnded::Failed: return line + "could not be ended";
  }
  return line;
}
