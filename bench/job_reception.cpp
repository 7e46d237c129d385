// Job reception: a sender thread throws 1-sheet jobs (a 2048-byte print
// sheet and a 100 KB drawing, one connection per job) at the job pipe's
// reception in this process, whose window adds each job to the reservation
// list and finishes it. Sheets per second are measured with the flushes as
// shipped and without them (the test seam), against the same bytes in the
// same call sizes over a bare AF_UNIX socketpair per job, in the same run;
// and without flushes with 5,000 jobs already queued against the empty
// list. Every reception round runs beside a socket round (nine pairs after
// a warm-up pair; five for the flushed rounds); a ratio to the socket is the
// median of the pairs' ratios. The queued list lives in a child process of
// this program, so that each of its rounds runs right beside a round on the
// empty list; its figure is the median of those pairs' ratios. Lines for
// scripts:
//   job_reception_noflush_vs_socket <ratio> target 0.2
//   job_reception_5000_queued_vs_empty <ratio> target 0.8
//   job_reception_flush_vs_socket <ratio> (no target: the disk decides)
//   job_reception_silent_delay <seconds> target 1
// The last is the delay eight programs that connect to the job pipe and
// say nothing cause the job thrown right after them: the median over pairs
// of a job behind them and one behind none.
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_fd.h"
#include "bench/bench_median.h"
#include "bench/bench_sample.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/pipes.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_control.h"
#include "spooler/transfer/throw_remote.h"

extern char** environ;

namespace {

constexpr size_t kBlock = 2048;
constexpr size_t kDrawingBytes = 100 * 1024;
constexpr long kMachine = 101;
constexpr int kRounds = 9;         // counted pairs of the measures with targets
constexpr int kFlushedRounds = 5;  // the disk-bound measure, slow and without target
constexpr int kSilentRounds = 5;   // pairs of jobs behind silent connections and without
constexpr int kSilent = 8;         // silent connections before each job

std::string g_spool, g_ps, g_drawing;  // suite paths of the sources
std::string g_pipe;                    // the job pipe's socket (native)
int g_target = 0, g_done = 0;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != 0x400) return DefWindowProcA(window, message, wparam, lparam);
  auto* job = reinterpret_cast<VekSheetJob*>(lparam);
  if (VekQueue_Add(window, job)) VekQueue_Delete(VekQueue_Count());
  else VekQueue_Discard(job);
  if (++g_done >= g_target) PostQuitMessage(0);
  return 0;
}

// The sender's side of one job through the suite's calls.
bool ThrowOne(const VekThrowHeader& header) {
  VekThrowSession session;
  if (!VekThrow_Open(&session, "", kMachine)) return false;
  bool ok = VekThrow_SendHeader(&session, &header);
  for (int i = 0; ok && i < 2; ++i) {
    VekThrowFileHeader file{};
    std::memcpy(file.tag, "FILEINF", 8);
    std::snprintf(file.path, sizeof file.path, "%s", i == 0 ? g_ps.c_str() : g_drawing.c_str());
    file.file_id = static_cast<int16_t>(i == 0 ? kThrowPrintSheet : kThrowDrawing);
    ok = VekThrow_SendFile(&session, &file);
  }
  ok = ok && VekThrow_ReadReply(&session);
  VekThrow_Close(&session);
  return ok;
}

// The header of every job thrown: one drawing sheet of two files.
VekThrowHeader JobHeader() {
  VekThrowHeader header{};
  std::memcpy(header.tag, "HEADINF", 8);
  header.destination = 1;
  header.control = kVekThrowFromSpooler;
  header.sheet_kind = kVekSheetDrawing;
  std::strcpy(reinterpret_cast<char*>(header.record_head + 81), "BENCH");
  header.file_count = 2;
  header.sheet_count = 1;
  return header;
}

// Sheets per second through the reception, `jobs` jobs.
double ReceptionRate(HWND window, int jobs, bool flush) {
  VekQueue_SetFlushes(flush);
  ThrowControl_SetFlushes(flush);
  if (!ThrowControlInit(kMachine) || !ThrowControl_Start(window)) return 0;
  const VekThrowHeader header = JobHeader();
  g_target = jobs;
  g_done = 0;
  bool failed = false;
  double start = Now();
  std::thread sender([&] {
    for (int i = 0; i < jobs; ++i) {
      if (!ThrowOne(header)) {
        failed = true;
        PostMessageA(window, 0x12, 0, 0);  // WM_QUIT's number: end the loop
        return;
      }
    }
  });
  MSG message;
  while (GetMessageA(&message, 0, 0, 0) > 0) DispatchMessageA(&message);
  double seconds = Now() - start;
  sender.join();
  ThrowControl_Stop();
  return failed ? 0 : jobs / seconds;
}

