// What the four manual dialogs' procedures share: the context of an
// opening, and the messages of a dialog that takes points from the monitor
// and from the device.
#pragma once

#include <memory>
#include <new>

#include "exprn/manual/manual_core.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"
#include "tools/devlink/status_ring.h"
#include "tools/monitor/monitor.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"

// The context for an opening (WM_INITDIALOG). One left by an opening that
// never ended is reported with `leftover` and started afresh. Without a
// record, or without memory for a context, the dialog's end goes to the
// panel and null comes back.
template <typename Context>
Context* ManualDialog_NewContext(HWND dialog, const VekSheetRecord* record, std::unique_ptr<Context>& slot,
                                 int template_id, const char* leftover) {
  if (!record) {
    ManualCore_PostEnd(dialog, template_id);
    return nullptr;
  }
  if (slot) {
    Msg_PrintError(dialog, leftover);
    *slot = Context{};
    return slot.get();
  }
  slot.reset(new (std::nothrow) Context());
  if (!slot) {
    Msg_PrintError(dialog, "メモリが確保できません。終了します。");
    ManualCore_PostEnd(dialog, template_id);
  }
  return slot.get();
}

// A dialog's handlers of an opened context; `take_point` gets a monitor
// pick (from_device false) or a point the device read.
template <typename Context>
struct ManualPointHandlers {
  void (*command)(HWND dialog, Context* c, int id, int code);
  void (*enter)(HWND dialog, Context* c);
  void (*take_point)(HWND dialog, Context* c, double x, double y, bool from_device);
  void (*end)(HWND dialog);
};

// The messages after the opening; `c` null while the dialog has no opened
// context, when only 閉じる (IDCANCEL) and the closing act. False for
// messages the dialog leaves to the default handling.
template <typename Context>
INT_PTR ManualDialog_PointMessage(const ManualPointHandlers<Context>& h, HWND dialog, UINT msg, WPARAM wp,
                                  LPARAM lp, Context* c) {
  double x, y;
  switch (msg) {
    case WM_COMMAND:
      if (c) h.command(dialog, c, LOWORD(wp), HIWORD(wp));
      else if (LOWORD(wp) == IDCANCEL) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CHAR:
      if (wp == 13 && c) h.enter(dialog, c);
      return TRUE;
    case WM_MON_CLICK:
      if (c && ManualCore_PickPoint(&c->core, lp, &x, &y)) h.take_point(dialog, c, x, y, false);
      return TRUE;
    case WM_CLOSE:
      h.end(dialog);
      return TRUE;
    default:
      if (msg != kDevStatusWindowMessage) return FALSE;
      if (c && ManualCore_StatusPoint(dialog, lp, &x, &y)) h.take_point(dialog, c, x, y, true);
      return TRUE;
  }
}
