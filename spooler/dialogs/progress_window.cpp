// The progress window of printer machines: a small window of its own
// thread with the printing sheet's name and a stop button that asks the
// main dialog to stop (WM_COMMAND 118 with lParam 1: no confirmation).
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kernel/modules.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/launch/vek_spool.h"
#include "toolframe/wnd_place.h"

namespace {

struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  bool starting = false;  // a thread is creating the window
  HWND window = 0;
  HWND main_dialog = 0;
};
Progress& P() {
  static Progress progress;
  return progress;
}

INT_PTR ProgressProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kProgressStopButton) {
        HWND main_dialog;
        {
          std::lock_guard<std::mutex> lock(P().mutex);
          main_dialog = P().main_dialog;
        }
        if (main_dialog) PostMessageA(main_dialog, WM_COMMAND, kSpoolStop, 1);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC:
      if (static_cast<HWND>(lp) == GetDlgItem(window, kProgressSheetName)) {
        HDC dc = static_cast<HDC>(wp);
        SetBkColor(dc, RGB(0, 255, 0));
        static HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        return static_cast<INT_PTR>(green);
      }
      return FALSE;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      DestroyWindow(window);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
    default:
      return FALSE;
  }
}

void ProgressThread(std::string sheet_name, bool pdf_maker) {
  HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgressDialog),
                                   GetDesktopWindow(), ProgressProc, 0);
  if (window) {
    SetWindowTextA(window, pdf_maker ? kProgressPdfCaption : kProgressCaption);
    SetDlgItemTextA(window, kProgressStopButton, pdf_maker ? "作成中止" : "印刷中止");
    SetDlgItemTextA(window, kProgressSheetName, sheet_name.c_str());
    // The template puts it at the screen's corner, away from what the
    // operator watches: it opens centred on the main dialog, or on the work
    // area while the dialog is minimised or hidden.
    HWND main_dialog;
    {
      std::lock_guard<std::mutex> lock(P().mutex);
      main_dialog = P().main_dialog;
    }
    bool on_dialog = main_dialog && IsWindowVisible(main_dialog) && !IsIconic(main_dialog);
    Wnd_PlaceInWorkArea(window, on_dialog ? main_dialog : 0, 0, 5, 0, 0);
  }
  {
    std::lock_guard<std::mutex> lock(P().mutex);
    P().starting = false;
    P().window = window;
  }
  P().changed.notify_all();
  if (!window) return;
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    if (IsDialogMessageA(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  std::lock_guard<std::mutex> lock(P().mutex);
  if (P().window == window) P().window = 0;
}

}  // namespace

void VekSpool_ProgressOpen(HWND main_dialog, const char* sheet_name, bool pdf_maker) {
  VekSpool_RegisterDialogTemplates();
  std::lock_guard<std::mutex> lock(P().mutex);
  if (P().starting || P().window) return;
  P().starting = true;
  P().main_dialog = main_dialog;
  std::thread(ProgressThread, std::string(sheet_name ? sheet_name : ""), pdf_maker).detach();
}

void VekSpool_ProgressClose() {
  HWND window;
  {
    // A window still being made is waited for (its thread signals either
    // way, so this never hangs on a window that failed to appear).
    std::unique_lock<std::mutex> lock(P().mutex);
    P().changed.wait(lock, [] { return !P().starting; });
    window = P().window;
    P().window = 0;
  }
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
}

HWND VekSpool_ProgressWindow() {
  std::lock_guard<std::mutex> lock(P().mutex);
  return P().window;
}
