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
  HWND mainDialog = 0;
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
  HANDLE heldEvent = 0;
  int pausedBefore = 0;
  HWND bitmapBox = 0;
  HBITMAP holdBitmaps[2] = {};
  int bitmapWidth = 0, bitmapHeight = 0;
};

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
// The first submenu of the window's menu bar (4205 at position 0).
HMENU SplEmu_QueueSubmenu(SplEmuWindow* emu);
// The third submenu (printer and port popups at positions 0 and 1).
HMENU SplEmu_SettingsSubmenu(SplEmuWindow* emu);
