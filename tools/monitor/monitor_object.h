// The monitor object's fields, shared by the monitor's own files. Plain
// data only: it lives in a global memory block.
#pragma once

#include "drawlib/render/renderer.h"
#include "drawlib/rubber_band.h"
#include "tools/monitor/monitor.h"

constexpr int kMonCursorCount = 10;

struct VekMonitor {
  HMODULE resources;
  HCURSOR cursor;           // shown now
  HCURSOR pointer_cursor;   // of the pointer kind
  int pointer_code;         // 1099 free, 1005 grid, 1003/1004 circle, 1006/1007 figure, 1008/1009 group
  HCURSOR cursors[kMonCursorCount];
  HMENU popup;
  HMENU pointer_menu;
  MonDrawHandle drawing;
  HWND view;
  HWND shown;
  HWND status;
  HWND owner;
  HWND notify;
  WNDPROC hook;
  int kind;
  LPARAM user;
  int bitmap_x, bitmap_y;
  int scale_x, scale_y;             // pixels per 1000 drawing units
  double origin_x, origin_y;        // drawing point of the bitmap's lower-left corner
  double area_x, area_y, area_w, area_h, margin;
  int zoom_in_pending, zoom_out_pending;
  HRUBBER zoom_rect;
  HRUBBER marker;
  HDC dc;
  int pick_mode;
  char temp_drawing[260];
  char temp_bitmap[260];
  int show_text, white_behind_images, show_background, show_pasted, white_screen, invert_equal;
  int read_only;
  int menu_enabled;
  int has_view;                     // a view area was shown
};

// The object when the handle is a live monitor, else null.
VekMonitor* Mon_Checked(HMONITORVIEW mon);
// The status bar's height (0 without one).
int Mon_StatusHeight(const VekMonitor* m);
// The client area below the status bar: width, height. False when unreadable.
bool Mon_ViewSize(const VekMonitor* m, int* width, int* height, int* full_height);
// The view's window procedure in front of the scrolling view's.
LRESULT Mon_WndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
// Menu command handling of the view (zoom, switches, pointers).
void Mon_OnCommand(VekMonitor* m, UINT command);
// Sets the pointer code and its cursor and the radio mark.
void Mon_SetPointerCode(VekMonitor* m, int code);
// Re-centres the bitmap below the status bar.
void Mon_PlaceBitmap(VekMonitor* m);
// The view's DC as the window stands now (its place and visible area fixed
// when the DC is taken), with the monitor's pen; the overlays draw on it.
HDC Mon_Dc(VekMonitor* m);
// Repaints the view from its bitmap.
void Mon_Repaint(VekMonitor* m);
// Deletes the temporary files of a converted image.
void Mon_DropTempFiles(VekMonitor* m);
