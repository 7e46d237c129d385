// Windows of another process: the peer program's window found, posted and
// sent to (blocks copied across), changed from here, and gone with its
// process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/tests/hex_text.h"
#include "platform/user/tests/user_test_env.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string hex(const void* data, size_t n) { return usertest::HexText(data, n); }

struct Wanted {
  std::string path;
  std::string line;
};

bool reportHas(void* context) {
  auto* wanted = static_cast<Wanted*>(context);
  for (const auto& line : readLines(wanted->path))
    if (line.rfind(wanted->line, 0) == 0) return true;
  return false;
}

BOOL collect(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

class MsgPeerIntegration : public usertest::UserTest {
 protected:
  MsgPeerIntegration() : UserTest("msgpeer") {}
  void SetUp() override {
    UserTest::SetUp();
    if (HasFatalFailure()) return;
    report_ = dir_ + "/report.txt";
    // This process reads the window table of the new run directory once it
    // makes a window there.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "VekMsgPeerTestWindow";
    RegisterClassExA(&wc);
    ASSERT_NE(keep(CreateWindowExA(0, "VekMsgPeerTestWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr)),
              0u);
    peer_ = Kernel_StartProcess("usertest-peer", {"usertest-peer", report_}, nullptr, false);
    ASSERT_NE(peer_, 0u) << "usertest-peer not found beside the tests";
    ASSERT_TRUE(waitFor("ready ", 10000)) << "the peer made no window";
    for (const auto& line : readLines(report_)) {
      if (line.rfind("ready ", 0) == 0) peerWindow_ = static_cast<HWND>(std::stoul(line.substr(6), nullptr, 16));
    }
  }
  void TearDown() override {
    if (peer_) {
      TerminateProcess(peer_, 1);
      WaitForSingleObject(peer_, 5000);
      CloseHandle(peer_);
    }
    UserTest::TearDown();
  }
  bool waitFor(const std::string& line, unsigned ms = 5000) {
    Wanted wanted{report_, line};
    return Ui_PumpUntil(reportHas, &wanted, ms);
  }
  std::string reportLine(const std::string& prefix) {
    for (const auto& line : readLines(report_))
      if (line.rfind(prefix, 0) == 0) return line;
    return {};
  }
  std::string report_;
  HANDLE peer_ = 0;
  HWND peerWindow_ = 0;
};

TEST_F(MsgPeerIntegration, PeerWindowIsFoundReachedChangedAndGoneWithItsProcess) {
  const char* title = "vekテスト窓";
  HWND w = FindWindowA(nullptr, title);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(w, peerWindow_);
  std::vector<HWND> all;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&all));
  EXPECT_NE(std::find(all.begin(), all.end(), w), all.end());

  // A post and a 25-byte block arrive exactly.
  ASSERT_TRUE(PostMessageA(w, WM_COMMAND, 4503, 7));
  char block[25];
  for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<char>(0xE0 + i);
  COPYDATASTRUCT cds{0x1234, sizeof block, block};
  EXPECT_EQ(SendMessageA(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
  ASSERT_TRUE(waitFor("command "));
  EXPECT_EQ(reportLine("command "), "command 4503 7");
  EXPECT_EQ(reportLine("copydata "), "copydata " + std::to_string(0x1234) + " 25 " + hex(block, sizeof block));

  // Made visible and foreground from here; its button greyed.
  EXPECT_FALSE(IsWindowVisible(w));
  ShowWindow(w, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(SetForegroundWindow(w));
  EXPECT_EQ(GetForegroundWindow(), w);
  HWND button = GetDlgItem(w, 2);
  ASSERT_NE(button, 0u);
  EXPECT_TRUE(IsWindowEnabled(button));
  EnableWindow(button, FALSE);
  EXPECT_FALSE(IsWindowEnabled(button));

  // Once the process is gone a send returns 0 at once and nothing finds it.
  TerminateProcess(peer_, 1);
  WaitForSingleObject(peer_, 5000);
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(w, WM_USER + 1, 0, 0));
  EXPECT_EQ(FindWindowA(nullptr, title), 0u);
}

TEST_F(MsgPeerIntegration, TextsAndSectionsCrossAsCopies) {
  HWND w = peerWindow_;
  ASSERT_NE(w, 0u);
  // WM_SETTEXT carries its text; WM_GETTEXT brings it back bounded by the
  // caller's buffer, never half a double-byte character.
  const char* text = "窓AB";  // 2 + 1 + 1 bytes
  EXPECT_TRUE(SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
  ASSERT_TRUE(waitFor("settext "));
  EXPECT_EQ(reportLine("settext "), "settext " + hex(text, std::strlen(text)));
  struct Case {
    WPARAM size;
    std::string wanted;
  };
  const Case cases[] = {{64, text}, {4, "窓A"}, {3, "窓"}, {2, ""}, {1, ""}};
  for (const Case& c : cases) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    LRESULT n = SendMessageA(w, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::string(buffer), c.wanted) << "size " << c.size;
    EXPECT_EQ(n, static_cast<LRESULT>(c.wanted.size()));
  }

  // The section of a setting change, and the same registered numbers.
  Ui_BroadcastSettingChange("devices");
  ASSERT_TRUE(waitFor("setting "));
  EXPECT_EQ(reportLine("setting "), "setting " + hex("devices", 7));
  EXPECT_EQ(reportLine("registered "), "registered " + std::to_string(RegisterWindowMessageA("VekPeerMessage")));
}

}  // namespace
