// The scroll bars a window carries in its non-client area (WS_HSCROLL,
// WS_VSCROLL). Their values are kept per window in this process, also while
// a bar is hidden, and dropped when the window is destroyed.
#pragma once

#include "platform/user/ctl_scroll_model.h"

namespace ctl {

int WindowBarSet(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
bool WindowBarGet(HWND hwnd, int bar, SCROLLINFO* info);
void WindowBarShow(HWND hwnd, int bar, bool show);  // SB_BOTH too
bool WindowBarEnable(HWND hwnd, int bar, UINT arrows);

}  // namespace ctl
