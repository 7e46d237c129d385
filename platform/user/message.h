// Message queues (one per thread, made on first use), posting, sending,
// timers, and messages between threads and processes.
//
// Order as on Windows: sent messages first, then posted and input messages,
// then WM_PAINT, then WM_TIMER; WM_QUIT once the queue is empty. A send to a
// window of another thread runs on that thread while the sender serves
// messages sent to its own windows; a send to a window that is gone (or whose
// thread or process has ended) returns 0 at once. Messages to a window of
// another process travel over that process's socket $VEK_RUNDIR/ui/<pid>.sock;
// wParam and lParam go as plain numbers, except the blocks the layer owns:
// WM_COPYDATA, WM_SETTEXT, WM_GETTEXT and WM_SETTINGCHANGE's section.
#pragma once

#include "platform/user/user_types.h"

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int exitCode);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeoutMs,
                            ULONG_PTR* result);
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT result);

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);  // a CP932 character: two WM_CHAR, lead then trail
LRESULT DispatchMessageA(const MSG* msg);
BOOL WaitMessage();
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wake);
DWORD GetQueueStatus(UINT flags);
DWORD GetMessageTime();
DWORD GetMessagePos();
UINT RegisterWindowMessageA(LPCSTR name);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Keyboard state as the message being handled sees it.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);

enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2 };
enum : UINT {
  SMTO_NORMAL = 0,
  SMTO_BLOCK = 1,
  SMTO_ABORTIFHUNG = 2,
};
enum : UINT { QS_KEY = 1, QS_MOUSEMOVE = 2, QS_MOUSEBUTTON = 4, QS_POSTMESSAGE = 8, QS_TIMER = 0x10,
              QS_PAINT = 0x20, QS_SENDMESSAGE = 0x40, QS_ALLINPUT = 0x4FF, QS_ALLEVENTS = 0x4BF };

// Sends WM_SETTINGCHANGE with the section text to every top-level window of
// the user (the printer layer announces "devices" through it).
void Ui_BroadcastSettingChange(LPCSTR section);

// Runs the calling thread's pending messages (sent, posted, paint, due
// timers) without waiting; returns how many were handled.
int Ui_Pump();
// Pumps the calling thread until the predicate holds or the timeout passes
// (cross-process tests). True when the predicate held.
bool Ui_PumpUntil(bool (*predicate)(void*), void* context, unsigned timeoutMs);
