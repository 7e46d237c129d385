// A temporary run directory and a parent window that records what its
// controls tell it, for the standard controls' tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"

namespace ctltest {

// (control id, notification code) of every WM_COMMAND from a control, and
// WM_VKEYTOITEM / scroll messages under pseudo codes.
using Note = std::pair<int, UINT>;
constexpr UINT kVKeyToItem = 0x10000;
constexpr UINT kScroll = 0x20000;

inline std::vector<Note>& notes() {
  static std::vector<Note> list;
  return list;
}
inline LRESULT& vkeyAnswer() {
  static LRESULT answer = -1;
  return answer;
}

inline LRESULT parentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (lp != 0) notes().push_back({LOWORD(wp), HIWORD(wp)});
      return 0;
    case WM_VKEYTOITEM:
      notes().push_back({GetDlgCtrlID(static_cast<HWND>(lp)), kVKeyToItem | LOWORD(wp)});
      return vkeyAnswer();
    case WM_HSCROLL:
    case WM_VSCROLL:
      notes().push_back({lp != 0 ? GetDlgCtrlID(static_cast<HWND>(lp)) : 0, kScroll | LOWORD(wp)});
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

class ControlTest : public usertest::UserTest {
 protected:
  ControlTest() : UserTest("ctltest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UserTest::SetUp());
    usertest::RegisterTestClass("VekCtlTestParent", parentProc);
    notes().clear();
    vkeyAnswer() = -1;
    parent_ = makeTop("VekCtlTestParent", "controls", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, 400, 300);
    ASSERT_NE(parent_, 0u);
  }
  HWND make(const char* cls, const char* text, DWORD style, int id, int x = 10, int y = 10, int w = 120,
            int h = 24) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                             static_cast<HMENU>(id), 0, nullptr);
    EXPECT_NE(c, 0u) << cls;
    return c;
  }
  // The notes of one control, without the EN_UPDATE / CBN_EDITUPDATE noise.
  static std::vector<UINT> codesOf(int id) {
    std::vector<UINT> out;
    for (const Note& n : notes())
      if (n.first == id && n.second != EN_UPDATE) out.push_back(n.second);
    return out;
  }
  static std::string textOf(HWND w) {
    char buffer[512] = {};
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
  }
  HWND parent_ = 0;
};

}  // namespace ctltest
