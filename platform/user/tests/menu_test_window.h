// A temporary run directory and a window that records what it is sent,
// for the menu, box and shell tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/user/message.h"
#include "platform/user/user_internal.h"
#include "platform/user/window.h"

namespace menutest {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Seen>& seen() {
  static std::vector<Seen> list;
  return list;
}

// Messages of the menu loop and commands are recorded; a handler may be set
// to change menus while they are prepared.
inline void (*&onInitMenuPopup())(HMENU) {
  static void (*handler)(HMENU) = nullptr;
  return handler;
}

inline LRESULT recorderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_DROPFILES:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      seen().push_back(Seen{msg, wp, lp});
      break;
    default:
      if (msg >= WM_USER && msg < WM_APP) seen().push_back(Seen{msg, wp, lp});
      break;
  }
  if (msg == WM_INITMENUPOPUP && onInitMenuPopup()) onInitMenuPopup()(static_cast<HMENU>(wp));
  // A system command is only recorded: closing belongs to the test.
  if (msg == WM_SYSCOMMAND) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-menutest-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::setenv("VEK_RUNDIR", dir_.c_str(), 1);
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = recorderProc;
      wc.lpszClassName = "VekMenuTestWindow";
      registered = RegisterClassExA(&wc) != 0;
    }
    seen().clear();
    onInitMenuPopup() = nullptr;
    // The window core registers the menu bar's parts with the system
    // classes; said again here so these tests do not hang on the order.
    user::RegisterMenuBarParts();
  }
  void TearDown() override {
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    onInitMenuPopup() = nullptr;
    ::unsetenv("VEK_RUNDIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  HWND makeWindow(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, DWORD exStyle = 0) {
    HWND w = CreateWindowExA(exStyle, "VekMenuTestWindow", "menu test", style, 10, 10, 300, 200, 0, 0, 0, nullptr);
    if (w) windows_.push_back(w);
    return w;
  }
  // The posted messages of this thread for the window, taken off the queue.
  std::vector<MSG> posted(HWND w) {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, w, 0, 0, PM_REMOVE)) out.push_back(m);
    return out;
  }
  static std::vector<UINT> sentKinds() {
    std::vector<UINT> out;
    for (const Seen& s : seen()) out.push_back(s.message);
    return out;
  }
  std::string dir_;
  std::vector<HWND> windows_;
};

}  // namespace menutest
