// Job reception: a sender thread throws 1-sheet jobs (a 2048-byte print
// sheet and a 100 KB drawing, one connection per job) at the job pipe's
// reception in this process, whose window adds each job to the reservation
// list and finishes it. Sheets per second are measured with the flushes as
// shipped and without them (the test seam), against the same bytes in the
// same call sizes over a bare AF_UNIX socketpair per job, in the same run;
// and without flushes with 5,000 jobs already queued against the empty
// list; each figure the median of five rounds. Lines for scripts:
//   job_reception_noflush_vs_socket <ratio> target 0.2
//   job_reception_5000_queued_vs_empty <ratio> target 0.7
//   job_reception_flush_vs_socket <ratio> (no target: the disk decides)
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/jobs/queue_list.h"
#include "spooler/jobs/throw_control.h"
#include "spooler/jobs/throw_remote.h"

namespace {

constexpr size_t kBlock = 2048;
constexpr size_t kDrawingBytes = 100 * 1024;
constexpr long kMachine = 101;
constexpr int kRounds = 5;

std::string g_spool, g_ps, g_drawing;  // suite paths of the sources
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

// Sheets per second through the reception, `jobs` jobs.
double ReceptionRate(HWND window, int jobs, bool flush) {
  VekQueue_SetFlushes(flush);
  ThrowControl_SetFlushes(flush);
  if (!ThrowControlInit(kMachine) || !ThrowControl_Start(window)) return 0;
  VekThrowHeader header{};
  std::memcpy(header.tag, "HEADINF", 8);
  header.destination = 1;
  header.control = kVekThrowFromSpooler;
  header.sheet_kind = kVekSheetDrawing;
  std::strcpy(reinterpret_cast<char*>(header.record_head + 81), "BENCH");
  header.file_count = 2;
  header.sheet_count = 1;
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

// The middle of the rounds' figures; 1 for a measure not taken, 0 when a
// round failed.
double Median(std::vector<double> rates) {
  if (rates.empty()) return 1;
  std::sort(rates.begin(), rates.end());
  return rates.front() <= 0 ? 0 : rates[rates.size() / 2];
}

bool ReadAll(int fd, char* p, size_t n) {
  while (n) {
    ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}
bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t r = ::write(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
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
      bool ok = ReadAll(fd, buffer.data(), kBlock) && ReadAll(fd, buffer.data(), kBlock) &&
                ReadAll(fd, buffer.data(), kBlock) && ReadAll(fd, buffer.data(), kBlock);
      for (size_t left = data_blocks; ok && left > 0;) {
        size_t n = left < 32 ? left : 32;
        ok = ReadAll(fd, buffer.data(), n * kBlock);
        left -= n;
      }
      int32_t reply = 0;
      if (ok) WriteAll(fd, reinterpret_cast<char*>(&reply), 4);
    });
    bool ok = WriteAll(fds[0], run.data(), kBlock) && WriteAll(fds[0], run.data(), kBlock) &&
              WriteAll(fds[0], run.data(), kBlock) && WriteAll(fds[0], run.data(), kBlock);
    for (size_t left = data_blocks; ok && left > 0;) {
      size_t n = left < 32 ? left : 32;
      ok = WriteAll(fds[0], run.data(), n * kBlock);
      left -= n;
    }
    int32_t reply;
    ok = ok && ReadAll(fds[0], reinterpret_cast<char*>(&reply), 4);
    receiver.join();
    ::close(fds[0]);
    ::close(fds[1]);
    if (!ok) return 0;
  }
  return jobs / (Now() - start);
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

}  // namespace

int main(int argc, char** argv) {
  int jobs = argc > 1 ? std::atoi(argv[1]) : 300;
  if (jobs < 10) jobs = 10;
  // A second argument runs one measure alone (for a profiler): socket,
  // flushed, unflushed or queued.
  const std::string only = argc > 2 ? argv[2] : "";
  auto runs = [&](const char* name) { return only.empty() || only == name; };
  char pattern[] = "/tmp/vek-jobbench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  std::string dir = pattern;
  std::ofstream(dir + "/vek.conf") << "[drives]\nC = .\n";
  std::filesystem::create_directories(dir + "/run");
  std::filesystem::create_directories(dir + "/spool/101");
  std::filesystem::create_directories(dir + "/src");
  setenv("VEK_ROOT", dir.c_str(), 1);
  setenv("VEK_RUNDIR", (dir + "/run").c_str(), 1);
  Kernel_ConfigReload();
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

  // Each figure is the median of its rounds, the socket's and the
  // reception's taken in turn: a busy moment of the machine slows one round,
  // not the figure. A single measure (for a profiler) runs once. The flushed
  // rounds come last, on the emptied list: the files they sync and delete
  // keep the file system busy for a while after them.
  const int rounds = only.empty() ? kRounds : 1;
  std::vector<double> socket_rates, flushed_rates, unflushed_rates, queued_rates;
  for (int r = 0; r < rounds; ++r) {
    if (runs("socket")) socket_rates.push_back(SocketRate(jobs));
    if (runs("unflushed")) unflushed_rates.push_back(ReceptionRate(window, jobs, false));
  }
  if (runs("queued")) {
    const bool filled = Prefill(5000);
    for (int r = 0; r < rounds; ++r) queued_rates.push_back(filled ? ReceptionRate(window, jobs, false) : 0);
    while (VekQueue_Count() > 0) VekQueue_Delete(VekQueue_Count());
  }
  for (int r = 0; r < rounds && runs("flushed"); ++r) flushed_rates.push_back(ReceptionRate(window, jobs, true));
  const double socket_rate = Median(socket_rates), flushed = Median(flushed_rates),
               unflushed = Median(unflushed_rates), queued = Median(queued_rates);
  VekQueue_Free();
  std::filesystem::remove_all(dir);

  std::printf("socketpair %.0f sheets/s, flushed %.0f, unflushed %.0f, with 5000 queued %.0f\n", socket_rate,
              flushed, unflushed, queued);
  if (socket_rate <= 0 || flushed <= 0 || unflushed <= 0 || queued <= 0) {
    std::fprintf(stderr, "job_reception: a run failed\n");
    return 1;
  }
  std::printf("job_reception_noflush_vs_socket %.3f target 0.2\n", unflushed / socket_rate);
  std::printf("job_reception_5000_queued_vs_empty %.3f target 0.7\n", queued / unflushed);
  std::printf("job_reception_flush_vs_socket %.3f\n", flushed / socket_rate);
  return 0;
}
