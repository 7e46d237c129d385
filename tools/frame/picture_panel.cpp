/*
 * Builds a result panel whose direct and queue buttons show a tool's own texts and bitmaps from a
 * resource library. Whether the display is high-resolution decides the monitor size, the dialog
 * position and which pictures are used. The constructor loads the library and bitmaps, the
 * destructor releases them, and ToolMessage makes the system Close count as the cancel result.
 */
#include "tools/frame/picture_panel.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/controls/wnd_place_cursor.h"

VekPicturePanelWindow::VekPicturePanelWindow(const char* title, const char* property, VekSheetRecord* block,
                                             int count, const VekPanelLook& look)
    : VekPanelToolWindow(title, property, block, count) {
  // Without a window nothing more is built; the handles stay 0, so the destructor releases
  // nothing.
  if (!GetHwnd()) return;
  const bool high = Disp_IsHighRes() != 0;
  const SIZE monitor = high ? look.monitor_high : look.monitor_low;
  SizeMonitor(monitor.cx, monitor.cy);
  AddMainDialog(look.proc, look.template_id, high ? look.dialog_high : look.dialog_low);
  AddHostButtons();
  VekButton* direct = FindButton(kVekPanelDirect);
  VekButton* queue = FindButton(kVekPanelQueue);
  if (direct) SetWindowTextA(direct->GetHwnd(), look.direct_text);
  if (queue) SetWindowTextA(queue->GetHwnd(), look.queue_text);
  library_ = LoadLibraryA("Q2IRES.DLL");
  // Without the library both bitmaps stay null, and Ctl_SetButtonBitmap is still called with them.
  if (library_) {
    const int* ids = high ? look.pictures_high : look.pictures_low;
    picture_direct_ = LoadBitmapA(library_, MAKEINTRESOURCEA(ids[0]));
    picture_queue_ = LoadBitmapA(library_, MAKEINTRESOURCEA(ids[1]));
  }
  if (direct) Ctl_SetButtonBitmap(direct->GetHwnd(), picture_direct_);
  if (queue) Ctl_SetButtonBitmap(queue->GetHwnd(), picture_queue_);
}

VekPicturePanelWindow::~VekPicturePanelWindow() {
  if (picture_direct_) DeleteObject(picture_direct_);
  if (picture_queue_) DeleteObject(picture_queue_);
  // Both bitmaps are deleted before the library that supplied them is freed.
  if (library_) FreeLibrary(library_);
}

LRESULT VekPicturePanelWindow::ToolMessage(HWND, UINT msg, WPARAM wp, LPARAM) {
  // The low four bits of a WM_SYSCOMMAND wParam are masked off before comparing with SC_CLOSE. The
  // result is set to 100 and 0 is returned, so the close itself still goes on through the host's
  // handling.
  if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) SetResult(kVekPanelCancel);
  return 0;
}
