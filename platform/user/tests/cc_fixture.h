// A run directory of its own and a parent window that records the
// notifications and scroll messages its common controls send it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"

namespace cctest {

struct Seen {
  UINT message;
  UINT code;      // WM_NOTIFY: the notification; scrolls: LOWORD(wParam)
  int item = -1;  // NMLISTVIEW/NMITEMACTIVATE iItem, NMUPDOWN iPos, scroll HIWORD(wParam)
  int sub = 0;    // iSubItem, NMUPDOWN iDelta
  UINT newState = 0;
  UINT oldState = 0;
  LPARAM param = 0;
  HWND from = 0;
};

inline std::vector<Seen>& seen() {
  static std::vector<Seen> list;
  return list;
}
// Answers a WM_NOTIFY instead of 0 when set.
inline std::function<LRESULT(const NMHDR*)>& onNotify() {
  static std::function<LRESULT(const NMHDR*)> f;
  return f;
}
// The child that gets the parent's WM_SIZE (a status bar).
inline HWND& sizeForward() {
  static HWND h = 0;
  return h;
}

inline LRESULT parentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      Seen s{msg, hdr->code};
      s.from = hdr->hwndFrom;
      if (hdr->code == UDN_DELTAPOS) {
        auto* nm = reinterpret_cast<const NMUPDOWN*>(lp);
        s.item = nm->iPos;
        s.sub = nm->iDelta;
      } else if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK ||
                 hdr->code == LVN_ITEMACTIVATE) {
        auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lp);
        s.item = nm->iItem;
        s.sub = nm->iSubItem;
        s.param = nm->lParam;
      } else if (hdr->code == LVN_KEYDOWN) {
        s.item = reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey;
      } else if (hdr->code >= LVN_KEYDOWN && hdr->code <= LVN_FIRST) {  // other list view notifications
        auto* nm = reinterpret_cast<const NMLISTVIEW*>(lp);
        s.item = nm->iItem;
        s.sub = nm->iSubItem;
        s.newState = nm->uNewState;
        s.oldState = nm->uOldState;
        s.param = nm->lParam;
      }
      seen().push_back(s);
      return onNotify() ? onNotify()(hdr) : 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      Seen s{msg, LOWORD(wp)};
      s.item = static_cast<SHORT>(HIWORD(wp));
      s.from = static_cast<HWND>(lp);
      seen().push_back(s);
      return 0;
    }
    case WM_SIZE:
      if (sizeForward()) SendMessageA(sizeForward(), WM_SIZE, wp, lp);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class CcTest : public usertest::UserTest {
 protected:
  CcTest() : UserTest("cctest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UserTest::SetUp());
    usertest::RegisterTestClass("VekCcTestParent", parentProc);
    // A plain child keeps its text (a buddy for up-down tests).
    usertest::RegisterTestClass("VekCcTestPlain", usertest::PlainProc);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    seen().clear();
    onNotify() = nullptr;
    sizeForward() = 0;
    parent_ = makeTop("VekCcTestParent", "cc test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    ASSERT_NE(parent_, 0u);
  }
  void TearDown() override {
    UserTest::TearDown();
    onNotify() = nullptr;
    sizeForward() = 0;
    seen().clear();
  }
  HWND plainChild(int x, int y, int w, int h, DWORD style = 0, int id = 100) {
    return CreateWindowExA(0, "VekCcTestPlain", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                           static_cast<HMENU>(id), 0, nullptr);
  }
  static LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(h, msg, wp, lp); }
  // The seen messages of one kind (WM_NOTIFY code or scroll message).
  static std::vector<Seen> Of(UINT message, UINT code) {
    std::vector<Seen> out;
    for (const Seen& s : seen())
      if (s.message == message && s.code == code) out.push_back(s);
    return out;
  }
  static RECT InParent(HWND h) {
    RECT rc{};
    GetWindowRect(h, &rc);
    MapWindowPoints(0, GetParent(h), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  HWND parent_ = 0;
};

}  // namespace cctest
