// The presenter: what shows this process's top-level windows on a real
// display (platform/user/x11 for X11). The layer itself never links a
// display library: a program that shows windows installs a presenter, and
// everything else stays headless.
//
// The layer reports every change of a top-level window of this process on
// the window's owning thread. Damage carries the surface's pixels: the
// presenter copies the damaged box before it returns, so it never reads a
// surface while the program draws into it and the program never waits for
// the display.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user/user_types.h"

enum class UiChange : int {
  Shown,            // became visible (or restored from minimised)
  Hidden,
  Minimized,
  Placed,           // moved or sized
  ZOrder,           // raised or lowered among the top-level windows
  Enabled,          // enabled or disabled
  Title,
  Owner,
  Destroyed,
  Foreground,       // SetForegroundWindow asked for it
  Capture,          // capture set on a window under it, or released (top 0)
  Cursor,           // SetCursor changed the current cursor (top 0)
  SurfaceReplaced,  // a new surface (new size): damage follows
  Tray,             // a tray entry of the window was added, changed or deleted
};

class UiPresenter {
 public:
  virtual ~UiPresenter() = default;
  // False while the presenter shows nothing (display lost, or not wanted):
  // the layer then behaves as headless.
  virtual bool Presenting() const = 0;
  virtual void Changed(HWND top, UiChange change) = 0;
  // box (in the surface's coordinates) of the top-level window's surface
  // (width x height pixels 0x00RRGGBB, top-down) was drawn.
  virtual void Damaged(HWND top, const RECT& box, const uint32_t* pixels, int width, int height) = 0;
  // Returns once every change queued for the window has reached the display.
  virtual void Sync(HWND top) = 0;
  // SC_MOVE (hit HTCAPTION) or SC_SIZE (hit a border code) of a top-level
  // window: the presenter follows the pointer. False when it cannot.
  virtual bool MoveSize(HWND top, int hit) { (void)top; (void)hit; return false; }
  virtual void Bell() {}
  virtual void Flash(HWND top, bool on) { (void)top; (void)on; }
};

// Installs the presenter (null: headless). The presenter lives on until
// another replaces it.
void Ui_SetPresenter(UiPresenter* presenter);
UiPresenter* Ui_Presenter();
// True when a presenter is installed and presenting.
bool Ui_Presenting();
// Returns when every change queued for the window's top-level window has
// reached the display; at once when nothing presents it.
void Ui_PresentSync(HWND window);

// The display's window id of a top-level window, kept in the shared table
// so the presenter of another process can find it (0: not shown).
bool Ui_SetDisplayWindow(HWND top, uint32_t id);
uint32_t Ui_DisplayWindow(HWND window);

// VEK_UI_LOG=FILE: one UTF-8 line per event that black-box tests look for
// (windows shown, input posted, notifications sent). line is CP932; it is
// converted on the way out. Nothing is written when the variable is unset.
bool Ui_LogEnabled();
void Ui_Log(const std::string& cp932Line);
