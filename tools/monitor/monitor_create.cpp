// The monitor object's life: allocation, view window, cursors, menus and
// the renderer; and its small accessors.
#include <cstring>
#include <new>

#include "drawlib/view_window.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "platform/user/message.h"
#include "platform/user/shell.h"
#include "platform/user/window.h"
#include "toolframe/mem_blocks.h"
#include "tools/monitor/monitor_menu.h"
#include "tools/monitor/monitor_object.h"

namespace {

// The cursors in the order the object keeps them; the free pointer's is
// 1099, the zoom rectangle's 1001.
constexpr int kCursorIds[kMonCursorCount] = {1001, 1002, 1099, 1005, 1003, 1004, 1006, 1007, 1008, 1009};

// Looks the id up in kCursorIds and returns the cursor loaded at the same index. An id outside the
// table, or one whose cursor did not load (no resource library), gets the system arrow. For
// example, 1005 sits at index 3, so cursors[3] is used.
HCURSOR cursorOf(const VekMonitor* m, int id) {
  for (int i = 0; i < kMonCursorCount; ++i)
    if (kCursorIds[i] == id && m->cursors[i]) return m->cursors[i];
  return LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
}

// Maps a pointer code to its menu command. Any other code gives 0, which MonMenu_CheckPointer
// ignores because 0 lies below kMonCmdPointerFree.
UINT commandOfCode(int code) {
  switch (code) {
    case 1099: return kMonCmdPointerFree;
    case 1005: return kMonCmdPointerGrid;
    case 1003: return kMonCmdPointerCircleLarge;
    case 1004: return kMonCmdPointerCircleSmall;
    case 1006: return kMonCmdPointerFigureLarge;
    case 1007: return kMonCmdPointerFigureSmall;
    case 1008: return kMonCmdPointerGroupLarge;
    case 1009: return kMonCmdPointerGroupSmall;
    default: return 0;
  }
}

}  // namespace

// A handle counts as a monitor only when it is a valid memory block at least as large as
// VekMonitor. The accessors below start here and answer -1, 0 or null otherwise.
VekMonitor* Mon_Checked(HMONITORVIEW mon) {
  if (!mon || !Mem_IsValidBlock(mon) || GlobalSize(mon) < sizeof(VekMonitor)) return nullptr;
  return mon;
}

// Sets both the pointer's cursor and the cursor shown now, then moves the submenu's radio mark
// through commandOfCode.
void Mon_SetPointerCode(VekMonitor* m, int code) {
  m->pointer_code = code;
  m->pointer_cursor = cursorOf(m, code);
  m->cursor = m->pointer_cursor;
  MonMenu_CheckPointer(m->pointer_menu, commandOfCode(code));
}

// Each buffer holds a file name or is empty. It is emptied after the delete, so a second call
// deletes nothing.
void Mon_DropTempFiles(VekMonitor* m) {
  for (char* name : {m->temp_drawing, m->temp_bitmap}) {
    if (name[0]) DeleteFile(name);
    name[0] = '\0';
  }
}

HMONITORVIEW Mon_Create(HWND owner, WNDPROC hook, int kind, LPARAM user) {
  // The renderer is started first. Each later failure balances it with MonDraw_End, either
  // directly or through Mon_Destroy.
  if (!MonDraw_Init()) return nullptr;
  void* block = GlobalAlloc(GPTR, sizeof(VekMonitor));
  if (!block) {
    MonDraw_End();
    return nullptr;
  }
  // GPTR gives zeroed memory and the object is value-initialised, so all handles, flags and name
  // buffers start as 0 or empty.
  auto* m = new (block) VekMonitor{};
  m->resources = LoadLibraryA("Q2IRES.DLL");
  for (int i = 0; i < kMonCursorCount; ++i)
    m->cursors[i] = m->resources ? LoadCursorA(m->resources, MAKEINTRESOURCEA(kCursorIds[i])) : 0;
  m->owner = owner;
  m->hook = hook;
  m->kind = kind;
  m->user = user;
  // 1000 pixels per 1000 drawing units, that is, one pixel per unit until an area is shown. 0.1 is
  // the margin ratio the zoom-all command uses.
  m->scale_x = m->scale_y = 1000;
  m->margin = 0.1;
  // These starting switches match the marks MonMenu_Fill sets.
  m->show_text = 1;
  m->white_behind_images = 1;
  m->invert_equal = 1;
  m->menu_enabled = 1;
  m->popup = CreatePopupMenu();
  m->pointer_menu = MonMenu_Fill(m->popup, true);
  // This must follow MonMenu_Fill, because it moves the radio mark in pointer_menu.
  Mon_SetPointerCode(m, 1099);
  // The monitor travels as the view's data. WM_CREATE handling finds it there and sets m->view
  // before this returns. On failure, Mon_Destroy undoes everything made so far.
  m->view = ViewWindow_Create(owner, 0, Mon_WndProc, kind, m);
  if (!m->view) {
    Mon_Destroy(m);
    return nullptr;
  }
  m->shown = m->view;
  DragAcceptFiles(m->view, TRUE);
  return m;
}

