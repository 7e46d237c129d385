// A second process for vekwin's tests: a hidden dialog "vekテスト画面" with a
// few controls. It writes its own picture of the dialog (Ui_Snapshot) to the
// second argument, then "ready <handle> <pid> <x>,<y> <w>x<h>" to the report file named by
// the first, and pumps messages until the dialog is closed. With "--stall"
// it stops taking messages after the report (a hung owner).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

INT_PTR dialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 3) return 2;
  const char* mode = argc > 3 ? argv[3] : "";
  const bool stall = std::strcmp(mode, "--stall") == 0;
  // Not WS_VISIBLE: the picture must come from a window nobody sees.
  std::vector<BYTE> tpl = user::DialogTemplateBuilder()
                              .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
                              .Rect(20, 30, 180, 90)
                              .Font(9, "ＭＳ Ｐゴシック")
                              .Title("vekテスト画面")
                              .AddItem(kDlgAtomStatic, "印刷中の図面:", -1, SS_LEFT, 8, 8, 80, 10)
                              .AddItem(kDlgAtomEdit, "KINDS.DRW", 101, ES_LEFT | WS_BORDER, 8, 22, 160, 12)
                              .AddItem(kDlgAtomButton, "登録", 102, BS_AUTOCHECKBOX, 8, 40, 60, 10)
                              .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON, 110, 68, 60, 14)
                              .Build();
  HWND dialog = CreateDialogIndirectA(0, tpl.data(), 0, dialogProc);
  if (!dialog) return 3;
  CheckDlgButton(dialog, 102, BST_CHECKED);
  if (std::strcmp(mode, "--minimised") == 0) ShowWindow(dialog, SW_MINIMIZE);
  if (!Ui_Snapshot(dialog, argv[2])) return 4;
  FILE* report = std::fopen(argv[1], "a");
  if (!report) return 5;
  RECT r{};
  GetWindowRect(dialog, &r);
  std::fprintf(report, "ready %08X %d %ld,%ld %ldx%ld\n", static_cast<unsigned>(dialog), static_cast<int>(::getpid()),
               static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right - r.left),
               static_cast<long>(r.bottom - r.top));
  std::fclose(report);
  if (stall) {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 0;
}
