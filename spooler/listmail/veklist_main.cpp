// veklist: subscribes to a spooler's list (as machine 0 of this computer),
// serves "\PIPE\VEK\ALLLIST" for its records and prints them in UTF-8.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "maker/settings/settings.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "spooler/listmail/list_mail.h"
#include "spooler/listmail/list_print.h"

namespace {

const KernelProgram kVeklist{
    "veklist",
    "usage: veklist [--host NAME] [--follow] [--timeout S] MID\n"
    "  prints the reservation list of machine MID's spooler (on computer NAME); --follow\n"
    "  keeps printing until the spooler closes; exit 1 when nothing arrives in S (10) seconds\n"};

// The open limit bounds how long Nmp_OpenTimeout waits to reach the spooler's list pipe. The
// exchange limit is set on each pipe before its writes and reads, both for the requests and for
// the records served.
constexpr DWORD kOpenLimitMs = 2000;
constexpr DWORD kExchangeLimitMs = 5000;

// Loops because write may take only part of the text. It stops at the first error or zero-byte
// write.
void WriteOut(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// One request to the spooler's list pipe: 1 answered.
int Request(const std::string& pipe_name, int32_t id, int net_id) {
  // Returns 0 when the pipe cannot be opened within two seconds, or when either transfer moves
  // less than a whole request or a whole four-byte reply. The reply's value is not looked at.
  HANDLE pipe = Nmp_OpenTimeout(pipe_name.c_str(), kOpenLimitMs);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  Nmp_SetTimeout(pipe, kExchangeLimitMs);
  ListMailRequest request{};
  request.id = id;
  request.machine_id = 0;
  request.net_id = static_cast<int16_t>(net_id);
  DWORD moved = 0;
  int32_t reply = 0;
  bool ok = Nmp_Write(pipe, &request, sizeof request, &moved) && moved == sizeof request &&
            Nmp_Read(pipe, &reply, sizeof reply, &moved) && moved == sizeof reply;
  Nmp_Close(pipe);
  return ok ? 1 : 0;
}

// Closes the server when no record came for the time allowed, or at a
// signal, failing the wait for the next record.
class Watch {
 public:
  // The thread starts here, so the server handle must already exist. The first silent period
  // counts from construction, which comes after the subscribe request.
  Watch(HANDLE server, unsigned seconds) : server_(server), seconds_(seconds) {
    thread_ = std::thread([this] { Run(); });
  }
  // Setting done_ makes Run return without closing the server, so a normal end leaves the handle
  // as it is.
  ~Watch() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
      wake_.notify_all();
    }
    thread_.join();
  }
  void Arrived() {
    std::lock_guard<std::mutex> hold(lock_);
    ++arrivals_;
    wake_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
    wake_.notify_all();
  }
  bool TimedOut() const { return timed_out_; }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      int seen = arrivals_;
      // Each round waits up to seconds_ for a change. A new arrival ends the wait with woke true,
      // and the loop starts a fresh full period, so with a limit of 10 and records every 8 seconds
      // the server is never closed.
      bool woke = wake_.wait_for(hold, std::chrono::seconds(seconds_),
                                 [&] { return done_ || stop_ || arrivals_ != seen; });
      if (done_) return;
      // timed_out_ becomes true only after a silent period. A stop from the signal thread also
      // closes the server but leaves it false. Closing the handle makes main's pending connect or
      // read fail, which ends its loop.
      if (!woke || stop_) {
        timed_out_ = !stop_;
        Nmp_Close(server_);
        return;
      }
    }
  }
  HANDLE server_;
  unsigned seconds_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  int arrivals_ = 0;
  bool done_ = false, stop_ = false;
  std::atomic<bool> timed_out_{false};
};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVeklist);
  std::string host;
  bool follow = false;
  long seconds = 10, machine_id = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--host") {
      if (++i >= argc) return Kernel_UsageError(kVeklist, "--host needs a computer name");
      host = argv[i];
    } else if (arg == "--follow") {
      follow = true;
    } else if (arg == "--timeout") {
      char* end = nullptr;
      // Rejects a missing value, zero, negatives and trailing text, so "0", "-5" and "5s" all give
      // the usage error. The short-circuit keeps argv from being read past its end.
      if (++i >= argc || (seconds = std::strtol(argv[i], &end, 10)) <= 0 || *end)
        return Kernel_UsageError(kVeklist, "--timeout needs a number of seconds");
    } else if (machine_id < 0 && !arg.empty() && arg[0] != '-') {
      char* end = nullptr;
      machine_id = std::strtol(argv[i], &end, 10);
      if (*end || machine_id <= 0) return Kernel_BadArgument(kVeklist, argv[i]);
    } else {
      return Kernel_BadArgument(kVeklist, argv[i]);
    }
  }
  if (machine_id < 0) return Kernel_UsageError(kVeklist, "no machine id given");

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // The signals are blocked before any thread starts, so every thread inherits the mask and
  // SIGTERM or SIGINT reaches only sigwait below. The loop can then end normally and send the
  // unsubscribe request.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  HANDLE server = Nmp_MakePipe(kListMailAllList, PIPE_ACCESS_DUPLEX | FILE_FLAG_WRITE_THROUGH, 0, 128);
  if (server == INVALID_HANDLE_VALUE)
    return Kernel_PrintError("veklist", "\\PIPE\\VEK\\ALLLIST is served by another program");
  USHORT net_id = 0;
  VekIni_SovGetNetID(&net_id);
  // With --host pc1 and machine 7 the name is "\\pc1" followed by the prefix and "7". Without
  // --host it is the prefix and "7".
  std::string list_pipe = (host.empty() ? "" : "\\\\" + host) + kListMailPipePrefix + std::to_string(machine_id);
  if (!Request(list_pipe, kListMailSubscribe, net_id)) {
    Nmp_Close(server);
    return Kernel_PrintError("veklist", "no list pipe " + list_pipe);
  }

  Watch watch(server, static_cast<unsigned>(seconds));
  std::thread([&watch, stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    watch.Stop();
  }).detach();
  int received = 0;
  bool closed = false;
  auto record = std::make_unique<ListMailRecord>();
  // Without --follow the loop ends after the first whole record. With it, the loop ends only at a
  // closing record or when a connect fails, as after the watch closes the server.
  while (!closed && (follow || received == 0)) {
    if (!Nmp_Connect(server)) break;
    Nmp_SetTimeout(server, kExchangeLimitMs);
    DWORD moved = 0;
    // Only a read of exactly one record counts, and a whole record is acknowledged by sending back
    // its first four bytes. A short read is dropped without resetting the watch's timer.
    bool whole = Nmp_Read(server, record.get(), sizeof *record, &moved) && moved == sizeof *record;
    if (whole) Nmp_Write(server, record.get(), 4, &moved);
    Nmp_DisConnect(server);
    if (!whole) continue;
    watch.Arrived();
    ++received;
    WriteOut(VekList_FormatRecord(*record));
    closed = record->kind == kListMailKindClosing;
  }
  // After a closing record no unsubscribe is sent.
  if (!closed) Request(list_pipe, kListMailUnsubscribe, net_id);
  // In follow mode, a timeout after at least one record still exits 0.
  if (received == 0) {
    Kernel_PrintError("veklist", "nothing arrived from " + list_pipe + " in " + std::to_string(seconds) + " seconds");
    return 1;
  }
  return 0;
}
