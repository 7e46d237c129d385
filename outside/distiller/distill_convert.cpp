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
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/trace_pipe.h"

extern char** environ;

namespace {

std::mutex g_runningLock;
pid_t g_running = 0;
bool g_failing = false;

// Writes a line into the log (a Windows text), replacing what it held.
void WriteLog(const std::string& log, const std::string& text) {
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
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, native_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  std::unique_lock<std::mutex> lock(g_runningLock);
  int rc = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 1;
  g_running = pid;
  lock.unlock();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  lock.lock();
  g_running = 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? 1 : WEXITSTATUS(status);
  return 1;
}

}  // namespace

void Distill_SetFailing(bool fail) { g_failing = fail; }

void Distill_AbortRunning() {
  std::lock_guard<std::mutex> lock(g_runningLock);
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
  if (!book) code = GetLastError();
  auto options = job.jobOptions.empty() ? std::optional<std::string>("")
                                        : Kernel_MapPath(job.jobOptions, PathMust::Exist);
  if (!options && !code) code = GetLastError();
  auto nativeLog = Kernel_MapPath(log, PathMust::MayCreate);
  if (!nativeLog && !code) code = GetLastError();
  if (!book || !options || !nativeLog) {
    WriteLog(log, "vekdistill: the book or its job options cannot be read: " + job.postscript + "\n");
    // Whoever ran the command reads why on standard error and in the trace.
    const bool reading = !book || !options;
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
  if (!GetTempFileName(folder.empty() ? "." : folder.c_str(), "VDS", 0, temp)) {
    WriteLog(log, "vekdistill: no temporary file can be made beside " + pdf + "\n");
    return 1;
  }
  auto nativeTemp = Kernel_MapPath(temp, PathMust::Exist);
  int status = nativeTemp ? RunGs(Distill_GsArguments(*book, *nativeTemp, *options), *nativeLog) : 1;
  if (status == 0 && !MoveFileEx(temp, pdf.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    WriteLog(log, "vekdistill: the PDF cannot be put in place: " + pdf + "\n");
    status = 1;
  }
  if (status != 0) {
    DeleteFile(temp);
    return status;
  }
  DeleteFile(log.c_str());
  return 0;
}
