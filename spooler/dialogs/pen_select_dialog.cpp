// The pen selection dialog: before a manual start the operator picks the
// pens of a sheet to print in this run (or one pen for everything). Chosen
// pens are marked printed, so the next run preselects the ones still left.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "drawlib/pen_attr.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/dialogs/spool_dialogs.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "toolframe/dlg_template_box.h"
#include "tools/machines/pen_tables.h"
#include "tools/machines/pen_thick_text.h"

namespace {

// The dialog procedure reaches this state through DWLP_USER. It lives on VekSpool_PenSelect's
// stack for the whole modal run, so the record pointers kept as combo item data stay valid until
// the dialog ends.
struct PenSelectRun {
  std::vector<VekSheetRecord*> records;  // the job's records, the copy first
  // The whole multi-sheet layout's entry works on a private copy of the
  // first record; confirming it copies the choice into every record.
  std::unique_ptr<VekSheetRecord> layout;
};

bool UsesGroups(const VekSheetRecord* record) { return record->print.block.tail.pen_groups != 0; }
// With pen groups there are 50 pen numbers, otherwise 10. FillPens walks numbers 1..PenCount, and
// each list line carries its number.
int PenCount(const VekSheetRecord* record) { return UsesGroups(record) ? 50 : 10; }

// The bytes of pen n's printed and use bits: pens 1..10 their own sets,
// group pens the set of their group; *bit the pen within it.
uint8_t* PrintedSet(VekSheetRecord* record, int n, int* bit) {
  int pen = 0;
  int group = 0;
  VekPen_SplitNo(UsesGroups(record), n, &pen, &group);
  *bit = pen;
  // Pens 1..10 have their own bytes. Each group has two bytes, so group g starts at offset
  // 2*(g-1); for example, group 3 starts at byte 4.
  return group == 0 ? record->print.pens_printed : record->print.group_pens_printed + 2 * (group - 1);
}
// The use bits have the same layout as the printed bits. The bit number comes from PrintedSet, so
// Choose calls both with the same n.
uint8_t* UseSet(VekSheetRecord* record, int n) {
  int pen = 0;
  int group = 0;
  VekPen_SplitNo(UsesGroups(record), n, &pen, &group);
  return group == 0 ? record->print.pen_use_bits : record->print.group_pen_use_bits + 2 * (group - 1);
}

// Bit b lies in byte b/8 at position b%8; for example, bit 10 is byte 1, bit 2. A pen whose bit is
// 0 counts as not printed.
bool Printed(const VekSheetRecord* record, int n) {
  int bit = 0;
  const uint8_t* set = PrintedSet(const_cast<VekSheetRecord*>(record), n, &bit);
  return bit > 0 && (set[bit / 8] >> (bit % 8)) & 1;
}

// The pen's attribute word: the group-0 value (+10) of row n for pens
// 1..10, the group's thickness value of row p for group pens (the values
// the pen-use bits are taken from).
int AttributeWord(const VekSheetRecord* record, int n) {
  VekPenAttrRow row;
  VekPen_MachinePenAttr(&record->print.block, UsesGroups(record), n, &row);
  int pen = 0;
  int group = 0;
  VekPen_SplitNo(UsesGroups(record), n, &pen, &group);
  // A split that yields pen 0 gives 0, so FillPens and Choose skip that number.
  if (pen == 0) return 0;
  return group == 0 ? row.holder_pen : row.thickness;
}

// Only pens with a positive attribute word are listed, and each line keeps its pen number as item
// data so Choose can map lines back to pens. Unprinted pens are preselected. With pen_mode 1 only
// the first unprinted pen is preselected: if pens 2 and 5 are unprinted, only 2 is. A null record
// leaves the list empty.
void FillPens(HWND dialog, VekSheetRecord* record) {
  HWND list = GetDlgItem(dialog, kPenList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (!record) return;
  const bool first_only = record->print.block.tail.pen_mode == 1;
  bool preselected = false;
  for (int n = 1; n <= PenCount(record); ++n) {
    if (AttributeWord(record, n) <= 0) continue;
    char line[128];
    VekSpool_PenLine(record, n, line, sizeof line);
    LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessageA(list, LB_SETITEMDATA, item, n);
    if (!Printed(record, n) && !(first_only && preselected)) {
      SendMessageA(list, LB_SETSEL, TRUE, item);
      preselected = true;
    }
  }
  // When every listed pen is already printed, the run starts over: pen_mode 1 selects the first
  // line, otherwise index -1 selects every line of the multiple-selection list.
  if (preselected) return;
  if (first_only)
    SendMessageA(list, LB_SETSEL, TRUE, 0);
  else
    SendMessageA(list, LB_SETSEL, TRUE, -1);
}

VekSheetRecord* SelectedRecord(HWND dialog) {
  HWND sheets = GetDlgItem(dialog, kPenSheetList);
  LRESULT item = SendMessageA(sheets, CB_GETCURSEL, 0, 0);
  // CB_ERR (negative) means no sheet is selected, and the caller gets nullptr.
  if (item < 0) return nullptr;
  return reinterpret_cast<VekSheetRecord*>(SendMessageA(sheets, CB_GETITEMDATA, item, 0));
}

// For a multi-record job the whole-layout entry is added first, and the combo has no sort style,
// so CB_SETCURSEL 0 opens on it. Each record has its layer pens collected and its pen_select_mode
// reset to 0, so a cancelled run leaves mode 0 on every record.
void Open(HWND dialog, PenSelectRun* run) {
  HWND sheets = GetDlgItem(dialog, kPenSheetList);
  VekSheetRecord* first = run->records[0];
  char name[40] = "";
  if (run->records.size() > 1) {
    run->layout = std::make_unique<VekSheetRecord>(*first);
    VekSheet_SheetName(first, name, sizeof name);
    char text[64];
    // The sheet name is cut at 40 bytes and the combined text at 64 by snprintf.
    std::snprintf(text, sizeof text, "%s(ﾏﾙﾁ配置全体)", name);
    LRESULT item = SendMessageA(sheets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(sheets, CB_SETITEMDATA, item, reinterpret_cast<LPARAM>(run->layout.get()));
  }
  for (VekSheetRecord* record : run->records) {
    VekSheet_SheetName(record, name, sizeof name);
    LRESULT item = SendMessageA(sheets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(sheets, CB_SETITEMDATA, item, reinterpret_cast<LPARAM>(record));
    VekPen_CollectLayerPens(&record->print.block);
    record->print.pen_select_mode = 0;
  }
  SendMessageA(sheets, CB_SETCURSEL, 0, 0);
  FillPens(dialog, SelectedRecord(dialog));
}

// The choice applies to the selected entry only, and the dialog ends after it. With the one-pen
// check it sets mode 2 and the fixed four values. Otherwise it sets mode 1, clears all use bits,
// and then sets both the use and printed bits of each selected pen. Printed bits are never cleared
// here, so they accumulate and the next FillPens preselects only the pens still left.
void Choose(HWND dialog, PenSelectRun* run) {
  VekSheetRecord* record = SelectedRecord(dialog);
  if (!record) return;
  VekPrintCondition& print = record->print;
  if (IsDlgButtonChecked(dialog, kPenOnePen) == BST_CHECKED) {
    print.pen_select_mode = 2;
    const uint8_t one_pen[4] = {1, 1, 4, 2};
    std::memcpy(print.pen_select_values, one_pen, sizeof one_pen);
  } else {
    print.pen_select_mode = 1;
    print.pen_select_values[0] = 2;
    std::memset(print.pen_use_bits, 0, sizeof print.pen_use_bits);
    std::memset(print.group_pen_use_bits, 0, sizeof print.group_pen_use_bits);
    HWND list = GetDlgItem(dialog, kPenList);
    const int lines = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int line = 0; line < lines; ++line) {
      if (SendMessageA(list, LB_GETSEL, line, 0) <= 0) continue;
      const int n = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, line, 0));
      // A line whose pen has a non-positive attribute word is skipped even if it is selected.
      if (AttributeWord(record, n) <= 0) continue;
      int bit = 0;
      uint8_t* printed = PrintedSet(record, n, &bit);
      VekPrn_PenUseBitSet(bit, UseSet(record, n), 2, 1, 1);
      VekPrn_PenUseBitSet(bit, printed, 2, 1, 1);
    }
  }
  // The layout entry's choice goes to every record, the first included. The first memcpy copies
  // the whole byte span from copies up to reserved_216, so moving a field into or out of that span
  // changes what a layout choice spreads.
  if (run->layout && record == run->layout.get()) {
    const VekPrintCondition& from = run->layout->print;
    for (VekSheetRecord* each : run->records) {
      VekPrintCondition& to = each->print;
      // 1361..1373: copies to the pen selection bytes.
      std::memcpy(&to.copies, &from.copies, offsetof(VekPrintCondition, reserved_216) -
                                               offsetof(VekPrintCondition, copies));
      std::memcpy(to.pen_use_bits, from.pen_use_bits, sizeof to.pen_use_bits);
      std::memcpy(to.pens_printed, from.pens_printed, sizeof to.pens_printed);
      std::memcpy(to.group_pen_use_bits, from.group_pen_use_bits, sizeof to.group_pen_use_bits);
      std::memcpy(to.group_pens_printed, from.group_pens_printed, sizeof to.group_pens_printed);
    }
  }
  // OK or an accepted WM_COPYDATA ends with 1; cancel ends with 2.
  EndDialog(dialog, 1);
}

INT_PTR PenSelectProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // run is null for messages that arrive before WM_INITDIALOG stores the pointer, which is why the
  // OK and WM_COPYDATA paths test it.
  auto* run = reinterpret_cast<PenSelectRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      Open(dialog, reinterpret_cast<PenSelectRun*>(lp));
      return TRUE;
    case WM_COPYDATA: {
      // Another program's press of "設定/印刷".
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      const auto* bytes = data ? static_cast<const uint8_t*>(data->lpData) : nullptr;
      // The message is acted on only when dwData is 1, at least 9 bytes are present and bytes 6, 7
      // and 8 are 2, 0 and 3. Any other WM_COPYDATA is ignored but still reported as handled.
      if (run && data && data->dwData == 1 && bytes && data->cbData >= 9 && bytes[6] == 2 && bytes[7] == 0 &&
          bytes[8] == 3)
        Choose(dialog, run);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          if (run) Choose(dialog, run);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case kPenSheetList:
          // Picking another sheet rebuilds the list from that record's bits. Selections made for
          // the previous sheet are not kept.
          if (HIWORD(wp) == CBN_SELCHANGE) FillPens(dialog, SelectedRecord(dialog));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

// The device kind chooses the line format. Kinds 1, 3, 4 and 5 show holder, thickness, hardness
// and colour; kind 2 shows thickness and colour; any other kind shows only the number and stars.
// snprintf truncates the line to out_size.
void VekSpool_PenLine(const VekSheetRecord* record, int n, char* out, size_t out_size) {
  VekPenAttrRow row;
  VekPen_MachinePenAttr(&record->print.block, UsesGroups(record), n, &row);
  const char* state = Printed(record, n) ? "印刷済み" : "未印刷  ";
  char thick[kVekPenTextSize] = "";
  char colour[kVekPenTextSize] = "";
  PenAttr_ThickText(row.holder_kind, row.thickness, thick);
  VekDev_QueryColorName(row.colour & 0xFFFF, colour);
  switch (VekDev_DeviceKind(&record->device)) {
    case 1:
    case 3:
    case 4:
    case 5: {
      char holder[kVekPenTextSize] = "";
      VekDev_QueryHolderName(row.holder_kind, holder);
      // Only pencils carry a lead hardness (the row's last group value).
      char hardness[8] = " -  ";
      const int code = row.group_colour_4;
      // Hardness is looked up only for holder kinds 9 and 12 with a code in 1..7; otherwise it
      // stays " -  ".
      if ((row.holder_kind == 9 || row.holder_kind == 12) && code >= 1 && code <= 7)
        VekPen_LeadHardnessName(code, hardness);
      std::snprintf(out, out_size, "%-2d (%s) - (%-12s)(%-4s)(%-4s)(%2s)", n, state, holder, thick, hardness,
                    colour);
      break;
    }
    case 2:
      std::snprintf(out, out_size, "%-2d (%s) - (%-5s)(%-4s)", n, state, thick, colour);
      break;
    default:
      std::snprintf(out, out_size, "%2d - *************", n);
      break;
  }
}

// Returns -1 without a copy. The copy stands first and the job's sheets from index 1 follow it, so
// the job's own sheet 0 is represented by the copy. The templates are registered before the box so
// kPenSelectDialog can be found.
INT_PTR VekSpool_PenSelect(HWND owner, VekSheetRecord* copy, VekSheetJob* job) {
  if (!copy) return -1;
  VekSpool_RegisterDialogTemplates();
  PenSelectRun run;
  run.records.push_back(copy);
  for (size_t i = 1; job && i < job->Count(); ++i) run.records.push_back(job->Sheet(i));
  return Dlg_BoxFromTemplate(0, kPenSelectDialog, owner, PenSelectProc, reinterpret_cast<LPARAM>(&run));
}
