/*
 * Registers a window class for the caller's procedure, unless the instance already has a class of
 * that name, and creates one window of it in one of three kinds. Every null argument is filled
 * with a default before registration, so both the class and the window get a real instance, parent
 * and procedure. The param pointer is passed on as the window's creation parameter.
 */
#include "tools/window/wnd_register.h"

#include "platform/kernel/modules.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/wnd_misc.h"

namespace {

constexpr UINT kClassStyle = 0x1808;

}  // namespace

HWND Wnd_RegisterAndCreate(HINSTANCE instance, HWND parent, const char* class_name, WNDPROC proc,
                           void* param, int kind) {
  if (!instance) instance = GetModuleHandleA(nullptr);
  if (!parent) parent = GetDesktopWindow();
  if (!proc) proc = kind == kWndKindMdiChild ? Wnd_DefMdiChildProc : Wnd_DefProc;
  if (!class_name) class_name = "__ZezMakeDummyWindow";
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = kClassStyle;
  wc.lpfnWndProc = proc;
  wc.cbClsExtra = 4;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION));
  wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = class_name;
  WNDCLASSEXA existing{};
  // When the class already exists, its own settings are kept and wc goes unused. Registration runs
  // only when the lookup fails.
  if (!GetClassInfoExA(instance, class_name, &existing) && !RegisterClassExA(&wc)) return 0;
  // Top windows have no parent of their own: the desktop stands for none.
  HWND owner = parent == GetDesktopWindow() ? 0 : parent;
  HWND window = 0;
  // Each kind uses fixed style values with zero position and size. The owner passed is 0 when the
  // parent was the desktop.
  switch (kind) {
    case kWndKindTop:
      window = CreateWindowExA(0x310, class_name, "", 0x060F0000, 0, 0, 0,
                               0, owner, 0, instance, param);
      break;
    case kWndKindChild:
      window = CreateWindowExA(0x310, class_name, "", 0x44000000, 0, 0, 0,
                               0, owner, 0, instance, param);
      break;
    case kWndKindMdiChild:
      window = CreateWindowExA(0, class_name, "", 0x06CF0000, 0, 0, 0,
                               0, owner, 0, instance, param);
      // For the MDI kind, the extended style is written after creation instead of being passed to
      // CreateWindowExA.
      if (window) SetWindowLongA(window, GWL_EXSTYLE, 0x110);
      break;
    default:
      break;
  }
  // This also covers a kind outside the three, for which no window was tried.
  if (!window) UnregisterClassA(class_name, instance);
  return window;
}
