// Seams inside the window layer: the window core (window table, queues,
// painting) calls out to the parts built on it (dialogs, menus, controls,
// scroll bars) through these registrations, so each part stays in its own
// files. Not for the suite's code.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/user/user_types.h"

namespace user {

// Called on the owning thread after WM_NCDESTROY, before the handle dies:
// per-window state kept by other parts (scroll bars, menus, dialogs) is
// dropped here.
void AddDestroyListener(void (*listener)(HWND hwnd));

// Non-client painting: after the frame and caption, each painter draws its
// piece into a DC whose origin is the window's top-left corner (menu bars,
// the window's own scroll bars).
using NonClientPainter = void (*)(HWND hwnd, HDC windowDc, const RECT& windowRect);
void AddNonClientPainter(NonClientPainter painter);

// Non-client hit testing and clicks for the same pieces: returns true when
// the painter's piece took the point (hit test code in *hit).
using NonClientHitTester = bool (*)(HWND hwnd, POINT screenPt, int* hit);
void AddNonClientHitTester(NonClientHitTester tester);

// DefWindowProc hands the messages of these pieces to their owners first
// (WM_NCLBUTTONDOWN on HTMENU/HTVSCROLL/HTHSCROLL, WM_SYSCOMMAND with
// SC_KEYMENU, WM_INITMENU...); a handler returns true when it handled the
// message and sets *result.
using DefProcExtension = bool (*)(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
void AddDefProcExtension(DefProcExtension extension);

// A child window drawn over its siblings whatever their order, as an open
// drop-down list is (on Windows a pop-up of its own): while set, the
// siblings of the window and of its ancestors leave its rectangle alone
// when they paint. Only this process's windows paint, so the mark stays
// in the process.
void SetDrawnOverSiblings(HWND hwnd, bool over);

// The menu bar of a window (SetMenu/GetMenu keep the handle in the window
// core; the client area loses SM_CYMENU while one is set).
HMENU WindowMenu(HWND hwnd);

// The owning thread of a window in this process, 0 when the window belongs
// to another process or is gone.
DWORD LocalOwnerThread(HWND hwnd);

// Runs fn on the window's owning thread (here when that is the calling
// thread) and waits; false when the window or its thread is gone.
bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn);
// Queues fn to run on the window's owning thread when it next takes
// messages (even when that is the calling thread), without waiting; false
// when the window or its thread is gone.
bool PostToWindowThread(HWND hwnd, std::function<void()> fn);

// The message being handled on this thread sees these keys down
// (GetKeyState); input entries set them while their messages are handled.
void SetKeyDownForInput(int vk, bool down);

// ---- Between the window core (windows, table, painting) and the message
// core (queues, sends, sockets, timers). ----

// Who owns a window. alive is false for a stale or unknown handle and for
// a window whose process has died.
struct WindowOwner {
  bool alive = false;
  bool local = false;  // owned by this process
  uint32_t pid = 0;
  DWORD tid = 0;       // kernel thread id of the owning thread
};
WindowOwner OwnerOf(HWND hwnd);  // window core
// This process's id, kept (getpid() is a system call); a forked child
// learns its own.
uint32_t CurrentPid();  // window core

// Calls the window's current procedure on the calling thread (which must
// be the owner), with the core's bookkeeping. 0 when the window is gone.
LRESULT CallLocalProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // window core

// The next window of this thread that needs WM_PAINT, 0 when none.
HWND NextPaintWindow(DWORD tid);  // window core

// Layer-private messages (0x03F0..0x03FF, a range no program uses) carry
// changes to a foreign window to its owner. When wParam is not 0, lParam
// points to wParam bytes that the message core copies across processes;
// the receiver sees lParam pointing to its copy. The message core hands
// them to HandleLayerMessage before any window procedure.
constexpr UINT kLayerMessageFirst = 0x03F0;
constexpr UINT kLayerMessageLast = 0x03FF;
bool HandleLayerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);  // window core

// Destroys the windows of a thread that is ending (the message core calls
// it when a thread's queue goes away).
void DestroyThreadWindows(DWORD tid);  // window core

// Makes the calling thread's queue if it has none, and has this process
// listen for other processes: a thread that makes windows owns a queue
// (its windows go when it ends), and a window in the table can be reached
// from its first moment. Takes no message.
void EnsureThreadQueue();  // message core

// Wakes a thread waiting in GetMessage/WaitMessage (a paint became due).
void WakeThread(DWORD tid);  // message core

// System classes: registered once per process on first need (window
// core calls EnsureSystemClasses from CreateWindowEx and GetClassInfoEx).
void EnsureSystemClasses();        // window core (calls the three below once)
void RegisterDialogClass();        // dialogs: "#32770"
void RegisterStandardControls();   // BUTTON, STATIC, EDIT, LISTBOX, COMBOBOX, SCROLLBAR
void RegisterCommonControls();     // progress, up-down, status bar, trackbar, list view
void RegisterMenuBarParts();       // menus: the menu bar's painter, hit tester and DefProc extension
void RegisterPopupMenuClass();     // the popup menu window: "#32768"

}  // namespace user
