// Message boxes of the sheet tools. Texts are formatted into fixed buffers
// and cut on a character boundary, so a long path or a text from a file or
// a pipe never overruns them.
#pragma once

#include "platform/user/user_types.h"

// Bytes of the formatted texts, with the zero.
constexpr int kMsgBoxTextSize = 1024;
constexpr int kMsgConfirmTextSize = 512;

// A modal message box of the given type with the printf-style text; the
// box's answer.
int Msg_BoxF(HWND owner, UINT type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The error box (error icon) captioned "印刷 エラー"; the box's answer.
int Msg_PrintError(HWND owner, const char* text);

// An OK/Cancel warning box captioned "確認"; 1 when OK was chosen, else 0.
int Msg_Confirm(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
