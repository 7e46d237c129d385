// Window tests: a throw-away suite root and run directory (the window table
// lives there) and an owner window that keeps the messages it receives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/tests/temp_root.h"

struct ReceivedMessage {
  UINT message;
  WPARAM wp;
  LPARAM lp;
  bool operator==(const ReceivedMessage&) const = default;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received().clear();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ownerProc;
    wc.lpszClassName = "DrawlibTestOwner";
    RegisterClassExA(&wc);  // fails quietly when an earlier test registered it
    owner_ = CreateWindowExA(0, "DrawlibTestOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 600, 600, 0, 0, 0, nullptr);
    ASSERT_NE(owner_, 0u);
  }
  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    Ui_Pump();
  }

  // WM_COMMAND and the private messages the owner got.
  static std::vector<ReceivedMessage>& received() {
    static std::vector<ReceivedMessage> messages;
    return messages;
  }
  static LRESULT ownerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND || (msg >= WM_USER && msg < 0x8000)) received().push_back({msg, wp, lp});
    return DefWindowProcA(hwnd, msg, wp, lp);
  }

  TempRoot root_;
  HWND owner_ = 0;
};
