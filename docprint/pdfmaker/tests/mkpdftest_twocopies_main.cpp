// mkpdftest_twocopies PDF: a suite program that holds the window layer twice,
// its own copy and the PDF maker object's hidden one, as mkpdfcli does. Its
// own window waits on a thread of its own for a WM_COMMAND while the object's
// job-options dialog waits on the main thread; another process posts to both.
// Its own copy measures a text, as the object's dialog does, so both copies
// start fonts, and traces a line, as MKPDF_Init does, each copy through its
// own connection. Prints the command its own window got and MKPDF_Init's
// result.
#include <atomic>
#include <cstdio>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "docprint/pdfmaker/include/mkpdf.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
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
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ font = SelectObject(dc, CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
  SIZE size{};
  GetTextExtentPoint32A(dc, "own", 3, &size);
  DeleteObject(SelectObject(dc, font));
  DeleteDC(dc);
  DbgPrt_Printf("mkpdftest_twocopies: own copy, text %ld wide\n", static_cast<long>(size.cx));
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
