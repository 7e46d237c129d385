#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "driver/pmp/pmp_check.h"
#include "driver/pmp/pmp_check_file.h"
#include "maker/settings/settings.h"
#include "outside/outputprogs/standin.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"

namespace {

constexpr int kRovaWaitMs = 5000;

std::string Usage(const StandinProgram& p) {
  std::string name = p.name;
  std::string usage = "usage: " + name + " SCRIPT   checks the page script SCRIPT, keeps a copy in\n" +
                      std::string(name.size() + 20, ' ') +
                      "received\\ of its machine's spool folder with a line in\n" +
                      std::string(name.size() + 20, ' ') +
                      "received.log, and deletes SCRIPT; exit 0 valid, 3 invalid\n";
  if (p.rip_window) usage += "       shows a window \"Rova2 stand-in\" and waits up to 5 s for it to be hidden\n";
  usage += "       VEK_STANDIN_HOLD=FIFO holds the output until every writer of FIFO has closed it\n";
  usage += "       " + name + " --help\n";
  return usage;
}

// A field of the log line: UTF-8, no tab or line break of its own.
std::string LogField(std::string_view cp932) {
  // Tabs and line breaks become spaces so each run stays one line with a fixed field count: a
  // folder "a\tb" is logged as "a b".
  std::string text = Kernel_MessageText(cp932);
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

// Claims the next free <tag>-<n>.PMP and writes the copy. n, or 0 with the
// last error set.
int KeepCopy(const std::string& folder, const char* tag, const std::string& bytes) {
  // Tries LIPSOUT3-1.PMP, -2 and so on; CREATE_NEW claims a name only if no file has it, so two
  // runs at once never write the same number. A name already taken moves on, and any other error
  // stops.
  for (int n = 1; n < 100000; ++n) {
    const std::string path = folder + "\\" + tag + "-" + std::to_string(n) + ".PMP";
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return 0;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The error is read before CloseHandle can replace it; a short write that left no error code
    // is reported as ERROR_DISK_FULL.
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
      // The partial copy is removed so no truncated file keeps the number.
      DeleteFile(path.c_str());
      SetLastError(code ? code : ERROR_DISK_FULL);
      return 0;
    }
    return n;
  }
  // Reached only when all 99999 names are taken.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

bool AppendLog(const std::string& folder, const std::string& line) {
  // Append mode: runs of several copies at once each add whole lines.
  FILE* log = crt_fopen((folder + "\\received.log").c_str(), "ab");
  if (!log) return false;
  const bool ok = std::fputs(line.c_str(), log) >= 0;
  // A failing fclose also fails the append, since buffered text may first be written at close.
  return std::fclose(log) == 0 && ok;
}

std::optional<int> ExitOverride() {
  const char* text = getenv("VEK_STANDIN_EXIT");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long code = std::strtol(text, &end, 10);
  // Text with anything after the number, such as "3x", gives no override; "7" gives exit code 7.
  if (*end != 0) return std::nullopt;
  return static_cast<int>(code);
}

}  // namespace

int Standin_ScriptMid(std::string_view script) {
  // The key must follow a line break and have one space on each side; only the first match counts.
  constexpr std::string_view kKey = "\nVEK_ID = ";
  const size_t at = script.find(kKey);
  if (at == std::string_view::npos) return 0;
  const std::string value(script.substr(at + kKey.size(), 16));
  // strtol stops at the first non-digit, so "4322\r\n..." gives 4322; a value outside 1 to 99999
  // gives 0.
  const long mid = std::strtol(value.c_str(), nullptr, 10);
  return mid > 0 && mid < 100000 ? static_cast<int>(mid) : 0;
}

int Standin_Main(const StandinProgram& p, int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  const std::string usage_text = Usage(p);
  const KernelProgram program{p.name, usage_text.c_str()};
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(program);
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != 0) return Kernel_BadArgument(program, argv[i]);
  if (argc != 2) return Kernel_UsageError(program, argc < 2 ? "SCRIPT is needed" : "too many arguments");
  const char* script_path = argv[1];
  // For tests that must act while an output is under way: the stand-in
  // starts its output once every writer of this FIFO has closed it.
  if (const char* hold = getenv("VEK_STANDIN_HOLD"); hold && *hold) {
    // Opening a FIFO for reading waits for a writer; reads then go on until end of file, when
    // every writer has closed it. An interrupted read is retried, and a FIFO that cannot be opened
    // holds nothing.
    const int fd = ::open(hold, O_RDONLY | O_CLOEXEC);
    for (char byte; fd >= 0;) {
      const ssize_t got = ::read(fd, &byte, 1);
      if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    if (fd >= 0) ::close(fd);
  }

  std::string window_field;
  // The window wait, up to 5 s, comes before the script is read.
  if (p.rip_window)
    window_field = Standin_ShowAndAwaitHide(kRovaWindowTitle, kRovaWaitMs) ? "window hidden" : "window shown";

  std::string bytes;
  int rc = kStandinValid;
  std::string status = "ok";
  int mid = 0;
  std::string unreadable;  // why the script cannot be read
  if (!Pmp_ReadFile(script_path, &bytes)) {
    unreadable = Kernel_ErrorText(GetLastError());
    // Told to whoever ran it at once: the log below needs a spool folder.
    Kernel_PrintError(p.name, "cannot read " + Kernel_UserPath(script_path) + ": " + unreadable);
    status = "cannot read: " + unreadable;
    rc = kStandinBadArguments;
    // Cleared so the log records 0 bytes for an unreadable script.
    bytes.clear();
  } else {
    // The machine id is taken even from an invalid script, so its log line lands in its machine's
    // folder.
    mid = Standin_ScriptMid(bytes);
    const PmpProblem problem = Pmp_Check(bytes, false);
    if (problem) {
      status = "line " + std::to_string(problem.line) + ": " + LogField(problem.reason);
      rc = kStandinInvalid;
    }
  }

  char spool[MAX_PATH] = {};
  // Returns before any copy or log is written, and the script is not deleted.
  if (!VekIni_GetSpoolDir(mid, spool))
    return Kernel_PrintError(p.name, "no spool folder for machine " + std::to_string(mid) + " (is VEK_ROOT set?)");
  const std::string received = std::string(spool) + "\\received";
  if (!CreateDirectory(received.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return Kernel_PrintPathError(p.name, "make", received.c_str(), GetLastError());

  int n = 0;
  // An unreadable script gets no copy, so its log line carries n = 0.
  if (rc != kStandinBadArguments) {
    n = KeepCopy(received, p.tag, bytes);
    if (n == 0) return Kernel_PrintPathError(p.name, "write a copy into", received.c_str(), GetLastError());
  }
  char cwd[MAX_PATH] = {};
  GetCurrentDirectory(sizeof cwd, cwd);
  std::string line = std::string(p.tag) + "\t" + std::to_string(n) + "\t" + std::to_string(getpid()) + "\t" +
                     LogField(cwd) + "\t" + LogField(script_path) + "\t" + std::to_string(bytes.size()) + "\t" +
                     status;
  if (!window_field.empty()) line += "\t" + window_field;
  if (!AppendLog(received, line + "\n"))
    return Kernel_PrintPathError(p.name, "append to", (received + "\\received.log").c_str(), GetLastError());

  if (rc == kStandinInvalid) Kernel_PrintError(p.name, Kernel_MessageText(script_path) + ": " + status);
  if (rc == kStandinBadArguments) Kernel_PrintError(p.name, "cannot read " + Kernel_UserPath(script_path) + ": " + unreadable);
  const char* keep = getenv("VEK_STANDIN_KEEP");
  // Only a script that was read is deleted, and only when VEK_STANDIN_KEEP is not exactly "1".
  if (rc != kStandinBadArguments && !(keep && std::strcmp(keep, "1") == 0)) DeleteFile(script_path);
  // A crash or a kill at the end, for the callers that must tell it from
  // an exit.
  if (const char* signal = getenv("VEK_STANDIN_SIGNAL"); signal && std::atoi(signal) > 0) {
    ::signal(std::atoi(signal), SIG_DFL);
    ::raise(std::atoi(signal));
  }
  // The override applies only to runs that get this far; the earlier error returns keep their own
  // codes.
  return ExitOverride().value_or(rc);
}
