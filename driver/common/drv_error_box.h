// The plot driver's error box: a formatted text in a message box titled
// with the program's name, answered by the window layer's responder when
// the driver runs headless.
#pragma once

#include "platform/user/msgbox.h"

// Formats at most 1024 bytes (printf rules) and shows them with OK and the
// stop icon; the box's answer.
int VekDrv_ErrorBox(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
