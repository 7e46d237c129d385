// The work area and bringing a window to the front.
#include "platform/user/window.h"
#include "spooler/wndhelp/wndhelp.h"

int VekWnd_WorkAreaSize(int* width, int* height) {
  if (!width && !height) return 0;
  RECT area{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return -9400;
  if (width) *width = area.right - area.left;
  if (height) *height = area.bottom - area.top;
  return 0;
}

int VekWnd_ForceForeground(HWND window) {
  if (SetForegroundWindow(window)) return 1;
  // Refused: ask again with this window's input joined to the thread that
  // has the foreground now, as that thread may hand it over.
  DWORD own = GetWindowThreadProcessId(window, nullptr);
  DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  if (!own || !front || !AttachThreadInput(own, front, TRUE)) return 0;
  int answer = SetForegroundWindow(window) ? 1 : 0;
  AttachThreadInput(own, front, FALSE);
  BringWindowToTop(window);
  return answer;
}

int VekWnd_ShowFront(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return -9431;
  if (placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
  return VekWnd_ForceForeground(window) ? 0 : -9432;
}
