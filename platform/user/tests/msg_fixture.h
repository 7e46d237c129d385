// A run directory of its own (usertest::UserTest) and a window class whose
// WM_USER messages go to a handler the test sets, for the message core's
// tests. Each test runs its threads afresh, so no queue carries anything from
// one test to the next.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"

namespace msgtest {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline Handler& handler() {
  static Handler h;
  return h;
}

// What the windows saw, in order (any thread).
struct Journal {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

inline Journal& journal() {
  static Journal j;
  return j;
}

inline LRESULT testProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      journal().add("paint");
      return 0;
    }
    case WM_TIMER:
      journal().add("timer " + std::to_string(wp));
      KillTimer(hwnd, wp);
      return 0;
  }
  if (msg >= WM_USER && msg < WM_APP && handler()) return handler()(hwnd, msg, wp, lp);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class MsgTest : public usertest::UserTest {
 protected:
  MsgTest() : UserTest("msgtest") {}
  void SetUp() override {
    UserTest::SetUp();
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = testProc;
      wc.lpszClassName = "VekMsgTestWindow";
      registered = RegisterClassExA(&wc) != 0;
    }
    handler() = nullptr;
    journal().take();
  }
  void TearDown() override {
    handler() = nullptr;
    UserTest::TearDown();
  }
  static HWND makeWindow(DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowExA(0, "VekMsgTestWindow", "msg test", style, 10, 10, 200, 100, 0, 0, 0, nullptr);
  }
};

}  // namespace msgtest
