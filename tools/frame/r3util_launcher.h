// The cabinet registration launcher: the paper settings tool and the pen
// tools store a sheet's print condition in the operator's cabinet through
// the outside utility VEKR3UTL. The utility runs on a worker thread; it gets
// the print condition in a temporary file ("/P:") and the caller's numbers
// on its command line; when it has ended the notify window gets
// WM_USER_WORKEND with lParam 37. One request per process at a time: a
// start while one is pending only posts that completion.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "toolframe/printsheet/print_condition.h"

// The completion's lParam.
inline constexpr LPARAM kR3UtilWorkEnd = 37;

// Makes a request, attaches the print condition (and the name, which may be
// null) and starts the worker. When no request can be made or nothing can
// be attached it posts the completion at once and starts nothing.
void R3Util_Start(HWND notify, HWND window_for_hp, UINT number_for_ho, int16_t first, int16_t second,
                  int16_t third, uint32_t fourth, const VekPrintCondition* sheet, const char* name = nullptr);
// 1, or 0 when a request is pending or there is no memory for one.
int R3Util_NewRequest(int16_t first, int16_t second, int16_t third, uint32_t fourth);
// 1, or 0 without a pending request: copies the 2048 bytes and the name.
int R3Util_SetPrintCondition(const VekPrintCondition* sheet, const char* name);
// Posts WM_USER_WORKEND (wParam 0, lParam 37) to the window.
void R3Util_PostEnd(HWND window);
// Waits for a running worker (the process ends only after the utility it
// started has ended and the temporary file is gone).
void R3Util_Join();
