// A second process with a top-level window titled as its first argument,
// for the test that the send-status window never takes another process's
// main dialog. It prints "ready" once the window exists and runs until
// killed.
#include <cstdio>

#include "platform/user/message.h"
#include "platform/user/window.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VekSplEmuPeer";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "VekSplEmuPeer", argv[1], WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  if (!hwnd) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}
