// Where the window stands: its geometry in win.ini [SPLEMU], its place above
// the main dialog, and the main dialog itself.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/ini.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/process.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu_object.h"
#include "spooler/vek_str.h"
#include "spooler/wndhelp/wndhelp.h"

namespace {

constexpr const char* kSection = "SPLEMU";
// Column widths are stored under CLM_0 to CLM_3.
constexpr int kColumns = 4;
// The height used above the main dialog when no SIZ_Y was saved.
constexpr int kShowHeight = 150;

// Profile values are text, so the number is written in decimal under the SPLEMU section.
void WriteLong(const char* key, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  WriteProfileString(kSection, key, text);
}

// Searched on character boundaries only, so a half-width katakana cannot
// match the trail byte of a double-byte character; a machine without a name
// is in every title.
bool Contains(const char* text, const char* part) { return !*part || VekStr_Contains(text, part); }

// A top window counts only when it belongs to this process and its title holds one of two title
// texts. With the first text, the machine name must also appear. With the second text, the name is
// needed for every machine but 12001.
bool IsMainWindow(HWND hwnd, int machine_id, const char* name) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  // Machines of one model share the device name: another spooler's dialog
  // must never be taken for ours.
  if (process != GetCurrentProcessId()) return false;
  char title[512] = {};
  GetWindowTextA(hwnd, title, sizeof title);
  if (Contains(title, "ﾌﾟｰﾗ(") && Contains(title, name)) return true;
  if (machine_id != 12001) return Contains(title, "QUZ Print Manager") && Contains(title, name);
  return Contains(title, "QUZ Print Manager");
}

}  // namespace

// The outer rectangle is saved as position and size, together with every column's width, under the
// keys SplEmu_LoadGeometry reads.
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
  // The name is written only when rememberPrinter is set.
  if (emu->rememberPrinter) WriteProfileString(kSection, "PRN_NAME", emu->printerName);
}

void SplEmu_LoadGeometry(SplEmuWindow* emu) {
  int w = static_cast<int>(GetProfileInt(kSection, "SIZ_X", 0));
  int h = static_cast<int>(GetProfileInt(kSection, "SIZ_Y", 0));
  // A zero size in either direction means nothing was saved, so the window stays where it is. The
  // position is used only together with a size.
  if (w != 0 && h != 0)
    MoveWindow(emu->window, static_cast<int>(GetProfileInt(kSection, "POS_X", 0)),
               static_cast<int>(GetProfileInt(kSection, "POS_Y", 0)), w, h, TRUE);
  for (int c = 0; c < kColumns; ++c) {
    char key[16];
    std::snprintf(key, sizeof key, "CLM_%d", c);
    UINT width = GetProfileInt(kSection, key, 0);
    // Only the low 16 bits count: a stored 0x10064 gives a width of 100. A zero means the column's
    // width was never saved.
    if (width != 0) ListView_SetColumnWidth(emu->list, c, static_cast<int>(width & 0xFFFF));
  }
}

// The window is as wide as the dialog and stands right on top of it. For a dialog whose top is 400
// and a height of 150, y is 250. If the dialog's rectangle cannot be read, the window is shown
// where it already is.
void SplEmu_ShowAbove(SplEmuWindow* emu, HWND main_dialog) {
  RECT m{};
  if (GetWindowRect(main_dialog, &m)) {
    int height = static_cast<int>(GetProfileInt(kSection, "SIZ_Y", 0));
    if (height <= 0) height = kShowHeight;
    int x = m.left, width = m.right - m.left, y = m.top - height;
    SplEmu_KeepInWorkArea(&x, &y, width, height);
    SetWindowPos(emu->window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(emu->window, SW_SHOW);
}

// The right and bottom edges are pulled in first, then the left and top. With a work area from 0
// to 1024, x 900 and width 300 give x 724. A rectangle larger than the work area ends flush with
// the left or top edge.
void SplEmu_KeepInWorkArea(int* x, int* y, int width, int height) {
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
  if (*x + width > work.right) *x = work.right - width;
  if (*x < work.left) *x = work.left;
  if (*y + height > work.bottom) *y = work.bottom - height;
  if (*y < work.top) *y = work.top;
}

// The first matching window wins. A null machine name counts as empty, which Contains finds in
// every title. The list is freed with GlobalFree.
HWND SplEmu_FindMainWindow(int machine_id, const char* machine_name) {
  long count = 0;
  HWND* windows = nullptr;
  if (VekWnd_ListTopWindows(&count, &windows) != 0) return 0;
  HWND found = 0;
  for (long i = 0; i < count && !found; ++i)
    if (IsMainWindow(windows[i], machine_id, machine_name ? machine_name : "")) found = windows[i];
  if (windows) GlobalFree(windows);
  return found;
}
