/*
 * Creates up-down controls beside an edit buddy and wraps their range and position messages; each
 * wrapper does nothing on a null handle and packs its values into 16-bit words.
 */
#include "tools/controls/spin.h"

#include "platform/kernel/modules.h"
#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

HWND Ctl_SpinCreate(HINSTANCE module, HWND buddy, int id) {
  if (!buddy || !IsWindow(buddy)) return 0;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(buddy, &wp)) return 0;
  const int height = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
  // Two thirds of the buddy's height, by integer division: a buddy 21 high gives a spin 14 wide.
  const int width = height * 2 / 3;
  if (!module) module = GetModuleHandleA(nullptr);
  const DWORD style = WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
  return CreateUpDownControl(style, 0, 0, width, height, GetParent(buddy), id, module, buddy, 0, 0, 0);
}

int Ctl_SpinSetRange(HWND spin, int lower, int upper) {
  if (spin)
    SendMessageA(spin, UDM_SETRANGE, 0,
                 MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
  return 0;
}

int Ctl_SpinSetPos(HWND spin, int position) {
  if (spin) SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0));
  return 0;
}

int Ctl_SpinGetPos(HWND spin) {
  if (!spin) return 0;
  const LRESULT answer = SendMessageA(spin, UDM_GETPOS, 0, 0);
  // The low word is read as a signed 16-bit value and negatives clamp to 0, so a stored position
  // of -3 reads back as 0.
  const int position = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(answer)));
  return position < 0 ? 0 : position;
}
