// The page progress window of a printer book: a text, a bar and a Cancel
// button in a thread of its own, so it answers while the main thread
// prints. The main thread sets the progress and asks for Cancel.
#pragma once

#include "platform/user/user_types.h"

inline constexpr const char* kDrvProgressClass = "__zez_ProgressWindowClass";
inline constexpr int kDrvProgressCancelId = 2;
inline constexpr int kDrvProgressTextId = 1;
inline constexpr int kDrvProgressBarId = 3;

HWND DrvProgress_Create(HWND owner, int x, int y, const char* text, int with_bar, int with_button);
void DrvProgress_Set(HWND window, int position, int maximum);
// A new message text (the window keeps its size).
void DrvProgress_SetText(HWND window, const char* text);
int DrvProgress_Cancelled(HWND window);
void DrvProgress_Destroy(HWND window);
