// Posted-message throughput of the window layer against baselines of the
// same run:
//  (a) PostMessage + GetMessage + DispatchMessage in one thread against a
//      mutex-guarded std::deque of the same records (push, pop, call);
//      goal: at most 4 times the baseline's time.
//  (b) posts to a window of another process (acknowledged every 1000 by a
//      post back) against raw write()s and whole-record read()s of records
//      of the same size over an AF_UNIX stream socket pair (acknowledged
//      every 1000 by a byte back); goal: at most 3 times.
// The second process is forked at start, before anything of the layer runs.
// The time of DispatchMessage includes the window core's CallLocalProc.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "bench/bench_fd.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

constexpr int kLocalCount = 200000;
constexpr int kRemoteCount = 100000;
constexpr int kBatch = 1000;
constexpr int kRounds = 5;
constexpr size_t kRecordBytes = 48;  // a posted record on the wire: header and numbers
constexpr UINT kWork = WM_USER + 1;
constexpr UINT kBatchEnd = WM_USER + 2;
constexpr UINT kAck = WM_USER + 3;
constexpr UINT kStop = WM_USER + 4;

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

volatile uint64_t g_sink = 0;

LRESULT countingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kWork) {
    g_sink = g_sink + wp;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND g_ackTo = 0;

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kWork:
      g_sink = g_sink + wp;
      return 0;
    case kBatchEnd:
      PostMessageA(g_ackTo, kAck, 0, 0);
      return 0;
    case kStop:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND makeWindow(const char* className, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassExA(&wc);
  return CreateWindowExA(0, className, className, WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
}

// The forked process: the raw socket reader, then the window peer.
int childMain(int rawFd, int toParent, int fromParent) {
  char record[kRecordBytes];
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kRemoteCount; ++i) {
      if (!Bench_ReadAll(rawFd, record, sizeof record)) return 1;
      g_sink = g_sink + static_cast<unsigned char>(record[8]);
      if ((i + 1) % kBatch == 0 && !Bench_WriteAll(rawFd, "a", 1)) return 1;
    }
  }
  MSG msg;
  PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE);
  HWND window = makeWindow("VekBenchPeer", peerProc);
  if (!Bench_ReadAll(fromParent, &g_ackTo, sizeof g_ackTo)) return 1;
  if (!Bench_WriteAll(toParent, &window, sizeof window)) return 1;
  while (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  DestroyWindow(window);
  return 0;
}

double localBaseline() {
  std::mutex mutex;
  std::deque<MSG> queue;
  double start = nowSeconds();
  for (int i = 0; i < kLocalCount; ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(MSG{1, kWork, static_cast<WPARAM>(i), 0, 0, POINT{0, 0}});
    }
    MSG m;
    {
      std::lock_guard<std::mutex> lock(mutex);
      m = queue.front();
      queue.pop_front();
    }
    WNDPROC volatile proc = countingProc;
    proc(m.hwnd, m.message, m.wParam, m.lParam);
  }
  return nowSeconds() - start;
}

double localMessages(HWND window) {
  double start = nowSeconds();
  MSG m;
  for (int i = 0; i < kLocalCount; ++i) {
    PostMessageA(window, kWork, static_cast<WPARAM>(i), 0);
    GetMessageA(&m, 0, 0, 0);
    DispatchMessageA(&m);
  }
  return nowSeconds() - start;
}

double remoteBaseline(int fd) {
  char record[kRecordBytes] = {};
  char ack;
  double start = nowSeconds();
  for (int i = 0; i < kRemoteCount; ++i) {
    record[8] = static_cast<char>(i);
    Bench_WriteAll(fd, record, sizeof record);
    if ((i + 1) % kBatch == 0) Bench_ReadAll(fd, &ack, 1);
  }
  return nowSeconds() - start;
}

double remoteMessages(HWND peer) {
  double start = nowSeconds();
  MSG m;
  for (int i = 0; i < kRemoteCount; ++i) {
    PostMessageA(peer, kWork, static_cast<WPARAM>(i), 0);
    if ((i + 1) % kBatch == 0) {
      PostMessageA(peer, kBatchEnd, 0, 0);
      while (GetMessageA(&m, 0, 0, 0) > 0 && m.message != kAck) DispatchMessageA(&m);
    }
  }
  return nowSeconds() - start;
}

double best(double a, double b) { return a < b ? a : b; }

}  // namespace

int main() {
  char tmpl[] = "/tmp/vek-uibench-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  ::setenv("VEK_RUNDIR", tmpl, 1);
  int raw[2], up[2], down[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, raw) != 0 || ::pipe(up) != 0 || ::pipe(down) != 0) return 1;
  pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    ::close(raw[0]);
    ::_exit(childMain(raw[1], up[1], down[0]));
  }
  ::close(raw[1]);
  // The layer runs its listener thread from the first queue on; the
  // baselines run in the same many-threaded process (glibc's mutexes take a
  // cheaper path while a process has one thread).
  MSG first;
  PeekMessageA(&first, 0, 0, 0, PM_NOREMOVE);

  double rawTime = 1e9;
  for (int round = 0; round < kRounds; ++round) rawTime = best(rawTime, remoteBaseline(raw[0]));

  HWND local = makeWindow("VekBenchLocal", countingProc);
  double dequeTime = 1e9, localTime = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    dequeTime = best(dequeTime, localBaseline());
    localTime = best(localTime, localMessages(local));
  }

  HWND peer = 0;
  if (!Bench_WriteAll(down[1], &local, sizeof local) || !Bench_ReadAll(up[0], &peer, sizeof peer)) return 1;
  double remoteTime = 1e9;
  for (int round = 0; round < kRounds; ++round) remoteTime = best(remoteTime, remoteMessages(peer));
  PostMessageA(peer, kStop, 0, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  DestroyWindow(local);
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);

  double localRatio = localTime / dequeTime;
  double remoteRatio = remoteTime / rawTime;
  std::printf("in one thread:  %8.1f ns/message, deque baseline %6.1f ns: ratio %.2f (goal <= 4)\n",
              localTime / kLocalCount * 1e9, dequeTime / kLocalCount * 1e9, localRatio);
  std::printf("other process:  %8.1f ns/message, socket baseline %6.1f ns: ratio %.2f (goal <= 3)\n",
              remoteTime / kRemoteCount * 1e9, rawTime / kRemoteCount * 1e9, remoteRatio);
  bool met = localRatio <= 4.0 && remoteRatio <= 3.0;
  std::printf("%s\n", met ? "goals met" : "GOALS NOT MET");
  return met ? 0 : 1;
}
