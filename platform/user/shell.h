// The shell's pieces the suite uses: the tray (notification area), files
// dropped on a window, and opening a program.
//
// Headless, the tray is state: the entries are kept and tests read them;
// Ui_TrayEvent makes an entry's callback message arrive as a click would.
// A drop (Ui_DropFiles) reaches only a window that accepts files.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

// Tray.
enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2, NIM_SETFOCUS = 3, NIM_SETVERSION = 4 };
enum : UINT {
  NIF_MESSAGE = 0x01,
  NIF_ICON = 0x02,
  NIF_TIP = 0x04,
  NIF_STATE = 0x08,
  NIF_INFO = 0x10,
};
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
// NIM_ADD fails for an entry (window, id) that exists, NIM_MODIFY and
// NIM_DELETE for one that does not; a tip is cut to 63 bytes on a
// character boundary.
BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data);

struct TrayEntry {
  HWND window = 0;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0: none
  HICON icon = 0;
  std::string tip;           // CP932
};
std::vector<TrayEntry> Ui_TrayEntries();
// Posts the entry's callback message (wParam the id, lParam the mouse
// message, e.g. WM_LBUTTONUP) to its window. False when there is no such
// entry, it has no callback message, or the window is gone.
bool Ui_TrayEvent(HWND hwnd, UINT id, UINT mouseMessage);

// Dropped files. A drop handle is a 32-bit value owned by the receiving
// process until DragFinish.
void DragAcceptFiles(HWND hwnd, BOOL accept);  // sets or clears WS_EX_ACCEPTFILES
// index 0xFFFFFFFF: the count of files. out null: the name's length in
// bytes. Else copies at most size - 1 bytes, never splitting a double-byte
// character, and returns the bytes copied.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR out, UINT size);
// The drop point in client coordinates; true when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* out);
void DragFinish(HDROP drop);

// Drops CP932 file names on the window at a client point: posts
// WM_DROPFILES (wParam the drop handle) to it. False unless the window
// exists, is visible and enabled, and accepts files.
bool Ui_DropFiles(HWND hwnd, const std::vector<std::string>& files, POINT clientPoint);

// Opening a file. Only suite programs open: the file is resolved by the
// kernel's program lookup as starting it would be ("C:\vek\vekstate.exe"
// is the program folder's vekstate), and started detached in `folder`
// (null or empty: ours) with the parameters split by the C run-time rules.
// The verb must be "open" or null. The result is above 32 on success;
// SE_ERR_NOASSOC for any other file or verb, ERROR_PATH_NOT_FOUND when the
// folder is missing, SE_ERR_OOM when the start fails otherwise. `show` is
// accepted and ignored (a program's windows decide for themselves).
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);
inline HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show) {
  return ShellExecuteA(owner, verb, file, parameters, folder, show);
}
