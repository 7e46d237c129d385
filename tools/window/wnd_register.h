// A window of a class registered for it, in the three kinds the framework
// makes: a top window, a plain child and an MDI-kind child.
#pragma once

#include "platform/user/user_types.h"

enum : int { kWndKindTop = 1, kWndKindChild = 2, kWndKindMdiChild = 3 };

// Registers the class (style 0x1808, 4 extra class and window bytes, the
// application icon, the arrow cursor, the button-face background, no menu;
// a class already registered by this process is used as it is) and creates
// the window of the kind, placed and sized by the system. Missing arguments
// take defaults: the program's instance, the desktop as parent, a procedure
// that only calls the default handling (the MDI-child one for kind 3) and
// the class "__ZezMakeDummyWindow". Any other kind, or a failed creation,
// unregisters the class and gives 0.
HWND Wnd_RegisterAndCreate(HINSTANCE instance, HWND parent, const char* class_name, WNDPROC proc,
                           void* param, int kind);
