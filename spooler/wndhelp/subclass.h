// Subclassing a window through its properties, in two forms.
//
// One slot: a hook sees every message before the window's procedure; a
// window has at most one such hook.
//
// Named: several procedures stacked on one window, each kept under a
// property name of its owner's choice, and each removable from anywhere in
// the chain. An installed procedure passes what it does not handle on with
// VekWnd_CallPrevious under its own name; that is also how the chain learns
// that a procedure below was removed (kVekWndChainMessage).
//
// The blocks behind the properties hold two procedure pointers each and live
// in this process's memory only.
#pragma once

#include "platform/user/user_types.h"

// The message that carries a removal down a named chain: wParam the removed
// procedure, lParam its previous procedure.
inline constexpr UINT kVekWndChainMessage = 0x2831;

// The property of the one-slot subclass.
inline constexpr const char* kVekWndSubclassProp = "__zezSubWndProc_Prop";

// Removes the window's one-slot hook, then installs `hook` (none: only the
// removal). A hook's non-zero answer is the message's answer; for 0 the
// window's procedure runs. 0; -9533 the window has no procedure.
int VekWnd_SetSubclass(HWND window, WNDPROC hook);

// Installs `procedure` over the window's present one under `name`. 0; -9534
// no name or no procedure; -9535 the name is already used on the window;
// -9536 the window has no procedure.
int VekWnd_PushSubclass(HWND window, WNDPROC procedure, const char* name);
// What the procedure installed under `name` calls for a message it leaves
// alone: the previous procedure's answer; 1 for a chain message that
// relinked this subclass; 0 without a name or a subclass of that name.
LRESULT VekWnd_CallPrevious(const char* name, HWND window, UINT message, WPARAM wp, LPARAM lp);
// Removes the subclass of that name wherever it stands in the chain. 0
// removed (or none of the name); -1 left in place because a procedure above
// it takes no part in the chain, so unlinking it would cut that one off.
int VekWnd_PopSubclass(HWND window, const char* name);