// The same blocks in the same call sizes over a bare socketpair per job:
// header, print-sheet header and block, drawing header and its 50 blocks in
// runs of 32, the reply.
double SocketRate(int jobs) {
  const size_t data_blocks = (kDrawingBytes + kBlock - 1) / kBlock;
  std::vector<char> run(32 * kBlock, 1);
  double start = Now();
  for (int i = 0; i < jobs; ++i) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    std::thread receiver([fd = fds[1], data_blocks] {
      std::vector<char> buffer(32 * kBlock);
      bool ok = Bench_ReadAll(fd, buffer.data(), kBlock) && Bench_ReadAll(fd, buffer.data(), kBlock) &&
                Bench_ReadAll(fd, buffer.data(), kBlock) && Bench_ReadAll(fd, buffer.data(), kBlock);
      for (size_t left = data_blocks; ok && left > 0;) {
        size_t n = left < 32 ? left : 32;
        ok = Bench_ReadAll(fd, buffer.data(), n * kBlock);
        left -= n;
      }
      int32_t reply = 0;
      if (ok) Bench_WriteAll(fd, &reply, 4);
    });
    bool ok = Bench_WriteAll(fds[0], run.data(), kBlock) && Bench_WriteAll(fds[0], run.data(), kBlock) &&
              Bench_WriteAll(fds[0], run.data(), kBlock) && Bench_WriteAll(fds[0], run.data(), kBlock);
    for (size_t left = data_blocks; ok && left > 0;) {
      size_t n = left < 32 ? left : 32;
      ok = Bench_WriteAll(fds[0], run.data(), n * kBlock);
      left -= n;
    }
    int32_t reply;
    ok = ok && Bench_ReadAll(fds[0], &reply, 4);
    receiver.join();
    ::close(fds[0]);
    ::close(fds[1]);
    if (!ok) return 0;
  }
  return jobs / (Now() - start);
}

// Seconds one job takes through the reception when `silent` programs have
// just connected to the job pipe and say nothing (flushes off), the mean of
// `repeats` jobs, each behind silent connections of its own that close once
// the job is in; -1 when a job failed.
double SilentJobSeconds(HWND window, int silent, int repeats) {
  VekQueue_SetFlushes(false);
  ThrowControl_SetFlushes(false);
  if (!ThrowControlInit(kMachine) || !ThrowControl_Start(window)) return -1;
  const VekThrowHeader header = JobHeader();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", g_pipe.c_str());
  bool failed = false;
  double total = 0;
  for (int r = 0; r < repeats && !failed; ++r) {
    std::vector<int> quiet;
    for (int i = 0; i < silent && !failed; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      failed = fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
      if (fd >= 0) quiet.push_back(fd);
    }
    g_target = 1;
    g_done = 0;
    const double start = Now();
    std::thread sender([&] {
      if (!failed && ThrowOne(header)) return;
      failed = true;
      PostMessageA(window, 0x12, 0, 0);  // WM_QUIT's number: end the loop
    });
    MSG message;
    while (GetMessageA(&message, 0, 0, 0) > 0) DispatchMessageA(&message);
    total += Now() - start;
    sender.join();
    for (int fd : quiet) ::close(fd);
  }
  ThrowControl_Stop();
  return failed ? -1 : total / repeats;
}

// Fills the list with n queued jobs (their files made by the list itself).
bool Prefill(int n) {
  VekQueue_SetFlushes(false);
  for (int i = 0; i < n; ++i) {
    auto* job = new VekSheetJob;
    VekSheetRecord* record = job->AddSheet();
    char drawing[MAX_PATH], ps[MAX_PATH];
    if (!VekQueue_NewSheetPaths(drawing, ps)) return false;
    VekSheet_SetDrawingPath(record, drawing);
    VekSheet_SetSheetName(record, "QUEUED");
    record->print.output_code = kVekSheetDrawing;
    record->print.machine_id = kMachine;
    if (!VekQueue_Add(0, job)) return false;
  }
  return true;
}

// A reception measure's rounds, each beside a socket round.
struct Paired {
  std::vector<double> rates, socket, ratios;
  bool failed = false;
};

double Lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double Highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// One round not counted first (threads, caches and the file system's
// folder blocks warm), then rounds pairs; which side goes first alternates,
// so a drift of the machine's speed within a pair favours neither.
template <class Measure>
Paired PairedRounds(int jobs, int rounds, Measure reception) {
  Paired paired;
  for (int r = -1; r < rounds && !paired.failed; ++r) {
    double socket = 0, rate = 0;
    if (r % 2 == 0) {
      socket = SocketRate(jobs);
      rate = reception();
    } else {
      rate = reception();
      socket = SocketRate(jobs);
    }
    paired.failed = socket <= 0 || rate <= 0;
    if (r < 0 || paired.failed) continue;
    paired.rates.push_back(rate);
    paired.socket.push_back(socket);
    paired.ratios.push_back(rate / socket);
  }
  return paired;
}

