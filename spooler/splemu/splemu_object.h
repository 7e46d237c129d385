// The window object shared by the window's files. The window thread owns the
// window, its list and menus; other threads only read the flags and post.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/user/commctrl.h"
#include "spooler/splemu/splemu.h"

struct SplEmuWindow {
  HINSTANCE instance = 0;
  HMODULE resources = 0;
  HIMAGELIST images = 0;
  HWND parent = 0;
  HWND window = 0;
  std::atomic<HWND> mainDialog{0};  // set by the caller's thread, read by the window's
  // The main dialog's hook is installed: only ever on the dialog's own
  // thread, where its messages run (a print thread that made the window
  // leaves it to the dialog's next show).
  std::atomic<int> mainHooked{0};
  char printerName[kSplEmuNameSize] = {};
  char requested[kSplEmuNameSize] = {};
  std::mutex nameLock;  // guards `printerName` and `requested`: other threads read and hand them over
  HWND list = 0;
  HWND status = 0;
  HACCEL accelerators = 0;
  std::thread windowThread;
  std::thread notifyThread;
  HANDLE printer = 0;
  std::atomic<int> stop{0};
  HMENU printerMenu = 0, portMenu = 0, jobMenu = 0;
  int hideOnClose = 1;
  int printerChoice = 1;
  int portNotes = 1;
  int rememberPrinter = 0;
  std::atomic<int> refreshing{0};
  std::atomic<int> held{0};
  // The window's thread has ended: a hold waiting then was never granted.
  std::atomic<int> ended{0};
  HANDLE heldEvent = 0;
  int pausedBefore = 0;
  HWND bitmapBox = 0;
  HBITMAP holdBitmaps[2] = {};
  int bitmapWidth = 0, bitmapHeight = 0;
  // The window's place relative to the main dialog, kept by the window's
  // hook and used by the dialog's when the dialog moves.
  std::atomic<int> offsetKnown{0};
  std::atomic<int> offsetX{0}, offsetY{0};
};

// Asks the window's thread to subclass the window with its hook (on 0:
// to remove it).
inline constexpr UINT kSplEmuMsgWindowHook = WM_APP + 4;

// Window-thread parts (splemu_*.cpp).
void SplEmu_Refresh(SplEmuWindow* emu);
void SplEmu_Layout(SplEmuWindow* emu);
void SplEmu_BuildJobMenu(SplEmuWindow* emu);
void SplEmu_InitMenuPopup(SplEmuWindow* emu, HMENU popup);
void SplEmu_MenuCommand(SplEmuWindow* emu, int command);
void SplEmu_SwitchPrinter(SplEmuWindow* emu, const char* name);
void SplEmu_StartNotifyThread(SplEmuWindow* emu);
void SplEmu_StopNotifyThread(SplEmuWindow* emu);
void SplEmu_SaveGeometry(SplEmuWindow* emu);
void SplEmu_SavePrinterName(SplEmuWindow* emu);
void SplEmu_LoadGeometry(SplEmuWindow* emu);
// Moves a rectangle's origin so the rectangle lies within the work area.
void SplEmu_KeepInWorkArea(int* x, int* y, int width, int height);
// The window's hook (on the window's thread) and the main dialog's.
void SplEmu_HookWindow(SplEmuWindow* emu, int on);
void SplEmu_UnhookMainDialog(SplEmuWindow* emu);
// Installs the main dialog's hook when it is still missing and the caller
// is the dialog's thread.
void SplEmu_HookMainDialogHere(SplEmuWindow* emu);
// SplEmu_Stop in two steps, for an owner that must let waiting holds go
// between them: the window ends (its thread joined, every hold let go) ...
void SplEmu_EndWindow(SplEmuWindow* emu);
// ... and the object is freed.
void SplEmu_FreeObject(SplEmuWindow* emu);
// The first submenu of the window's menu bar (4205 at position 0).
HMENU SplEmu_QueueSubmenu(SplEmuWindow* emu);
// The third submenu (printer and port popups at positions 0 and 1).
HMENU SplEmu_SettingsSubmenu(SplEmuWindow* emu);
