// Dialog 4000 "両面配置": binding side and width for double-sided printing
// of the whole job, ended by one of the result buttons.
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "toolframe/dlg_template_box.h"
#include "tools/controls/res_dll.h"
#include "tools/controls/wnd_place_cursor.h"
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_records.h"

namespace {

// Upper clamp of the binding width taken from the edit.
constexpr int kMaxWidth = 9999;

// Lives on VekYoshi_DuplexPlacement's stack; duplexProc reaches it through DWLP_USER, which init
// sets.
struct DuplexParams {
  int sheet_class = 1;
  uint8_t side = 1;
  uint16_t width = 0;
  // Stays kYoshiDuplexCancel unless a result button ends the dialog.
  int32_t result = kYoshiDuplexCancel;
  HMODULE pictures = 0;
  HBITMAP bitmaps[2] = {0, 0};
};

DuplexParams* paramsOf(HWND dialog) { return reinterpret_cast<DuplexParams*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The edit's number, kept inside 0..9999 (letters read as 0).
void takeValues(HWND dialog, DuplexParams* p) {
  char text[32] = "";
  GetDlgItemTextA(dialog, kYoshiDuplexWidth, text, sizeof text);
  const long width = std::atol(text);
  // Clamped to 0..9999. For example, "12000" gives 9999, "-5" gives 0, and "abc" gives 0 through
  // atol.
  p->width = uint16_t(width < 0 ? 0 : width > kMaxWidth ? kMaxWidth : width);
  HWND combo = GetDlgItem(dialog, kYoshiDuplexSide);
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // The side is the item data (1 or 2) set in init. With no selection, the previous side is kept.
  if (index >= 0) p->side = uint8_t(SendMessageA(combo, CB_GETITEMDATA, WPARAM(index), 0));
}

void init(HWND dialog, DuplexParams* p) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
  HWND combo = GetDlgItem(dialog, kYoshiDuplexSide);
  const char* sides[] = {"左側", "上側"};
  for (int i = 0; i < 2; ++i)
    SendMessageA(combo, CB_SETITEMDATA, WPARAM(SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(sides[i]))), i + 1);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  SetDlgItemTextA(dialog, kYoshiDuplexWidth, "0");
  // The width edit is enabled only for sheet class 1.
  EnableWindow(GetDlgItem(dialog, kYoshiDuplexWidth), p->sheet_class == 1);
  // The result buttons' pictures, from the resource library while the
  // dialog is open; without them the buttons keep their texts.
  p->pictures = LoadLibraryA(kResDllName);
  const bool high = Disp_IsHighRes() != 0;
  // The bitmap pair depends on Disp_IsHighRes.
  const int ids[2] = {high ? 3111 : 3161, high ? 3112 : 3162};
  for (int i = 0; i < 2; ++i) {
    p->bitmaps[i] = p->pictures ? LoadBitmapA(p->pictures, MAKEINTRESOURCEA(ids[i])) : 0;
    // The second bitmap goes to the control whose id follows kYoshiDuplexDirect.
    if (p->bitmaps[i]) Ctl_SetButtonBitmap(GetDlgItem(dialog, kYoshiDuplexDirect + i), p->bitmaps[i]);
  }
}

// Run at WM_DESTROY. Bitmaps are deleted before their library is freed, and the handles are
// zeroed, so a second call does nothing.
void release(DuplexParams* p) {
  for (HBITMAP& b : p->bitmaps) {
    if (b) DeleteObject(b);
    b = 0;
  }
  if (p->pictures) FreeLibrary(p->pictures);
  p->pictures = 0;
}

INT_PTR duplexProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  DuplexParams* p = paramsOf(dialog);
  switch (msg) {
    case WM_INITDIALOG:
      init(dialog, reinterpret_cast<DuplexParams*>(lp));
      return TRUE;
    case WM_COMMAND: {
      // p is null until WM_INITDIALOG has stored it.
      if (!p) return FALSE;
      const int id = LOWORD(wp);
      if ((id == kYoshiDuplexWidth && HIWORD(wp) == EN_CHANGE) ||
          (id == kYoshiDuplexSide && HIWORD(wp) == CBN_SELCHANGE)) {
        takeValues(dialog, p);
        return TRUE;
      }
      // The cancel button also records its id, which VekYoshi_DuplexPlacement treats as cancel.
      if (id == kYoshiDuplexCancel || id == kYoshiDuplexDirect || id == kYoshiDuplexQueue) {
        takeValues(dialog, p);
        p->result = id;
        EndDialog(dialog, id);
        return TRUE;
      }
      if (id == IDCANCEL) {  // Esc and the script's Cancel road
        // Esc ends without taking the values; result stays kYoshiDuplexCancel.
        EndDialog(dialog, kYoshiDuplexCancel);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // The close box takes the values, but result stays kYoshiDuplexCancel, so they are not
      // applied.
      if (p) takeValues(dialog, p);
      EndDialog(dialog, kYoshiDuplexCancel);
      return TRUE;
    case WM_DESTROY:
      if (p) release(p);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int VekYoshi_DuplexPlacement(VekSheetRecord* records, int count) {
  if (!records || count < 1) return kYoshiDuplexCancel;
  DuplexParams p;
  p.sheet_class = VekYoshi_SheetClass(&records[0]);
  Dlg_BoxFromTemplate(0, kYoshiDuplexTemplate, 0, duplexProc, reinterpret_cast<LPARAM>(&p));
  // Only kYoshiDuplexDirect or kYoshiDuplexQueue applies the settings to every record; any other
  // result leaves the records unchanged.
  if (p.result != kYoshiDuplexDirect && p.result != kYoshiDuplexQueue) return kYoshiDuplexCancel;
  VekYoshi_ApplyDuplex(records, count, p.sheet_class, p.side, p.width);
  return p.result;
}