// A child of this program holding a list of 5,000 queued jobs, which runs
// one reception round on it whenever asked (a line on its standard input)
// and answers with the rate (a line on its standard output).
class QueuedList {
 public:
  explicit QueuedList(int jobs) {
    int to[2], from[2];
    if (::pipe(to) != 0) return;
    if (::pipe(from) != 0) {
      ::close(to[0]);
      ::close(to[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    posix_spawn_file_actions_addclose(&actions, to[1]);
    posix_spawn_file_actions_addclose(&actions, from[0]);
    std::string count = std::to_string(jobs), mode = "queued-rounds";
    char* args[] = {const_cast<char*>("job_reception"), count.data(), mode.data(), nullptr};
    if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, args, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to[0]);
    ::close(from[1]);
    ask_ = ::fdopen(to[1], "w");
    answer_ = ::fdopen(from[0], "r");
  }
  ~QueuedList() {
    if (ask_) std::fclose(ask_);  // end of input: the child cleans up and ends
    if (answer_) std::fclose(answer_);
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  // One round's sheets per second, 0 when the child failed.
  double Round() {
    if (pid_ <= 0 || !ask_ || !answer_) return 0;
    std::fputs("r\n", ask_);
    std::fflush(ask_);
    double rate = 0;
    return std::fscanf(answer_, "%lf", &rate) == 1 ? rate : 0;
  }

 private:
  pid_t pid_ = -1;
  FILE* ask_ = nullptr;
  FILE* answer_ = nullptr;
};

// Rounds on the empty list in this process, each beside a round on the
// queued list of the child, the first pair not counted; which side goes
// first alternates. The ratios are queued over empty.
Paired QueuedPairs(HWND window, int jobs, int rounds) {
  Paired paired;
  QueuedList queued(jobs);
  for (int r = -1; r < rounds && !paired.failed; ++r) {
    double empty = 0, full = 0;
    if (r % 2 == 0) {
      empty = ReceptionRate(window, jobs, false);
      full = queued.Round();
    } else {
      full = queued.Round();
      empty = ReceptionRate(window, jobs, false);
    }
    paired.failed = empty <= 0 || full <= 0;
    if (r < 0 || paired.failed) continue;
    paired.rates.push_back(full);
    paired.socket.push_back(empty);
    paired.ratios.push_back(full / empty);
  }
  return paired;
}

}  // namespace

int main(int argc, char** argv) {
  int jobs = argc > 1 ? std::atoi(argv[1]) : 300;
  if (jobs < 10) jobs = 10;
  // A second argument runs one measure alone (for a profiler): socket,
  // flushed, unflushed or queued.
  const std::string only = argc > 2 ? argv[2] : "";
  // The root goes where TMPDIR says (else /tmp): the file system decides
  // what a created and deleted file costs.
  const char* tmp = std::getenv("TMPDIR");
  std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/vek-jobbench-XXXXXX";
  std::vector<char> pattern_buffer(made.begin(), made.end());
  pattern_buffer.push_back('\0');
  char* pattern = pattern_buffer.data();
  if (!::mkdtemp(pattern)) {
    std::fprintf(stderr, "job_reception: cannot make a folder %s: %s\n", made.c_str(), std::strerror(errno));
    return 1;
  }
  std::string dir = pattern;
  // A suite root as `vekroot init` makes it, so the reception reads the
  // machine's definition as a spooler's does.
  setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
  g_pipe = dir + "/run/" + Kernel_PipeFileName(kVekThrowPipePrefix + std::to_string(kMachine));
  std::filesystem::create_directories(dir + "/run");
  std::string message;
  if (VekRoot_Init((dir + "/root").c_str(), &message) != 0) {
    std::fprintf(stderr, "job_reception: %s\n", message.c_str());
    return 1;
  }
  dir += "/root";
  setenv("VEK_ROOT", dir.c_str(), 1);
  Kernel_ConfigReload();
  std::filesystem::create_directories(dir + "/spool/101");
  std::filesystem::create_directories(dir + "/src");
  std::ofstream(dir + "/src/A.PS", std::ios::binary) << std::string(kBlock, '\0');
  std::ofstream(dir + "/src/A.001", std::ios::binary) << std::string(kDrawingBytes, '\0');
  g_ps = "C:\\src\\A.PS";
  g_drawing = "C:\\src\\A.001";
  VekQueue_Configure(kMachine, (dir + "/spool/101").c_str(), 0, "PLT");
  ThrowControl_SetReporter([](const std::string& text) { std::fprintf(stderr, "job_reception: %s\n", text.c_str()); });

  WNDCLASSA window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.lpszClassName = "VekJobBench";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "VekJobBench", "bench", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);

  // The queued list of the paired measure: rounds on request until the
  // parent closes the pipe.
  if (only == "queued-rounds") {
    const bool ok = Prefill(5000);
    char line[16];
    while (ok && std::fgets(line, sizeof line, stdin)) {
      std::printf("%.3f\n", ReceptionRate(window, jobs, false));
      std::fflush(stdout);
    }
    while (VekQueue_Count() > 0) VekQueue_Delete(VekQueue_Count());
    VekQueue_Free();
    std::filesystem::remove_all(pattern);
    return ok ? 0 : 1;
  }

  // A single measure (for a profiler) runs once, unpaired.
  if (!only.empty()) {
    double rate = 0;
    if (only == "socket") rate = SocketRate(jobs);
    else if (only == "unflushed") rate = ReceptionRate(window, jobs, false);
    else if (only == "flushed") rate = ReceptionRate(window, jobs, true);
    else if (only == "queued") rate = Prefill(5000) ? ReceptionRate(window, jobs, false) : 0;
    while (VekQueue_Count() > 0) VekQueue_Delete(VekQueue_Count());
    VekQueue_Free();
    std::filesystem::remove_all(pattern);
    std::printf("%s %.0f sheets/s\n", only.c_str(), rate);
    return rate > 0 ? 0 : 1;
  }

  // Every reception round is paired with a socket round next to it, so
  // whatever else the machine does at that moment slows both; the figures
  // against the socket are the medians of the pairs' ratios. The unflushed
  // and queued measures have targets and come first. A list cannot be
  // empty and full in turn, so the queued rounds run in a child that holds
  // the full list, each beside a round on this process's empty list: rounds
  // measured apart in time on a busy machine differ by more than the list
  // does. The flushed rounds come last: the files they sync and delete keep
  // the file system busy for a while after them.
  Paired unflushed = PairedRounds(jobs, kRounds, [&] { return ReceptionRate(window, jobs, false); });
  Paired queued = QueuedPairs(window, jobs, kRounds);
  Paired flushed = PairedRounds(jobs, kFlushedRounds, [&] { return ReceptionRate(window, jobs, true); });
  // A job behind eight silent connections against one behind none, in
  // pairs whose first side alternates; the figure is the median of the
  // pairs' differences. A job alone takes about a millisecond: a sample is
  // as many jobs as make one without silent connections last 20 ms.
  const int repeats = Bench_RepeatsFor([&] { return std::max(SilentJobSeconds(window, 0, 1), 1e-3); },
                                       kBenchMinSample, 200);
  std::vector<double> delays, alone;
  bool silent_failed = false;
  for (int r = 0; r < kSilentRounds && !silent_failed; ++r) {
    double plain = 0, behind = 0;
    if (r % 2 == 0) {
      plain = SilentJobSeconds(window, 0, repeats);
      behind = SilentJobSeconds(window, kSilent, repeats);
    } else {
      behind = SilentJobSeconds(window, kSilent, repeats);
      plain = SilentJobSeconds(window, 0, repeats);
    }
    silent_failed = plain < 0 || behind < 0;
    delays.push_back(behind - plain);
    alone.push_back(plain);
  }
  VekQueue_Free();
  std::filesystem::remove_all(pattern);

  if (unflushed.failed || queued.failed || flushed.failed || queued.ratios.empty() || silent_failed) {
    std::fprintf(stderr, "job_reception: a run failed\n");
    return 1;
  }
  const double unflushed_ratio = Bench_Median(unflushed.ratios);
  const double queued_ratio = Bench_Median(queued.ratios);
  std::printf("socketpair %.0f sheets/s, flushed %.0f, unflushed %.0f, with 5000 queued %.0f (medians of %d rounds "
              "of %d jobs)\n",
              Bench_Median(unflushed.socket), Bench_Median(flushed.rates), Bench_Median(unflushed.rates),
              Bench_Median(queued.rates), kRounds, jobs);
  std::printf("unflushed vs socket by round: %.3f .. %.3f\n", Lowest(unflushed.ratios), Highest(unflushed.ratios));
  std::printf("job_reception_noflush_vs_socket %.3f target 0.2\n", unflushed_ratio);
  std::printf("job_reception_5000_queued_vs_empty %.3f target 0.8\n", queued_ratio);
  std::printf("job_reception_flush_vs_socket %.3f\n", Bench_Median(flushed.ratios));
  std::printf("a job alone %.1f ms; behind %d silent connections %.1f ms later (medians of %d pairs of %d jobs)\n",
              Bench_Median(alone) * 1e3, kSilent, Bench_Median(delays) * 1e3, kSilentRounds, repeats);
  std::printf("job_reception_silent_delay %.3f target 1\n", Bench_Median(delays));
  return 0;
}
