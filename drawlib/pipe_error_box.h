// The pipe error report: a beep, a console line and an error box.
#pragma once

#include "platform/kernel/win_types.h"

// Writes "VekPipe <text>" to the standard output (UTF-8), beeps (300 Hz,
// 100 ms) and shows the text in the error box "VEK PipeError", brought to
// the foreground and owned by the window (or none). Returns when the box
// is closed.
void VekPipe_ErrorBox(HWND owner, const char* text);
