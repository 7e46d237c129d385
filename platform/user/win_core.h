// The window core's process-local side: classes, the windows this process
// owns (procedures, longs, properties, surfaces, invalid regions) and the
// per-thread focus state. Private to the win_* files.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/region.h"
#include "platform/user/user_internal.h"
#include "platform/user/win_table.h"

namespace win {

struct ClassRec {
  std::string name;
  ATOM atom = 0;
  WNDCLASSEXA wc{};
  std::string menuName;
  bool menuIsId = false;
  std::vector<uint8_t> clsExtra;
  int liveWindows = 0;
  bool system = false;
};

// The retained pixels of a top-level window (32 bits, top-down).
struct WinSurface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct LocalWindow {
  HWND hwnd = 0;
  uint32_t pid = 0;  // the process that made it (a forked child's differs)
  DWORD tid = 0;
  WNDPROC proc = nullptr;
  std::shared_ptr<ClassRec> cls;
  HINSTANCE instance = 0;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;
  std::map<std::string, uintptr_t, CaseLess> props;
  std::string text;  // the whole text; the table keeps 255 bytes
  bool destroying = false;
  bool ncDestroyed = false;
  bool sizeSent = false;
  // Painting.
  std::shared_ptr<WinSurface> surface;  // top-level windows only
  gdi::Region invalid;                  // client coordinates
  bool erase = false;
  bool ncInvalid = false;
  bool internalPaint = false;
  // WM_SETICON's icons; the caption shows the small one, else the large.
  HICON bigIcon = 0, smallIcon = 0;
  // Drawn over its siblings (user::SetDrawnOverSiblings).
  bool overSiblings = false;
};

struct ThreadState {
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
};

struct Process {
  std::recursive_mutex mu;
  std::map<HWND, std::shared_ptr<LocalWindow>> windows;
  // Counts records taken out of `windows` (changed under mu): a thread's
  // remembered lookup holds while the count stays.
  std::atomic<uint64_t> removals{0};
  std::map<std::string, std::shared_ptr<ClassRec>, CaseLess> classes;
  ATOM nextAtom = 0xC000;
  std::map<DWORD, ThreadState> threads;
};
Process& P();

// The local record of a window of this process, null otherwise.
std::shared_ptr<LocalWindow> Local(HWND hwnd);
// A copy of the window's slot; false for a stale handle.
bool ReadSlot(HWND hwnd, Slot* out);
bool IsLocalOnThisThread(HWND hwnd);
// The children of a window (of the desktop: the top-level windows) in
// z-order, topmost first, read under the table lock.
std::vector<HWND> Children(HWND parent);

// Sends a message: directly when the window is this thread's, through the
// message core otherwise.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Geometry from the table (screen coordinates).
bool WindowScreenRect(HWND hwnd, RECT* out);
bool ClientScreenRect(HWND hwnd, RECT* out);
// A copy of the window's slot, its client area on the screen and its
// top-level window, read at once; false as ClientScreenRect.
bool ReadSlotOnScreen(HWND hwnd, Slot* out, RECT* clientScreen, HWND* top);
HWND TopLevelOf(HWND hwnd);
// Non-client insets for a style (left, top, right, bottom).
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu);
// The height of a caption bar, its bottom line included (smaller on tool
// windows).
inline int CaptionHeight(DWORD exStyle) { return (exStyle & WS_EX_TOOLWINDOW) ? 15 : 19; }
// While a snapshot of a top-level window is painted on this thread, its
// caption is drawn active, as the user sees the window in use (null: none).
void SetSnapshotActiveWindow(HWND top);
// The client rectangle relative to the window's corner for a window size.
RECT ClientFor(DWORD style, DWORD exStyle, bool menu, int width, int height);
void ApplyDefaultClient(Slot* s);
// Asks the window for its client area (WM_NCCALCSIZE) and keeps the answer:
// at creation (pos null) and when its size or frame changed (the new
// position in pos, the old window rectangle and client area beside it).
// Not under the table lock; on the window's thread.
void AskClientArea(HWND h, WINDOWPOS* pos = nullptr, const RECT* oldRect = nullptr,
                   const RECT* oldClient = nullptr);

// Classes.
std::shared_ptr<ClassRec> FindClass(LPCSTR name);

// Painting bookkeeping.
void InvalidateWindow(HWND hwnd, const RECT* clientRect, bool erase, bool children);
void InvalidateAfterChange(HWND hwnd);
void DropSurface(HWND hwnd);
// Makes a top-level window's surface now (a presenter shows it).
void MakeSurface(HWND top);
void PaintFrame(HWND hwnd);  // DefWindowProc's WM_NCPAINT
// A window DC for drawing the frame: what it draws counts as drawn only
// outside the client area (ReleaseDC it).
HDC FrameDC(HWND hwnd);

// The registries of user_internal.h.
const std::vector<void (*)(HWND)>& DestroyListeners();
const std::vector<user::NonClientPainter>& NonClientPainters();
const std::vector<user::NonClientHitTester>& NonClientHitTesters();
const std::vector<user::DefProcExtension>& DefProcExtensions();

// Focus bookkeeping when a window goes away or is disabled/hidden.
void ForgetFocus(HWND hwnd);
void ActivateNextAfter(HWND hwnd);

// Copies a CP932 text of len bytes into out (size bytes, at least 1), cut
// on a character boundary so the terminating zero fits; returns the bytes
// copied.
size_t CopyOnChar(const char* text, size_t len, char* out, size_t size);

// Layer-private messages (user::kLayerMessageFirst..Last).
enum : UINT {
  kLayerShowWindow = user::kLayerMessageFirst,  // lp = command
  kLayerSetWindowPos,                           // wp = sizeof(WINDOWPOS), lp = block
  kLayerEnableWindow,                           // lp = enable
  kLayerSetForeground,                          // -
  kLayerInvalidate,                             // wp = sizeof(InvalidateBlock), lp = block
  kLayerDestroy,                                // - (DestroyThreadWindows of another thread)
  kLayerSnapshot,                               // wp = path length, lp = native PNG path (no zero)
};
struct InvalidateBlock {
  int hasRect;
  int erase;
  RECT rect;
};

}  // namespace win

namespace user {
// True while EnsureSystemClasses registers the layer's own classes.
bool InSystemClassRegistration();
}  // namespace user

namespace win {
// DestroyWindow without the thread check; sendDestroy false skips
// WM_DESTROY (a window whose WM_NCCREATE failed).
bool DestroyInternal(HWND hwnd, bool sendDestroy);
}  // namespace win

namespace win {
void StoreText(HWND hwnd, LPCSTR text);
std::string LocalText(HWND hwnd);
}  // namespace win

namespace win {
BOOL SetWindowPosLocal(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindowLocal(HWND h, int cmd);
BOOL EnableWindowLocal(HWND h, BOOL enable);
}  // namespace win

namespace win {
// The message font ("ＭＳ Ｐゴシック" 9 pt), made once, never deleted.
HFONT MessageFont();
}  // namespace win
