// The resource library Q2IRES: class icons of the tools. The library is
// loaded once per process when an icon is first set and stays loaded until
// ResDll_Free.
#pragma once

#include "platform/user/user_types.h"

// Name the resource library is loaded by.
inline constexpr const char* kResDllName = "Q2IRES.DLL";
// The tools' own icon in it.
constexpr int kResDllToolIcon = 2001;

// Loads the library when it is not loaded and sets the window class's icon
// to its icon of that id. 1, or 0 when the library or the icon is missing.
int ResDll_SetClassIcon(HWND hwnd, int icon_id);
// ResDll_SetClassIcon with icon 2001.
int ResDll_SetToolIcon(HWND hwnd);
// Frees the library and forgets its handle (nothing when not loaded).
void ResDll_Free();
// The same; called when a tool's main dialog is destroyed.
void ResDll_Release();
