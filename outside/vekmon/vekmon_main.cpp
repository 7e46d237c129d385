// vekmon: the debug monitor. Serves "\PIPE\DBGPRT\VEKMON" to any number of
// programs at once (each sends zero-ended texts over one connection) and
// prints each text line as
//   YYYY-MM-DD HH:MM:SS.mmm [pid] text
// in UTF-8. Control characters and bytes that are no CP932 character are
// written as \xNN, so that what comes over the pipe cannot drive the
// terminal.
//
//   vekmon              serve until SIGINT or SIGTERM (exit 0)
//   vekmon -n N         end after N messages
//   vekmon --send TEXT  send TEXT as a trace line; exit 0 when delivered
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "toolframe/nmp/nmp.h"

namespace {

constexpr size_t kKeptBytes = 4096;

void escapeByte(std::string& out, unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  out.append(hex);
}

std::string toTerminal(const std::string& cp932) {
  std::string out;
  size_t i = 0;
  while (i < cp932.size()) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      escapeByte(out, c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t length = Kernel_IsLeadByte(c) ? 2 : 1;
    if (i + length <= cp932.size()) {
      if (auto utf8 = Kernel_Cp932ToUtf8(std::string_view(cp932).substr(i, length))) {
        out.append(*utf8);
        i += length;
        continue;
      }
    }
    escapeByte(out, c);
    ++i;
  }
  return out;
}

void writeAll(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void print(const std::string& message, int pid) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%d] ", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, pid);
  std::string text = message.substr(0, message.find('\0'));
  std::string out;
  size_t start = 0;
  do {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    out.append(stamp).append(toTerminal(line)).push_back('\n');
    start = end == std::string::npos ? text.size() : end + 1;
  } while (start < text.size());
  writeAll(out);
}

const KernelProgram kVekmon{"vekmon",
                            "usage: vekmon              serve the debug trace pipe and print each line, until "
                            "Ctrl-C\n"
                            "       vekmon -n N         end after N messages\n"
                            "       vekmon --send TEXT  send TEXT as a trace line to the running monitor\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekmon);
  long limit = 0;
  for (int i = 1; i < argc; ++i) {
    const bool send = std::strcmp(argv[i], "--send") == 0;
    if (!send && std::strcmp(argv[i], "-n") != 0) return Kernel_BadArgument(kVekmon, argv[i]);
    if (i + 1 >= argc)
      return Kernel_UsageError(kVekmon, std::string(argv[i]) + (send ? " needs a TEXT" : " needs a count N"));
    if (send) {
      SetLastError(ERROR_SUCCESS);
      if (DbgPrt_Printf("%s\n", argv[i + 1]) >= 0) return 0;
      // The trace gives up without a word when nobody listens.
      const DWORD error = GetLastError();
      const std::string why = error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND
                                  ? "no monitor serves \\PIPE\\DBGPRT\\VEKMON (start vekmon)"
                                  : Kernel_ErrorText(error);
      return Kernel_PrintError("vekmon", "the line was not delivered: " + why);
    }
    char* end = nullptr;
    limit = std::strtol(argv[++i], &end, 10);
    if (!end || *end || limit <= 0)
      return Kernel_UsageError(kVekmon, "bad count '" + Kernel_MessageText(argv[i]) + "': a number from 1 up");
  }
  if (std::string problem = Kernel_RunDirProblem(); !problem.empty())
    return Kernel_PrintError("vekmon", "cannot start: " + problem);

  // SIGINT and SIGTERM end the monitor through a thread of its own, which
  // closes the pipe and so wakes the waiting connect.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  HANDLE server = Nmp_MakePipe(kDbgPrtPipeName, PIPE_ACCESS_DUPLEX, 0, 512);
  if (server == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_BUSY)
      return Kernel_PrintError("vekmon", "cannot start: \\PIPE\\DBGPRT\\VEKMON is already served (another vekmon "
                                         "runs for this run folder); its lines go there");
    return Kernel_PrintError("vekmon", "cannot serve \\PIPE\\DBGPRT\\VEKMON: " + Kernel_ErrorText(error));
  }
  std::atomic<bool> stopping{false};
  std::thread([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    stopping = true;
    Nmp_Close(server);
  }).detach();

  // A program keeps its trace connection for its life and ends each text
  // with a zero byte: every client is read in a thread of its own, so one
  // program never keeps another from the monitor.
  std::mutex output;
  long served = 0;
  auto serveClient = [&](HANDLE client, int pid) {
    std::string message;
    char c = 0;
    DWORD got = 0;
    for (;;) {
      // Byte by byte: a pipe read waits for its whole count.
      const bool ok = Nmp_Read(client, &c, 1, &got) && got == 1;
      if (ok && c != '\0') {
        if (message.size() < kKeptBytes) message.push_back(c);
        continue;
      }
      if (!ok && message.empty()) break;
      std::lock_guard<std::mutex> hold(output);
      print(message, pid);
      message.clear();
      if (limit != 0 && ++served >= limit) std::_Exit(0);
      if (!ok) break;
    }
    Nmp_Close(client);
  };
  while (!stopping) {
    if (!Nmp_Connect(server)) {
      if (stopping) break;
      continue;
    }
    HANDLE client = Kernel_PipeTakeClient(server);
    if (client == INVALID_HANDLE_VALUE) continue;
    NmpPeer peer{};
    Nmp_GetPeer(client, &peer);
    std::thread(serveClient, client, peer.pid).detach();
  }
  if (!stopping) Nmp_Close(server);
  std::_Exit(0);
}
