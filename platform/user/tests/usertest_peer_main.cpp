// A second process with windows for the window layer's integration tests:
// a hidden top-level window "vekテスト窓" with a child button 2. What reaches
// the window is written to the report file named by the first argument, one
// line each, so the test can check it exactly.
//
//   ready <window>               the window exists and the queue runs
//   button <class>               the child's class
//   registered <number>          RegisterWindowMessage("VekPeerMessage")
//   command <wParam> <lParam>    WM_COMMAND
//   copydata <dwData> <count> <hex bytes>
//   settext <hex bytes>          WM_SETTEXT
//   setting <hex bytes>|null     WM_SETTINGCHANGE's section
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/tests/hex_text.h"

namespace {

FILE* g_report = nullptr;

void report(const std::string& line) {
  std::fputs(line.c_str(), g_report);
  std::fputc('\n', g_report);
  std::fflush(g_report);
}

std::string hex(const void* data, size_t n) { return usertest::HexText(data, n); }

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      report("command " + std::to_string(wp) + " " + std::to_string(lp));
      return 0;
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      report("copydata " + std::to_string(cds->dwData) + " " + std::to_string(cds->cbData) + " " +
             hex(cds->lpData, cds->cbData));
      return 1;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lp);
      report("settext " + hex(text, std::strlen(text)));
      break;
    }
    case WM_SETTINGCHANGE: {
      const char* section = reinterpret_cast<const char*>(lp);
      report(section ? "setting " + hex(section, std::strlen(section)) : std::string("setting null"));
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 2) return 2;
  g_report = std::fopen(argv[1], "a");
  if (!g_report) return 2;
  MSG msg;
  PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE);  // the queue, and with it the listener

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = peerProc;
  wc.lpszClassName = "VekPeerWindow";
  if (!RegisterClassExA(&wc)) return 3;
  HWND window = CreateWindowExA(0, "VekPeerWindow", "vekテスト窓", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, 0,
                                0, 0, nullptr);
  if (!window) return 4;
  const char* buttonClass = "BUTTON";
  HWND button = CreateWindowExA(0, buttonClass, "OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, window, 2, 0,
                                nullptr);
  if (!button) {
    // Without the standard controls a plain class stands in for the button.
    WNDCLASSEXA plain{};
    plain.cbSize = sizeof plain;
    plain.lpfnWndProc = DefWindowProcA;
    plain.lpszClassName = "VekPeerButton";
    RegisterClassExA(&plain);
    buttonClass = "VekPeerButton";
    button = CreateWindowExA(0, buttonClass, "OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, window, 2, 0, nullptr);
    if (!button) return 5;
  }
  report(std::string("button ") + buttonClass);
  report("registered " + std::to_string(RegisterWindowMessageA("VekPeerMessage")));
  char handle[16];
  std::snprintf(handle, sizeof handle, "%08X", window);
  report(std::string("ready ") + handle);

  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  std::fclose(g_report);
  return 0;
}
