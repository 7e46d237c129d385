// Dialog 12031 (lParam at creation: the host): the sheet combo (the combined entry first, then every
// sheet), what the chosen sheet prints with, and the buttons that open the
// not-set list, the check drawing and the next candidate.
#include <cstring>

#include "drawlib/images/image_drafts.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tools/frame/frame_host.h"
#include "tools/pen/pen_dialog.h"
#include "tools/pen/pen_edit.h"
#include "tools/pen/pen_job.h"

namespace {

// The record shown last, as returned by VekPenSheet_Current; it is cleared when the dialog is
// destroyed.
VekSheetRecord* g_current = nullptr;
VekFrameHost* g_host = nullptr;  // the host that made the dialog
// Created on the first WM_INITDIALOG and kept across openings as the background of the white value
// fields.
HBRUSH g_white = 0;

// A fixed text field of the record, cut at its size.
void ShowField(HWND dialog, int id, const VekSheetRecord* record, size_t offset, size_t size) {
  // At most 63 bytes are copied so the terminator always fits; a 30-byte field copies 30 bytes and
  // ends at text[30].
  char text[64] = "";
  std::memcpy(text, reinterpret_cast<const char*>(record) + offset, size < sizeof text ? size : sizeof text - 1);
  text[size < sizeof text ? size : sizeof text - 1] = 0;
  SetDlgItemTextA(dialog, id, text);
}

void Choose(HWND dialog) {
  const LRESULT at = SendDlgItemMessageA(dialog, kPenIdSheets, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  auto* record = reinterpret_cast<VekSheetRecord*>(
      SendDlgItemMessageA(dialog, kPenIdSheets, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (!record) return;
  const bool typed = VekPen_Job().mode == kVekPenModeNoDrawing;
  char kind[9] = "";
  Zmn_KindName(record->print.block.drawing_kind_id, kind);
  SetDlgItemTextA(dialog, kPenIdKindName, kind);
  ShowField(dialog, kPenIdGroupText, record, 3025, 30);
  // In no-drawing mode the device and hardware fields are masked, and the three drawing buttons
  // stay off without any check on disk.
  if (typed) {
    SetDlgItemTextA(dialog, kPenIdDevice, "**********");
    SetDlgItemTextA(dialog, kPenIdHardware, "**********");
  } else {
    ShowField(dialog, kPenIdDevice, record, 142, 33);
    ShowField(dialog, kPenIdHardware, record, 2965, 30);
  }
  g_current = record;
  // The main dialog, child 1 of the host, is sent kVekPenCmdSwitch with the record pointer on
  // every choice.
  if (g_host) SendMessageA(g_host->GetChildDialog(1), WM_USER_PENCMD, kVekPenCmdSwitch, reinterpret_cast<LPARAM>(record));
  const bool drawing = !typed && VekPen_DrawingExists(*record);
  for (int id : {kPenIdNotSet, kPenIdCheck, kPenIdNext}) EnableWindow(GetDlgItem(dialog, id), drawing);
}

void AddSheet(HWND dialog, const char* name, VekSheetRecord* record) {
  // The record pointer is stored as item data, so Choose reads it back from the selection. The
  // combo has no CBS_SORT, so entries keep the order in which they were added.
  const LRESULT at = SendDlgItemMessageA(dialog, kPenIdSheets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessageA(dialog, kPenIdSheets, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
}

void Fill(HWND dialog) {
  VekPenJob& job = VekPen_Job();
  VekFrameHost* host = g_host;
  if (!host) return;
  // No-drawing mode lists one masked entry for the first edited record. Otherwise the combined
  // record, when present, comes first, followed by each edited record under its sheet name.
  if (job.mode == kVekPenModeNoDrawing) {
    AddSheet(dialog, "********", host->EditedRecord(0));
  } else {
    if (job.combined) AddSheet(dialog, job.combined->sheet_name, job.combined.get());
    for (int i = 0; i < host->Count(); ++i) {
      char name[40] = "";
      VekSheet_SheetName(host->EditedRecord(i), name, sizeof name);
      AddSheet(dialog, name, host->EditedRecord(i));
    }
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so WM_INITDIALOG calls Choose itself after Fill.
  SendDlgItemMessageA(dialog, kPenIdSheets, CB_SETCURSEL, 0, 0);
}

}  // namespace

VekSheetRecord* VekPenSheet_Current() { return g_current; }
// True only while a record is shown and that record is the job's combined one.
bool VekPenSheet_CombinedChosen() { return g_current && VekPen_IsCombined(VekPen_Job(), g_current); }

INT_PTR VekPenSheet_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_host = reinterpret_cast<VekFrameHost*>(lp);
      if (!g_white) g_white = CreateSolidBrush(RGB(255, 255, 255));
      Fill(dialog);
      // The main dialog exists already: the first entry is shown at once.
      Choose(dialog);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // The test relies on the white value fields having ids from kPenIdGroupText to
      // kPenIdKindName.
      if (id >= kPenIdGroupText && id <= kPenIdKindName) {
        SetBkColor(static_cast<HDC>(wp), RGB(255, 255, 255));
        return static_cast<INT_PTR>(g_white);
      }
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == kPenIdSheets && HIWORD(wp) == CBN_SELCHANGE) Choose(dialog);
      // Each button forwards its command to the main dialog; without a host, main is 0.
      HWND main = g_host ? g_host->GetChildDialog(1) : 0;
      if (id == kPenIdNotSet) SendMessageA(main, WM_USER_PENCMD, kVekPenCmdNotSet, 0);
      if (id == kPenIdCheck) SendMessageA(main, WM_USER_PENCMD, kVekPenCmdCheck, 0);
      if (id == kPenIdNext) SendMessageA(main, WM_USER_PENCMD, kVekPenCmdNext, 0);
      return TRUE;
    }
    case WM_USER_PENCMD:
      // wp 1 sets whether the sheet can be switched: lp 1 enables the combo, and any other value
      // disables it.
      if (wp == 1) EnableWindow(GetDlgItem(dialog, kPenIdSheets), lp == 1);
      return TRUE;
    case WM_DESTROY:
      // Cleared so that the two queries report nothing once the dialog is gone; g_white is kept
      // for the next opening.
      g_current = nullptr;
      g_host = nullptr;
      return FALSE;
  }
  return FALSE;
}
