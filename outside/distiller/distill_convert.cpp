/*
 * Runs one DistillJob through Ghostscript. It maps the book, options and log to native paths,
 * spawns gs to write a temporary file beside the PDF with its messages in the log, and checks that
 * the file is a whole PDF. It then keeps the file to its owner and moves it over the PDF. On
 * success the log is deleted; on any failure the log keeps a reason and the temporary file is
 * removed. The child's pid is shared under a mutex so Distill_AbortRunning can signal it from
 * another thread, and Distill_SetFailing makes every conversion fail with one log line.
 */
#include "outside/distiller/distill_convert.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/trace_pipe.h"

extern char** environ;

namespace {

std::mutex g_runningLock;
// The pid of the gs child while one runs, 0 otherwise; read and written only under g_runningLock.
pid_t g_running = 0;
bool g_failing = false;

// Writes a line into the log (a Windows text), replacing what it held.
void WriteLog(const std::string& log, const std::string& text) {
  // CREATE_ALWAYS empties the log, so it holds only this text.
  HANDLE file = CreateFile(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Runs Ghostscript with its messages into the log file; its exit status.
int RunGs(const std::vector<std::string>& args, const std::string& native_log) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Input comes from /dev/null, output goes to the log (created owner-only), and stderr is joined
  // to it so all messages land in one file.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, native_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // Held from before the spawn until the pid is stored, so an abort never finds a spawned child
  // unrecorded; released for the wait so an abort can take it.
  std::unique_lock<std::mutex> lock(g_runningLock);
  int rc = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn counts as exit status 1; the unique_lock releases the mutex on return.
  if (rc != 0) return 1;
  g_running = pid;
  lock.unlock();
  int status = 0;
  // A wait cut short by a signal is retried.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  lock.lock();
  g_running = 0;
  // An exit of 127 and a death by signal, such as the SIGTERM from an abort, both become 1.
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? 1 : WEXITSTATUS(status);
  return 1;
}

// Whether Ghostscript's output is a whole PDF on the disk: it begins as a
// PDF, its last kilobyte holds the end-of-file mark, and it reaches the
// disk (a full disk may only show when the file is flushed). Ghostscript
// exits 0 after "ioerror on closing pdfwrite device", leaving a cut file.
bool PdfWhole(const std::string& temp, std::string* why) {
  HANDLE file = CreateFile(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) {
    *why = "cannot be read again: " + Kernel_ErrorText(GetLastError());
    return false;
  }
  bool whole = false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  char head[8] = {};
  char tail[1024] = {};
  DWORD got = 0, tail_got = 0;
  // Flushing first lets a full disk show as a failure before the content is checked.
  if (!FlushFileBuffers(file)) {
    *why = "cannot be written to the disk: " + Kernel_ErrorText(GetLastError());
  } else if (size == INVALID_FILE_SIZE || (high == 0 && size < 16)) {
    *why = "is empty or cut short";
  } else if (!ReadFile(file, head, 5, &got, nullptr) || got != 5 || std::memcmp(head, "%PDF-", 5) != 0) {
    *why = "is no PDF";
  } else {
    // Files under 1024 bytes are read whole (a 600-byte file reads all 600 from its start); larger
    // ones give their last 1024 bytes.
    const DWORD want = high == 0 && size < sizeof tail ? size : static_cast<DWORD>(sizeof tail);
    LONG back = -static_cast<LONG>(want);
    if (SetFilePointer(file, back, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
        ReadFile(file, tail, want, &tail_got, nullptr) && tail_got == want) {
      whole = std::string(tail, tail_got).find("%%EOF") != std::string::npos;
    }
    if (!whole) *why = "is cut short (no end-of-file mark)";
  }
  CloseHandle(file);
  return whole;
}

// Whether Ghostscript's messages tell of a failure it did not exit with.
bool LogTellsOfFailure(const std::string& log) {
  HANDLE file = CreateFile(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // Stops once about 1 MiB is read; the last read can pass that by up to one buffer.
  while (text.size() < (1u << 20) && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  // Either phrase marks the conversion failed even when gs exited 0.
  return text.find("ioerror") != std::string::npos || text.find("Unrecoverable error") != std::string::npos;
}

void AppendLog(const std::string& log, const std::string& text) {
  HANDLE file = CreateFile(log.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return;
  // Appending keeps Ghostscript's messages ahead of this line.
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void Distill_SetFailing(bool fail) { g_failing = fail; }

void Distill_AbortRunning() {
  std::lock_guard<std::mutex> lock(g_runningLock);
  // Signals only while a child runs; RunGs then returns 1 for it.
  if (g_running > 0) kill(g_running, SIGTERM);
}

int Distill_Convert(const DistillJob& job) {
  const std::string pdf = Distill_PdfPath(job);
  const std::string log = Distill_LogPath(job);
  if (g_failing) {
    WriteLog(log, "vekdistill: conversion failed as the test program asks\n");
    return 1;
  }
  DWORD code = 0;
  auto book = Kernel_MapPath(job.postscript, PathMust::Exist);
  // Keeps the error of the first path that fails to map, so the message names its cause.
  if (!book) code = GetLastError();
  // Without job options an empty string stands in their place, and Distill_GsArguments then adds
  // no -f for them.
  auto options = job.jobOptions.empty() ? std::optional<std::string>("")
                                        : Kernel_MapPath(job.jobOptions, PathMust::Exist);
  if (!options && !code) code = GetLastError();
  auto nativeLog = Kernel_MapPath(log, PathMust::MayCreate);
  if (!nativeLog && !code) code = GetLastError();
  if (!book || !options || !nativeLog) {
    WriteLog(log, "vekdistill: the book or its job options cannot be read: " + job.postscript + "\n");
    // Whoever ran the command reads why on standard error and in the trace.
    const bool reading = !book || !options;
    // Names the first failing path: the book, else the options, else the log.
    const std::string& what = !book ? job.postscript : !options ? job.jobOptions : log;
    const std::string words = Kernel_ErrorText(code);
    const std::string line =
        std::string(reading ? "cannot read " : "cannot write ") + Kernel_UserPath(what.c_str()) + ": " + words;
    if (Kernel_TraceListening()) Kernel_TraceSend(("vekdistill: " + what + ": " + words + "\n").c_str());
    Kernel_PrintError("vekdistill", line);
    return 1;
  }
  // A fresh file beside the PDF: the PDF itself appears whole or not at all.
  char temp[MAX_PATH];
  const std::string folder = Path_Folder(pdf);
  // GetTempFileName creates the file in the PDF's folder, or "." when the path has none, so the
  // final move stays within one folder.
  if (!GetTempFileName(folder.empty() ? "." : folder.c_str(), "VDS", 0, temp)) {
    WriteLog(log, "vekdistill: no temporary file can be made beside " + pdf + "\n");
    return 1;
  }
  // The temporary file already exists, so mapping it with Exist fails only if it cannot be
  // reached.
  auto nativeTemp = Kernel_MapPath(temp, PathMust::Exist);
  int status = nativeTemp ? RunGs(Distill_GsArguments(*book, *nativeTemp, *options), *nativeLog) : 1;
  std::string why;
  // Checks run only after an exit of 0: first the log's messages, then the file itself.
  if (status == 0 && (LogTellsOfFailure(log) || !PdfWhole(temp, &why))) {
    // The log keeps Ghostscript's words and ours; the cut file goes.
    AppendLog(log, "vekdistill: the PDF was not written whole" + (why.empty() ? std::string() : ": it " + why) +
                       ": " + pdf + "\n");
    Kernel_PrintError("vekdistill", "the PDF was not written whole: " + Kernel_UserPath(pdf.c_str()) +
                                        (why.empty() ? "" : " (it " + why + ")"));
    status = 1;
  }
  // A document is its owner's alone, whatever the umask.
  if (status == 0 && !Kernel_KeepToOwner(temp)) {
    WriteLog(log, "vekdistill: the PDF cannot be kept to its owner: " + pdf + "\n");
    status = 1;
  }
  // Replaces any PDF already at that path.
  if (status == 0 && !MoveFileEx(temp, pdf.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    WriteLog(log, "vekdistill: the PDF cannot be put in place: " + pdf + "\n");
    status = 1;
  }
  if (status != 0) {
    // On any failure the temporary file goes and the log stays as the record of why.
    DeleteFile(temp);
    return status;
  }
  // On success no log is left behind.
  DeleteFile(log.c_str());
  return 0;
}
