#include <time.h>

#include <thread>

#include "outside/outputprogs/standin.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// A monotonic clock in milliseconds, so a change of the wall-clock time cannot lengthen or cut
// short the wait.
long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

LRESULT RovaProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

}  // namespace

bool Standin_ShowAndAwaitHide(const char* title, int timeout_ms) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RovaProc;
  wc.lpszClassName = "VekRova2StandIn";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowA(wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, 0, 0, 0,
                            nullptr);
  if (!hwnd) return false;
  // The driver hides the window from its own process: the request arrives
  // as a message, so the queue is pumped while waiting.
  const long long deadline = NowMs() + timeout_ms;
  bool hidden = false;
  while (!hidden && NowMs() < deadline) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    hidden = !IsWindowVisible(hwnd);
    // The queue is drained before each visibility check, then the loop sleeps 20 ms; a 5000 ms
    // timeout gives roughly 250 checks.
    if (!hidden) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  DestroyWindow(hwnd);
  return hidden;
}
