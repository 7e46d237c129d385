// Windows: classes, creation and destruction, relations, longs and
// properties, positions, show state, enabling, focus, capture, activation,
// metrics and the screen.
//
// A window handle names the same window in every process of the user: the
// window table is a mapped file in $VEK_RUNDIR/ui/. What another process may
// read (owner, parent, class, text, styles, id, rectangles, visibility,
// enabled state, z-order) lives in the table; procedures, longs, properties
// and control state live in the owning process. Calls that change a window
// of another process are carried out by its owner on the window's thread.
#pragma once

#include "platform/user/user_types.h"

// Classes (per process; a name registered twice fails, as does
// unregistering a class whose windows still live).
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out);
int GetClassNameA(HWND hwnd, LPSTR out, int size);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

// Creation and destruction.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                         instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The procedure the MDI-child kinds of the suite use: no MDI client exists,
// so this is DefWindowProc.
LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Text (CP932 bytes; the table keeps at most 255, cut on a character).
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR out, int size);
int GetWindowTextLengthA(HWND hwnd);
// The text the layer keeps for the window (what SetWindowText and
// DefWindowProc stored), read without sending WM_GETTEXT: safe from any
// thread, also while the window's own thread is blocked. Controls that keep
// a text of their own (edits, combo boxes) may hold a newer one.
int Ui_GetStoredText(HWND hwnd, LPSTR out, int size);

// Longs and properties. Extra bytes (cbWndExtra) are addressed by byte
// offset; a pointer-sized long at offset N takes bytes N..N+7.
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
BOOL SetPropA(HWND hwnd, LPCSTR name, uintptr_t value);
uintptr_t GetPropA(HWND hwnd, LPCSTR name);
uintptr_t RemovePropA(HWND hwnd, LPCSTR name);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// Headless programs have no input to be idle on: a process counts as ready
// for input once it owns a top-level window. 0 then, WAIT_TIMEOUT after
// `milliseconds`, WAIT_FAILED for a bad handle or a process that ended
// without a window.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

// Relations.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp);
// Top-level windows of every process of the user, hidden ones too, in
// z-order (topmost first).
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lp);
// Class and/or title, exact, ASCII case ignored; top-level windows only.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName);

// Show state, enabling, positions.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL ShowWindowAsync(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* out);     // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* out);     // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* in);
WORD CascadeWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
BOOL OpenIcon(HWND hwnd);
BOOL CloseWindow(HWND hwnd);  // minimises, as on Windows

// Focus, capture, activation (per thread); one foreground window per user.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL AllowSetForegroundWindow(DWORD processId);  // succeeds, does nothing else
BOOL AttachThreadInput(DWORD from, DWORD to, BOOL attach);  // likewise
constexpr DWORD ASFW_ANY = 0xFFFFFFFFu;

// Metrics, colours and the screen (classic desktop at 96 dpi).
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, void* out, UINT winIni);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* out);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL ClipCursor(const RECT* rect);
UINT GetDoubleClickTime();
// Dialog base units of the system font (LOWORD x, HIWORD y).
LONG GetDialogBaseUnits();

// The menu bar of a window (menus themselves are in menu.h). The client
// area loses SM_CYMENU while a bar is set.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// Rectangles (user32's helpers; empty means right <= left or bottom <= top).
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL InflateRect(RECT* rc, int dx, int dy);
BOOL OffsetRect(RECT* rc, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* out, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rc);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rc, POINT pt);

// Layer settings for tests and the configuration. The screen is the size of
// the display the windows are shown on (Ui_SetScreenSource), else 1280 x
// 1024, unless [display] in vek.conf or VEK_SCREEN=WxH says otherwise; the
// work area is the screen less a 40-pixel bar at the bottom unless set.
void Ui_SetScreen(int width, int height);
// Where the shown display's size is asked (once, when no setting gives the
// size): true with width and height. The presenter sets it.
void Ui_SetScreenSource(bool (*source)(int* width, int* height));
void Ui_SetWorkArea(const RECT& area);
RECT Ui_GetWorkArea();
