// Where the window stands: its geometry in win.ini [SPLEMU], its place above
// the main dialog, and the main dialog itself.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/ini.h"
#include "platform/kernel/process.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu_object.h"

namespace {

constexpr const char* kSection = "SPLEMU";
constexpr int kColumns = 4;
constexpr int kShowHeight = 150;

void WriteLong(const char* key, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  WriteProfileString(kSection, key, text);
}

// Byte search that starts only at character boundaries, so a half-width
// katakana cannot match the trail byte of a double-byte character.
bool Contains(const char* text, const char* part) {
  size_t n = std::strlen(part);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    if (std::strncmp(reinterpret_cast<const char*>(p), part, n) == 0) return true;
    bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
    p += lead && p[1] ? 2 : 1;
  }
  return n == 0;
}

struct FindMain {
  int machineId;
  const char* name;
  DWORD process;
  HWND found;
};

BOOL TestWindow(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<FindMain*>(lp);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  // Machines of one model share the device name: another spooler's dialog
  // must never be taken for ours.
  if (process != f->process) return TRUE;
  char title[512] = {};
  GetWindowTextA(hwnd, title, sizeof title);
  bool ours = Contains(title, "ﾌﾟｰﾗ(") && Contains(title, f->name);
  if (f->machineId != 12001)
    ours = ours || (Contains(title, "QUZ Print Manager") && Contains(title, f->name));
  else
    ours = ours || Contains(title, "QUZ Print Manager");
  if (!ours) return TRUE;
  f->found = hwnd;
  return FALSE;
}

}  // namespace

void SplEmu_SaveGeometry(SplEmuWindow* emu) {
  RECT r{};
  if (!GetWindowRect(emu->window, &r)) return;
  WriteLong("POS_X", r.left);
  WriteLong("POS_Y", r.top);
  WriteLong("SIZ_X", r.right - r.left);
  WriteLong("SIZ_Y", r.bottom - r.top);
  for (int c = 0; c < kColumns; ++c) {
    char key[16];
    std::snprintf(key, sizeof key, "CLM_%d", c);
    WriteLong(key, ListView_GetColumnWidth(emu->list, c));
  }
}

void SplEmu_SavePrinterName(SplEmuWindow* emu) {
  if (emu->rememberPrinter) WriteProfileString(kSection, "PRN_NAME", emu->printerName);
}

void SplEmu_LoadGeometry(SplEmuWindow* emu) {
  int w = static_cast<int>(GetProfileInt(kSection, "SIZ_X", 0));
  int h = static_cast<int>(GetProfileInt(kSection, "SIZ_Y", 0));
  if (w != 0 && h != 0)
    MoveWindow(emu->window, static_cast<int>(GetProfileInt(kSection, "POS_X", 0)),
               static_cast<int>(GetProfileInt(kSection, "POS_Y", 0)), w, h, TRUE);
  for (int c = 0; c < kColumns; ++c) {
    char key[16];
    std::snprintf(key, sizeof key, "CLM_%d", c);
    UINT width = GetProfileInt(kSection, key, 0);
    if (width != 0) ListView_SetColumnWidth(emu->list, c, static_cast<int>(width & 0xFFFF));
  }
}

void SplEmu_ShowAbove(SplEmuWindow* emu, HWND main_dialog) {
  RECT m{};
  if (GetWindowRect(main_dialog, &m)) {
    int height = static_cast<int>(GetProfileInt(kSection, "SIZ_Y", 0));
    if (height <= 0) height = kShowHeight;
    int x = m.left, width = m.right - m.left, y = m.top - height;
    RECT work{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
      if (x + width > work.right) x = work.right - width;
      if (x < work.left) x = work.left;
      if (y + height > work.bottom) y = work.bottom - height;
      if (y < work.top) y = work.top;
    }
    SetWindowPos(emu->window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(emu->window, SW_SHOW);
}

HWND SplEmu_FindMainWindow(int machine_id, const char* machine_name) {
  FindMain f{machine_id, machine_name ? machine_name : "", GetCurrentProcessId(), 0};
  EnumWindows(TestWindow, reinterpret_cast<LPARAM>(&f));
  return f.found;
}
