// A suite root, a machine with a port and windows that record the status
// messages they receive; the scripted device main program is FakeDevMain.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace devlinktest {

struct Received {
  HWND window;
  DevStatusMsg message;  // copied while the message is handled, as receivers read it
};

inline std::mutex& ReceivedLock() {
  static std::mutex m;
  return m;
}
inline std::vector<Received>& ReceivedList() {
  static std::vector<Received> v;
  return v;
}
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> v;
  return v;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kDevStatusWindowMessage) {
    std::lock_guard<std::mutex> hold(ReceivedLock());
    ReceivedList().push_back({hwnd, *DevStatus_FromLParam(lp)});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

using ::FakeDevMain;

// Writes one status message into a status pipe and reads the echo; true
// when the echo equals what was sent.
inline bool Report(const char* pipe_name, const DevStatusMsg& message) {
  HANDLE pipe = Nmp_OpenTimeout(pipe_name, 5000);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  Nmp_SetTimeout(pipe, 5000);
  DWORD n = 0;
  DevStatusMsg echo{};
  bool ok = Nmp_Write(pipe, &message, sizeof message, &n) && Nmp_Read(pipe, &echo, sizeof echo, &n) &&
            std::memcmp(&echo, &message, sizeof echo) == 0;
  Nmp_Close(pipe);
  return ok;
}

inline DevStatusMsg Status(int16_t state, int16_t sub_state = 0, int16_t code = 0) {
  DevStatusMsg m{};
  m.kind = kDevStatusKind;
  m.state = state;
  m.sub_state = sub_state;
  m.code = code;
  return m;
}

class DevLinkTest : public ::testing::Test {
 protected:
  static constexpr int kMid = 1234;
  void SetUp() override {
    std::ofstream(root_.dir() + "/vek.conf")
        << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n1234 = LAN 3 127.0.0.3\n";
    std::filesystem::create_directories(root_.dir() + "/spool/1234");
    Kernel_ConfigReload();
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) {
      Boxes().push_back(text);
      return 1;
    });
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "DevLinkTestWindow";
    RegisterClassA(&wc);
    first_ = CreateWindowExA(0, "DevLinkTestWindow", "first", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    second_ = CreateWindowExA(0, "DevLinkTestWindow", "second", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    Ui_Pump();
    ReceivedList().clear();
    Boxes().clear();
  }
  void TearDown() override {
    Dev_to_MainClose(kMid, kDevListenerSpooler);
    DevLink_SetPortAnswer(nullptr);
    DevLink_SetOrderTimeout(0);
    Ui_SetMsgBoxResponder(nullptr);
    Ui_Pump();  // what the close posted goes before the windows do
    DestroyWindow(first_);
    DestroyWindow(second_);
  }
  // Pumps until `count` status messages arrived (or 5 s passed).
  std::vector<Received> WaitFor(size_t count) {
    struct Want {
      size_t count;
    } want{count};
    Ui_PumpUntil(
        [](void* c) {
          std::lock_guard<std::mutex> hold(ReceivedLock());
          return ReceivedList().size() >= static_cast<Want*>(c)->count;
        },
        &want, 5000);
    Ui_Pump();
    std::lock_guard<std::mutex> hold(ReceivedLock());
    return ReceivedList();
  }
  tftest::ScratchRoot root_{"vek-devlink-test"};
  HWND first_ = 0;
  HWND second_ = 0;
};

}  // namespace devlinktest
