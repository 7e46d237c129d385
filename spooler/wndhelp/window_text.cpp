#include <cstring>

#include "platform/user/window.h"
#include "spooler/wndhelp/wndhelp.h"

int Wnd_SetTextIfChanged(HWND window, const char* text) {
  if (!text || !IsWindow(window)) return 0;
  // The window layer keeps at most 255 bytes: read one more than that, so a
  // kept text longer than the new one never compares equal to it.
  char now[257] = {};
  GetWindowTextA(window, now, sizeof now);
  if (std::strlen(text) < 256 && std::strcmp(now, text) == 0) return 1;
  return SetWindowTextA(window, text) ? 1 : 0;
}
