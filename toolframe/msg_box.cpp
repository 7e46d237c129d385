/*
 * Formats printf-style texts into stack buffers with Str_FormatBoundedV and shows them with
 * MessageBoxA. The error and confirm boxes fix their caption and icon, and Msg_Confirm reduces the
 * answer to 1 for OK, else 0.
 */
#include "toolframe/msg_box.h"

#include <cstdarg>

#include "platform/user/msgbox.h"
#include "toolframe/bounded_format.h"

int Msg_BoxF(HWND owner, UINT type, const char* caption, const char* format, ...) {
  char text[kMsgBoxTextSize];
  va_list args;
  va_start(args, format);
  Str_FormatBoundedV(text, sizeof text, format, args);
  va_end(args);
  return MessageBoxA(owner, text, caption, type);
}

int Msg_PrintError(HWND owner, const char* text) {
  // A null text is shown as an empty box.
  return MessageBoxA(owner, text ? text : "", "印刷 エラー", static_cast<UINT>(MB_OK) | MB_ICONERROR);
}

int Msg_Confirm(HWND owner, const char* format, ...) {
  char text[kMsgConfirmTextSize];
  va_list args;
  va_start(args, format);
  Str_FormatBoundedV(text, sizeof text, format, args);
  va_end(args);
  return MessageBoxA(owner, text, "確認", static_cast<UINT>(MB_OKCANCEL) | MB_ICONWARNING) == IDOK ? 1 : 0;
}
