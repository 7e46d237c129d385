// Painting and snapshots.
//
// A top-level window may own a retained 32-bit surface, made when first
// needed (BeginPaint, GetDC, Ui_Snapshot, a presenter); children draw into
// their top-level window's surface. Invalid regions produce WM_PAINT only
// where a surface exists, so a headless program that never asks for one
// never paints. DefWindowProc draws frames and captions; the menu bar and
// the window's own scroll bars are drawn by the painters that own them
// (see user_internal.h).
#pragma once

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/user_types.h"

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);          // client area; GetDC(0) is the screen
HDC GetWindowDC(HWND hwnd);    // whole window
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC hdc);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);

// Classic drawing helpers of the user interface (FillRect, FrameRect and
// InvertRect are gdi's, in platform/gdi/gdi.h).
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);

enum : UINT {
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };
enum : UINT { DCX_WINDOW = 0x0001, DCX_CACHE = 0x0002, DCX_CLIPCHILDREN = 0x0008,
              DCX_CLIPSIBLINGS = 0x0010, DCX_PARENTCLIP = 0x0020 };
enum : UINT {
  DT_TOP = 0x0000,
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_EXPANDTABS = 0x0040,
  DT_NOCLIP = 0x0100,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
  DT_END_ELLIPSIS = 0x8000,
  DT_PATH_ELLIPSIS = 0x4000,
};
enum : UINT {
  BDR_RAISEDOUTER = 0x0001,
  BDR_SUNKENOUTER = 0x0002,
  BDR_RAISEDINNER = 0x0004,
  BDR_SUNKENINNER = 0x0008,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
  EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
  EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};
enum : UINT {
  BF_LEFT = 0x0001,
  BF_TOP = 0x0002,
  BF_RIGHT = 0x0004,
  BF_BOTTOM = 0x0008,
  BF_RECT = 0x000F,
  BF_MIDDLE = 0x0800,
  BF_SOFT = 0x1000,
  BF_ADJUST = 0x2000,
  BF_FLAT = 0x4000,
  BF_MONO = 0x8000,
};
enum : UINT { DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3, DI_DEFAULTSIZE = 8 };

// Paints a window and its visible children in z-order into a DC whose
// origin is the window's top-left corner (the presenter and snapshots).
BOOL Ui_PaintTree(HWND hwnd, HDC hdc);
// Repaints the tree at once on the owning thread and writes the window's
// rectangle as a 24-bit PNG (native path). True on success.
bool Ui_Snapshot(HWND hwnd, const std::string& pngPath);

// What came of a snapshot asked of the process that owns a window.
enum class UiSnapshotResult {
  kWritten,   // the PNG is at the path
  kNoWindow,  // the handle names no window, or it (or its process) went meanwhile
  kTimeout,   // the owner did not answer in time (it may still write later)
  kFailed,    // the owner could not paint or write it
};
// Ui_Snapshot for a window of any process of the user: a window of another
// process is painted and written by its owner, on the window's thread (so
// hidden and headless windows show what they hold), which must pump
// messages. pngPath is native and, for another process, absolute. Waits at
// most timeoutMs for the owner's answer.
UiSnapshotResult Ui_SnapshotOf(HWND hwnd, const std::string& pngPath, unsigned timeoutMs);
