// The printer selection dialog (template 4100): the printers of the list
// (and, when offered, the machine's default), the driver's properties of
// the chosen one, OK and Cancel.
#include <cstdlib>
#include <cstring>

#include "drawlib/printer_settings.h"
#include "maker/resources/resources.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/printers/printer_queues.h"
#include "spooler/printers/printer_select.h"
#include "spooler/vek_str.h"
#include "toolframe/mem_blocks.h"
#include "tools/printerfiles/printer_ppt.h"
#include "tools/controls/wnd_place_cursor.h"

namespace {

constexpr int kTemplate = 4100;
constexpr int kList = 4101;
constexpr int kProperties = 4102;
// Item data of the default entry. Printer entries carry their spooler index from 1, and
// SelectedData gives -1 for no selection, so data <= 0 means "no printer".
constexpr LPARAM kDefaultEntry = 0;
constexpr const char* kStateProp = "VekPrnSelect";

// Lives on VekPrn_SelectPrinterDlg's stack while the dialog runs, reached through the window
// property kStateProp. caller points at the caller's DEVMODE pointer, working is the dialog's own
// copy that the properties button edits, and ok records that OK was pressed.
struct SelectState {
  HWND driverOwner;
  int flags;
  DEVMODEA** caller;
  int machineId, sheetKind;
  VekSheetRecord* record;
  DEVMODEA* working = nullptr;
  bool ok = false;
};

// Null before WM_INITDIALOG and after Close removes the property; SelectProc then ignores the
// message.
SelectState* StateOf(HWND dlg) { return reinterpret_cast<SelectState*>(GetPropA(dlg, kStateProp)); }

// The copy is malloc'd, so it is freed with std::free; null for a null input or when memory runs
// out.
DEVMODEA* CopyOf(const DEVMODEA* devmode) {
  if (!devmode) return nullptr;
  auto* copy = static_cast<DEVMODEA*>(std::malloc(sizeof(DEVMODEA)));
  if (copy) std::memcpy(copy, devmode, sizeof(DEVMODEA));
  return copy;
}

void DropWorking(SelectState* s) {
  std::free(s->working);
  s->working = nullptr;
}

// The data of the selected entry, or -1 when none is selected.
LPARAM SelectedData(HWND dlg) {
  // LB_ERR when no entry is selected.
  const LRESULT at = SendDlgItemMessageA(dlg, kList, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return -1;
  return SendDlgItemMessageA(dlg, kList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

void Init(HWND dlg, SelectState* s) {
  // The caller's block stays untouched until OK; the dialog works on a preset copy of it.
  s->working = CopyOf(*s->caller);
  if (s->working) VekPrn_PresetDevMode(s->record, s->working);
  char current[kVekPrnNameSize] = {};
  // current stays empty without a DEVMODE or a readable name, and then no printer is preselected.
  if (s->working) VekPrn_PptPrinterName(s->working, current);
  // The default entry goes in first and is selected; a printer matching current replaces that
  // selection below.
  if (s->flags & kVekPrnSelectOfferDefault) {
    const LRESULT at = SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("投入先のデフォルトに従う"));
    SendDlgItemMessageA(dlg, kList, LB_SETITEMDATA, static_cast<WPARAM>(at), kDefaultEntry);
    SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  bool selected = false;
  int total = 0;
  // Index 0 only counts the printers.
  VekSpool_GetPrinterByIndex(0, nullptr, nullptr, nullptr, &total);
  for (int n = 1; n <= total; ++n) {
    char name[kVekPrnNameSize];
    // An index whose lookup fails is skipped, so item data may have gaps.
    if (!VekSpool_GetPrinterByIndex(n, name, nullptr, nullptr, nullptr)) continue;
    if (VekStr_Contains(name, "QUZ @")) continue;  // the suite's own converter queues
    const LRESULT at = SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The position comes from LB_ADDSTRING's answer, not from n, so the data stays right even when
    // the list box sorts its entries.
    SendDlgItemMessageA(dlg, kList, LB_SETITEMDATA, static_cast<WPARAM>(at), n);
    // Only the first exact, case-sensitive match is selected.
    if (!selected && *current && std::strcmp(name, current) == 0) {
      SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      selected = true;
    }
  }
  // The properties button starts enabled only when the DEVMODE's printer was found in the list.
  EnableWindow(GetDlgItem(dlg, kProperties), selected ? TRUE : FALSE);
  VekPaper_SetCornerPos(dlg, 1);
}

void ChoiceChanged(HWND dlg, SelectState* s) {
  // Before the selection changes, the old copy's settings go into the sheet record, and then the
  // copy is dropped.
  if (s->working) {
    VekPrn_PptToSheet(s->working, s->record);
    DropWorking(s);
  }
  // The default entry (0) and no selection (-1) leave working null, which disables the properties
  // button.
  const LPARAM data = SelectedData(dlg);
  bool usable = false;
  char name[kVekPrnNameSize];
  if (data > 0 && VekSpool_GetPrinterByIndex(static_cast<int>(data), name, nullptr, nullptr, nullptr)) {
    DEVMODEA* fetched = nullptr;
    // The spooler's DEVMODE is copied into a malloc'd block and preset; the spooler's own block is
    // always released with Mem_Free.
    if (Prn_GetDevModeWithAtom(name, &fetched) == 0 && fetched) {
      s->working = CopyOf(fetched);
      VekPrn_PresetDevMode(s->record, s->working);
      usable = s->working != nullptr;
    }
    Mem_Free(fetched);
  }
  EnableWindow(GetDlgItem(dlg, kProperties), usable ? TRUE : FALSE);
}

void Accept(SelectState* s) {
  // The caller's old block is freed even when working is null, so OK on the default entry hands
  // back none.
  std::free(*s->caller);
  *s->caller = nullptr;
  if (s->working) {
    // The machine's cabinet file is written only when the default entry is offered and both the
    // machine and the kind are positive; if no path can be built it is skipped.
    if ((s->flags & kVekPrnSelectOfferDefault) && s->machineId > 0 && s->sheetKind > 0) {
      char cabinet_ppt[260];
      if (VekPrn_CabinetPptPath(s->machineId, s->sheetKind, 0, cabinet_ppt))
        VekPrn_SaveDevMode(cabinet_ppt, s->working);
    }
    *s->caller = CopyOf(s->working);
    VekPrn_PptToSheet(*s->caller, s->record);
  }
  // ok makes Close end the dialog with 1.
  s->ok = true;
}

void Close(HWND dlg, SelectState* s) {
  const LPARAM data = SelectedData(dlg);
  // Pressing either OK or Cancel while the default entry or nothing is selected clears the
  // caller's DEVMODE; Cancel on a printer entry keeps the caller's original block.
  if (data <= kDefaultEntry) {  // the machine's default, or nothing chosen
    std::free(*s->caller);
    *s->caller = nullptr;
  }
  // Freeing working here leaves null behind for VekPrn_SelectPrinterDlg's final free.
  DropWorking(s);
  // The property goes before EndDialog, so later messages see no state.
  RemovePropA(dlg, kStateProp);
  EndDialog(dlg, s->ok ? 1 : 0);
}

INT_PTR SelectProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // lp is the address of the caller's SelectState; it is stored so that later messages can find
    // it.
    SetPropA(dlg, kStateProp, static_cast<uintptr_t>(lp));
    Init(dlg, reinterpret_cast<SelectState*>(lp));
    return TRUE;
  }
  SelectState* s = StateOf(dlg);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kList:
          // Other list notifications are treated as handled and do nothing.
          if (HIWORD(wp) == LBN_SELCHANGE) ChoiceChanged(dlg, s);
          return TRUE;
        case kProperties:
          // The driver's dialog edits working in place; its result is ignored.
          if (s->working) VekPrn_PrinterPropsDlg(dlg, s->driverOwner, s->working);
          return TRUE;
        case IDOK:
          Accept(s);
          // OK and Cancel both close through a posted WM_CLOSE, so Close's cleanup runs once,
          // after this command has returned.
          PostMessageA(dlg, WM_CLOSE, 0, 0);
          return TRUE;
        case IDCANCEL:
          PostMessageA(dlg, WM_CLOSE, 0, 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      Close(dlg, s);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int VekPrn_SelectPrinterDlg(HWND owner, HWND driver_owner, int flags, DEVMODEA** devmode, int machine_id,
                            int sheet_kind, VekSheetRecord* record) {
  // With a null devmode the dialog works on none, and its result is dropped.
  DEVMODEA* none = nullptr;
  // Fields are filled in declaration order; working and ok keep their defaults.
  SelectState state{driver_owner, flags, devmode ? devmode : &none, machine_id, sheet_kind, record};
  // The template is in the resource module; if that module cannot be loaded, -1 comes back without
  // a dialog.
  HMODULE resources = LoadLibraryA(kVekResModuleName);
  if (!resources) return -1;
  const INT_PTR rc = DialogBoxParamA(resources, MAKEINTRESOURCEA(kTemplate), owner, SelectProc,
                                     reinterpret_cast<LPARAM>(&state));
  FreeLibrary(resources);
  std::free(state.working);  // a dialog that never closed itself
  // Both 1 (OK) and 0 (closed) give 0; the caller learns the choice through *devmode.
  return rc < 0 ? -1 : 0;
}