int Mon_Destroy(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  // Overlays end first, then the drawing is closed and the renderer stopped.
  if (m->zoom_rect) Rubber_End(m->zoom_rect);
  if (m->marker) Rubber_End(m->marker);
  m->zoom_rect = m->marker = nullptr;
  if (m->drawing) MonDraw_Close(m->drawing);
  m->drawing = nullptr;
  MonDraw_End();
  if (m->popup) DestroyMenu(m->popup);
  Mon_DropTempFiles(m);
  if (m->view && IsWindow(m->view)) {
    // m->view is cleared before the window goes, so Mon_Dc answers 0 during teardown. WM_DESTROY
    // still releases the DC, removes the status bar and notifies the owner.
    HWND view = m->view;
    m->view = 0;
    ViewWindow_Destroy(view);
  }
  // The cursors were loaded from this library, so it is freed only after the window is gone.
  if (m->resources) FreeLibrary(m->resources);
  m->~VekMonitor();
  GlobalFree(m);
  return 0;
}

HWND Mon_GetHwnd(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  return m ? m->view : 0;
}

HMENU Mon_GetMenu(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  return m ? m->popup : 0;
}

int Mon_SetNotifyWnd(HMONITORVIEW mon, HWND window) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  m->notify = window;
  return 0;
}

HWND Mon_GetNotifyWnd(HMONITORVIEW mon) {
  VekMonitor* m = Mon_Checked(mon);
  return m ? m->notify : 0;
}

int Mon_SetPickMode(HMONITORVIEW mon, int mode) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  m->pick_mode = mode;
  return 0;
}

int Mon_EnableMenu(HMONITORVIEW mon, int enable) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  m->menu_enabled = enable ? 1 : 0;
  return 0;
}

// Codes 1003, 1006 and 1008 set large. Outputs may be null and are written only on success; an
// unknown code (-2) leaves them untouched.
int Mon_GetPointer(HMONITORVIEW mon, int* kind, int* large) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  int k = 0, l = 0;
  switch (m->pointer_code) {
    case 1099: k = kMonPointerFree; break;
    case 1005: k = kMonPointerGrid; break;
    case 1003: k = kMonPointerCircle; l = 1; break;
    case 1004: k = kMonPointerCircle; break;
    case 1006: k = kMonPointerFigure; l = 1; break;
    case 1007: k = kMonPointerFigure; break;
    case 1008: k = kMonPointerGroup; l = 1; break;
    case 1009: k = kMonPointerGroup; break;
    default: return -2;
  }
  if (kind) *kind = k;
  if (large) *large = l;
  return 0;
}

// A negative argument keeps that switch, and any other value becomes 0 or 1. Example: (-1, -1, 5,
// -1) sets only show_background to 1. The renderer gets the values only when a drawing is open,
// and nothing is re-rendered here.
int Mon_SetDispFlags(HMONITORVIEW mon, int show_text, int white_behind_images, int show_background,
                     int show_pasted) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (show_text >= 0) m->show_text = show_text ? 1 : 0;
  if (white_behind_images >= 0) m->white_behind_images = white_behind_images ? 1 : 0;
  if (show_background >= 0) m->show_background = show_background ? 1 : 0;
  if (show_pasted >= 0) m->show_pasted = show_pasted ? 1 : 0;
  if (m->drawing)
    MonDraw_SetDisplay(m->drawing, m->show_text, m->white_behind_images, m->show_background, m->show_pasted);
  CheckMenuItem(m->popup, kMonCmdShowText, m->show_text ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(m->popup, kMonCmdWhiteBehindImages, m->white_behind_images ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(m->popup, kMonCmdBackgroundImage, m->show_background ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(m->popup, kMonCmdPastedImages, m->show_pasted ? MF_CHECKED : MF_UNCHECKED);
  return 0;
}

// Follows the same rules as Mon_SetDispFlags.
int Mon_SetImageFlags(HMONITORVIEW mon, int white_screen, int invert_equal) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return -1;
  if (white_screen >= 0) m->white_screen = white_screen ? 1 : 0;
  if (invert_equal >= 0) m->invert_equal = invert_equal ? 1 : 0;
  if (m->drawing) MonDraw_SetBackground(m->drawing, m->white_screen, m->invert_equal);
  CheckMenuItem(m->popup, kMonCmdWhiteScreen, m->white_screen ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(m->popup, kMonCmdInvertEqual, m->invert_equal ? MF_CHECKED : MF_UNCHECKED);
  return 0;
}

LRESULT Mon_CallHook(HMONITORVIEW mon, UINT message, WPARAM wp, LPARAM lp) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m || !m->hook) return 0;
  return CallWindowProcA(m->hook, m->view, message, wp, lp);
}

LRESULT Mon_SendToOwner(HMONITORVIEW mon, UINT message, WPARAM wp, LPARAM lp) {
  VekMonitor* m = Mon_Checked(mon);
  if (!m) return 0;
  HWND target = m->owner;
  // A child view's messages go to the owner's parent when it has one. Otherwise they go to the
  // owner, and the call answers 0 without a target.
  if (m->kind == VIEWWINDOW_CHILD && GetParent(m->owner)) target = GetParent(m->owner);
  return target ? SendMessageA(target, message, wp, lp) : 0;
}
