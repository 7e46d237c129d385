// mkpdftest_twocopies PDF: a suite program that holds the window layer twice,
// its own copy and the PDF maker object's hidden one, as mkpdfcli does. Its
// own window waits on a thread of its own for a WM_COMMAND while the object's
// job-options dialog waits on the main thread; another process posts to both.
// Prints the command its own window got and MKPDF_Init's result.
#include <atomic>
#include <cstdio>
#include <thread>

#include "docprint/pdfmaker/include/mkpdf.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc != 2) {
    std::fputs("usage: mkpdftest_twocopies PDF\n", stderr);
    return 2;
  }
  std::atomic<long> own_command{0};
  std::thread own([&] {
    HWND window = CreateWindowExA(0, "STATIC", "mkpdftest own window", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    if (!window) return;
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
      if (msg.message == WM_COMMAND && msg.hwnd == window) {
        own_command = static_cast<long>(msg.wParam);
        break;
      }
      DispatchMessageA(&msg);
    }
    DestroyWindow(window);
  });
  const int init = MKPDF_Init(0, argv[1], MKPDF_JOB_USER_SELECT);
  own.join();
  std::printf("own=%ld init=%d\n", own_command.load(), init);
  return 0;
}
