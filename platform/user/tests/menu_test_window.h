// A temporary run directory and a window that records what it is sent,
// for the menu, box and shell tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/message.h"
#include "platform/user/tests/user_test_env.h"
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

class WindowTest : public usertest::UserTest {
 protected:
  WindowTest() : UserTest("menutest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UserTest::SetUp());
    usertest::RegisterTestClass("VekMenuTestWindow", recorderProc);
    seen().clear();
    onInitMenuPopup() = nullptr;
    // The window core registers the menu bar's parts with the system
    // classes; said again here so these tests do not hang on the order.
    user::RegisterMenuBarParts();
  }
  void TearDown() override {
    UserTest::TearDown();
    onInitMenuPopup() = nullptr;
  }
  HWND makeWindow(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, DWORD exStyle = 0) {
    return makeTop("VekMenuTestWindow", "menu test", style, 10, 10, 300, 200, exStyle);
  }
  // The posted messages of this thread for the window, taken off the queue.
  std::vector<MSG> posted(HWND w) {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, w, 0, 0, PM_REMOVE)) {
      // A window with a surface repaints what a menu redrew (its bar): the
      // paint is no posted message, and stays until it is done.
      if (m.message == WM_PAINT) {
        DispatchMessageA(&m);
        continue;
      }
      out.push_back(m);
    }
    return out;
  }
  static std::vector<UINT> sentKinds() {
    std::vector<UINT> out;
    for (const Seen& s : seen()) out.push_back(s.message);
    return out;
  }
};

}  // namespace menutest
