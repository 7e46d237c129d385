// The spooler's icon in the notification area.
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/user/shell.h"
#include "spooler/wndhelp/wndhelp.h"

// Each flag is set only together with its value, so a zero icon or callback or a null tip leaves
// its NIF_ bit clear.
int VekTray_Add(HWND window, UINT id, HICON icon, UINT callback_message, const char* tip) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  if (callback_message) {
    data.uFlags |= NIF_MESSAGE;
    data.uCallbackMessage = callback_message;
  }
  if (icon) {
    data.uFlags |= NIF_ICON;
    data.hIcon = icon;
  }
  if (tip) {
    data.uFlags |= NIF_TIP;
    // Whole characters only, so the tip never ends in half a character.
    size_t used = 0;
    // Kernel_CharLen returns 0 at the terminator, ending the loop; a character is added only while
    // the tip stays below szTip's size, keeping the last byte for the zero. For 62 "a" plus "表",
    // 62 + 2 reaches the 64-byte field, so 62 bytes are kept.
    while (size_t n = Kernel_CharLen(tip + used)) {
      if (used + n >= sizeof data.szTip) break;
      used += n;
    }
    // data was zero-filled, so the copied bytes are already terminated.
    std::memcpy(data.szTip, tip, used);
  }
  return Shell_NotifyIconA(NIM_ADD, &data) ? 0 : -9520;
}

int VekTray_Delete(HWND window, UINT id) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  return Shell_NotifyIconA(NIM_DELETE, &data) ? 0 : -9521;
}
