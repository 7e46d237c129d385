// Up-down (spin) controls attached to edit fields.
#pragma once

#include "platform/user/user_types.h"

// An up-down control (wrap, buddy integer, aligned on the buddy's right
// edge, arrow keys) in the buddy's parent and attached to it, as high as the
// buddy's normal placement and two thirds of that wide; range 0..0,
// position 0. Module 0 means the program. 0 (nothing made) without a buddy.
HWND Ctl_SpinCreate(HINSTANCE module, HWND buddy, int id);

// UDM_SETRANGE with the lower limit in the high word and the upper limit in
// the low word. 0; nothing is sent to no control.
int Ctl_SpinSetRange(HWND spin, int lower, int upper);

// UDM_SETPOS with the position as a 16-bit value. 0.
int Ctl_SpinSetPos(HWND spin, int position);

// The low word of UDM_GETPOS's answer as a signed 16-bit value, 0 when it
// is negative; 0 for no control.
int Ctl_SpinGetPos(HWND spin);
