// The window follows the main dialog. One-slot hooks on both windows keep
// the window's offset from the dialog, move the window with the dialog, keep
// it just behind the dialog, and tell the dialog when the operator closes
// the window. Each hook answers 0, so the window's own procedure always runs
// after it.
//
// A window's subclass may only change on the window's own thread: the hook
// block is freed when the hook goes, and the dialog's thread may be running
// it that moment. So the main dialog is hooked and unhooked on its thread
// only; another thread asks the hook itself to go (a sent message it
// answers on the dialog's thread).
#include "platform/kernel/threads.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/wndhelp/subclass.h"

namespace {

// The main dialog's property that leads its hook to the window object.
constexpr const char* kMainProp = "VekSplEmu_Object";
// Sent to the main dialog from another thread: its hook removes itself.
constexpr UINT kMsgUnhookMain = WM_APP + 5;

bool OnThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

void RemoveMainHook(HWND dialog) {
  VekWnd_SetSubclass(dialog, nullptr);
  RemovePropA(dialog, kMainProp);
}

void StoreOffset(SplEmuWindow* emu) {
  RECT window{}, dialog{};
  if (!GetWindowRect(emu->window, &window) || !GetWindowRect(emu->mainDialog, &dialog)) return;
  emu->offsetX = window.left - dialog.left;
  emu->offsetY = window.top - dialog.top;
  emu->offsetKnown = 1;
}

LRESULT WindowHook(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
  auto* emu = reinterpret_cast<SplEmuWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!emu || !emu->mainDialog) return 0;
  switch (msg) {
    case WM_SHOWWINDOW:
      if (wp) StoreOffset(emu);
      break;
    case WM_EXITSIZEMOVE:
      StoreOffset(emu);
      break;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE)
        PostMessageA(emu->mainDialog, kSplEmuClosedMessage, kSplEmuClosedWParam, kSplEmuClosedLParam);
      break;
  }
  return 0;
}

LRESULT MainHook(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
  if (msg == kMsgUnhookMain) {
    RemoveMainHook(hwnd);
    return 1;
  }
  auto* emu = reinterpret_cast<SplEmuWindow*>(GetPropA(hwnd, kMainProp));
  if (!emu || !IsWindow(emu->window)) return 0;
  if (msg == WM_MOVE && emu->offsetKnown) {
    RECT dialog{}, window{};
    if (GetWindowRect(hwnd, &dialog) && GetWindowRect(emu->window, &window)) {
      int x = dialog.left + emu->offsetX, y = dialog.top + emu->offsetY;
      SplEmu_KeepInWorkArea(&x, &y, window.right - window.left, window.bottom - window.top);
      SetWindowPos(emu->window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (msg == WM_ACTIVATE && (LOWORD(wp) == WA_ACTIVE || LOWORD(wp) == WA_CLICKACTIVE)) {
    SetWindowPos(emu->window, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return 0;
}

}  // namespace

void SplEmu_HookWindow(SplEmuWindow* emu, int on) { VekWnd_SetSubclass(emu->window, on ? WindowHook : nullptr); }

void SplEmu_UnhookMainDialog(SplEmuWindow* emu) {
  HWND dialog = emu->mainDialog;
  if (!dialog) return;
  if (emu->mainHooked.exchange(0)) {
    if (!IsWindow(dialog) || OnThreadOf(dialog))
      RemoveMainHook(dialog);  // a dialog that is gone took its hook with it
    else
      SendMessageA(dialog, kMsgUnhookMain, 0, 0);
  }
  emu->mainDialog = 0;
}

void SplEmu_HookMainDialogHere(SplEmuWindow* emu) {
  HWND dialog = emu->mainDialog;
  if (!dialog || emu->mainHooked || !OnThreadOf(dialog)) return;
  SetPropA(dialog, kMainProp, reinterpret_cast<uintptr_t>(emu));
  VekWnd_SetSubclass(dialog, MainHook);
  emu->mainHooked = 1;
}

void SplEmu_SetMainDialog(SplEmuWindow* emu, HWND dialog) {
  SplEmu_UnhookMainDialog(emu);
  emu->offsetKnown = 0;
  emu->mainDialog = dialog;
  SplEmu_HookMainDialogHere(emu);
  // The window's subclass changes on its own thread, where its messages run.
  SendMessageA(emu->window, kSplEmuMsgWindowHook, dialog ? 1 : 0, 0);
}
