// A run directory of its own and a recording window class for the window
// core's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace wintest {

// Messages seen by windows of the recording class: "name:MSG".
inline std::vector<std::string>& Seen() {
  static std::vector<std::string> v;
  return v;
}

inline const char* MsgName(UINT m) {
  switch (m) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_ENABLE: return "ENABLE";
    case WM_WINDOWPOSCHANGING: return "POSCHANGING";
    case WM_WINDOWPOSCHANGED: return "POSCHANGED";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_CLOSE: return "CLOSE";
    case WM_PAINT: return "PAINT";
    case WM_ACTIVATE: return "ACTIVATE";
    default: return nullptr;
  }
}

// The window text names the window in the record; WM_CREATE answers the
// create parameter when it is not null (-1 fails creation).
inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (const char* name = MsgName(msg)) {
    char text[64] = "";
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      std::snprintf(text, sizeof text, "%s", cs->lpszName ? cs->lpszName : "");
    } else {
      DefWindowProcA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    }
    Seen().push_back(std::string(text) + ":" + name);
  }
  if (msg == WM_CREATE) {
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    if (cs->lpCreateParams) return reinterpret_cast<LRESULT>(cs->lpCreateParams);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

constexpr const char* kClass = "WinCoreRecorder";

class WinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One run folder for every suite of the binary, removed when it ends.
    struct RunFolder {
      std::string path;
      RunFolder() {
        char tmpl[] = "/tmp/vek-wintest-XXXXXX";
        path = mkdtemp(tmpl);
      }
      ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    };
    static RunFolder dir;
    setenv("VEK_RUNDIR", dir.path.c_str(), 1);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.cbWndExtra = 16;
    wc.hbrBackground = COLOR_BTNFACE + 1;
    wc.lpszClassName = kClass;
    RegisterClassExA(&wc);
  }
  void SetUp() override { Seen().clear(); }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
  }
  HWND Make(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = 0, int id = 0,
            int x = 10, int y = 10, int w = 200, int h = 100) {
    HWND hwnd = CreateWindowExA(0, kClass, title, style, x, y, w, h, parent,
                                static_cast<HMENU>(id), 0, nullptr);
    if (hwnd) made_.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> made_;
};

}  // namespace wintest
