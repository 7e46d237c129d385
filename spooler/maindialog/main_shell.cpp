/*
 * Places the main dialog on the work area and links the spoolers on the desktop through one shared
 * title. Every spooler's window carries kSpoolManagerTitle. The one on machine 12001 also owns the
 * tray icon. A click on that icon finds every window whose title holds the manager title and
 * cascades them. Positions come from the work area, or from the whole screen when the work area
 * cannot be read.
 */
#include "spooler/maindialog/main_shell.h"

#include <cstdio>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/vek_str.h"
#include "spooler/wndhelp/wndhelp.h"

namespace {

// The window layer answers 0 for metrics it does not keep; the icon
// spacing then is the classic desktop's at 96 dpi.
constexpr int kIconSpacingIndex = 38;
constexpr int kClassicIconSpacing = 75;

RECT WorkArea() {
  RECT area{};
  // When the work area cannot be read, the primary screen's full size stands in, so placement
  // still has a bottom edge to sit on.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                                        GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

int Height(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // A failed GetWindowRect leaves the rectangle zeroed, so the height is then 0.
  return rect.bottom - rect.top;
}

}  // namespace

int VekSpool_IconSpacing() {
  const int spacing = GetSystemMetrics(kIconSpacingIndex);
  // For example, a layer that answers 0 gives 75 pixels.
  return spacing > 0 ? spacing : kClassicIconSpacing;
}

void VekSpool_PlaceWindow(HWND dialog) {
  const RECT area = WorkArea();
  // The top is the work area's bottom less the window's height: with a bottom of 1040 and a height
  // of 400, the dialog stands at y = 640.
  SetWindowPos(dialog, 0, area.left + VekSpool_IconSpacing(), area.bottom - Height(dialog), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void VekSpool_ShowAsPrintManager(HWND dialog, long mid, const char* device_name) {
  // Only machine 12001 gets the tray icon, and the early return keeps its title bare. Every other
  // title still starts with kSpoolManagerTitle, which is what VekSpool_BringUpPrintManagers
  // searches for.
  if (mid == 12001) {
    HICON icon = static_cast<HICON>(GetClassLongPtrA(dialog, GCLP_HICON));
    VekTray_Add(dialog, kSpoolTrayId, icon, kSpoolMsgTray, kSpoolManagerTitle);
    SetWindowTextA(dialog, kSpoolManagerTitle);
    return;
  }
  char title[128];
  // A long device name is cut at 127 characters, but the leading manager title always survives, so
  // the search still matches.
  std::snprintf(title, sizeof title, "%s %s", kSpoolManagerTitle, device_name);
  SetWindowTextA(dialog, title);
}

void VekSpool_RemoveTrayIcon(HWND dialog) { VekTray_Delete(dialog, kSpoolTrayId); }

void VekSpool_TrayMessage(LPARAM mouse_message) {
  switch (mouse_message) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      VekSpool_BringUpPrintManagers();
      break;
    default:
      break;
  }
}

void VekSpool_BringUpPrintManagers() {
  long count = 0;
  HWND* windows = nullptr;
  // A nonzero answer means no list was made, and no window is touched.
  if (VekWnd_ListTopWindows(&count, &windows) != 0) return;
  std::vector<HWND> managers;
  for (long i = 0; i < count; ++i) {
    char title[256] = "";
    GetWindowTextA(windows[i], title, sizeof title);
    if (VekStr_Contains(title, kSpoolManagerTitle)) managers.push_back(windows[i]);
  }
  // The list is freed once the matching handles have been copied into managers.
  if (windows) GlobalFree(windows);
  // Brought forward from the back, so the one in front stays in front.
  for (auto it = managers.rbegin(); it != managers.rend(); ++it) VekWnd_ShowFront(*it);
  const RECT area = WorkArea();
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME);
  // Each step is one caption plus one dialog frame. With 23 + 3 = 26, the window at i = 2 sits 52
  // pixels right of the left edge and its bottom 52 pixels above the work area's bottom.
  for (size_t i = 0; i < managers.size(); ++i) {
    const int offset = static_cast<int>(i) * step;
    SetWindowPos(managers[i], 0, area.left + offset, area.bottom - Height(managers[i]) - offset, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
