// The print dialog of the front end: the remembered choice offered, the
// setup form with the front end's hook, and the choice remembered on OK.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_registry.h"
#include "drawlib/printer_settings.h"
#include "maker/resources/resources.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/print/print_dialog.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/dlg_edit.h"
#include "toolframe/mem_blocks.h"
#include "tools/controls/spin.h"

namespace {

// Control ids on setup template 1539, which the hook fills and reads.
constexpr int kCopies = 1553, kScalingLabel = 1554, kScaling = 1555, kAllPages = 1556, kPageRange = 1557,
              kFirstPage = 1558, kLastPage = 1559;
constexpr int kSpinId = 1560;
// Used when the caller gives no block of its own.
const PrintChoice kDefaultBlock{24, 5, 0, 0, 1, 1};

// One per open dialog. It is made on WM_INITDIALOG, kept in DWLP_USER and deleted on WM_DESTROY.
// copies_shown is the count put back when the copies text is no usable number.
struct HookState {
  CallVekHookData* data;
  WORD copies_shown;
  HWND spin;
};

HookState* stateOf(HWND dialog) { return reinterpret_cast<HookState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void fillScaling(HWND dialog, const PrintChoice& block) {
  static const struct {
    int data;
    const char* text;
    bool margin;
  } kChoices[] = {{1, "等倍", false},
                  {2, "用紙に合わせる", false},
                  {3, "用紙に合わせる（余白有り）", true},
                  {4, "用紙より大きい時のみ縮小", false},
                  {5, "用紙より大きい時のみ縮小（余白有り）", true}};
  const bool limited = block.flags & kChoiceLimitedScaling;
  // A block smaller than 12 forces choice 2 whatever it holds. A limited list drops both margin
  // entries, so 3 falls to 2 and 5 to 4. For example, a limited block with scaling 5 shows 1, 2
  // and 4 with 4 selected. Each item's data keeps its choice number, which confirm reads back.
  int want = block.size < 12 ? 2 : block.scaling;
  if (limited && want == 3) want = 2;
  if (limited && want == 5) want = 4;
  for (const auto& c : kChoices) {
    if (limited && c.margin) continue;
    const LRESULT at = SendDlgItemMessageA(dialog, kScaling, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text));
    SendDlgItemMessageA(dialog, kScaling, CB_SETITEMDATA, at, c.data);
    if (c.data == want) SendDlgItemMessageA(dialog, kScaling, CB_SETCURSEL, at, 0);
  }
}

// The range radio is usable only with kChoicePageRange set and a block of at least 24.
bool rangeUsable(const PrintChoice& block) { return (block.flags & kChoicePageRange) && block.size >= 24; }

// Radio buttons and page edits from the block, the edits enabled only while
// a range is chosen.
void showRange(HWND dialog, const PrintChoice& block) {
  CheckRadioButton(dialog, kAllPages, kPageRange, block.range ? kPageRange : kAllPages);
  EnableWindow(GetDlgItem(dialog, kPageRange), rangeUsable(block));
  EnableWindow(GetDlgItem(dialog, kFirstPage), block.range != 0);
  EnableWindow(GetDlgItem(dialog, kLastPage), block.range != 0);
}

// A value below 2 is offered as 1, and the edit is normalized to 1..32767. The result starts as
// the value offered, which is what is returned if the edit leaves it unchanged.
int pageOf(HWND dialog, int id, int value) {
  const double shown = value < 2 ? 1 : value;
  double out = shown;
  DlgEdit_Normalize(dialog, id, 1, 32767, 0, &shown, &out, nullptr);
  return static_cast<int>(out);
}

// The edits as the operator left them, clamped to 1..32767.
void storeRange(HWND dialog, PrintChoice* block) {
  block->range = IsDlgButtonChecked(dialog, kPageRange) == BST_CHECKED ? 1 : 0;
  double value = 1;
  DlgEdit_Normalize(dialog, kFirstPage, 1, 32767, 0, nullptr, &value, nullptr);
  block->first_page = static_cast<int>(value);
  DlgEdit_Normalize(dialog, kLastPage, 1, 32767, 0, nullptr, &value, nullptr);
  block->last_page = static_cast<int>(value);
}

void initHook(HWND dialog, CallVekHookData* data) {
  // A copy count of 0 is shown as 1.
  auto* state = new HookState{data, static_cast<WORD>(data->copies ? data->copies : 1), 0};
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  PrintChoice& block = *data->block;
  fillScaling(dialog, block);
  // Without kChoiceScaling the list is still filled, but it and its label are disabled.
  if (!(block.flags & kChoiceScaling)) {
    EnableWindow(GetDlgItem(dialog, kScalingLabel), FALSE);
    EnableWindow(GetDlgItem(dialog, kScaling), FALSE);
  }
  // Page numbers are normalized and written back into the block before showRange reads it.
  block.first_page = pageOf(dialog, kFirstPage, block.first_page);
  block.last_page = pageOf(dialog, kLastPage, block.last_page);
  showRange(dialog, block);
  if (data->title) SetWindowTextA(dialog, data->title);
  // The spin is attached to the copies edit, limited to 1..10000, and starts at the count shown.
  state->spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kCopies), kSpinId);
  Ctl_SpinSetRange(state->spin, 1, 10000);
  Ctl_SpinSetPos(state->spin, state->copies_shown);
}

void confirm(HWND dialog, HookState* state) {
  PrintChoice& block = *state->data->block;
  // Scaling is read only for blocks of 12 or more. A negative CB_GETCURSEL, meaning no selection,
  // leaves the block's scaling as it was.
  if (block.size >= 12) {
    const LRESULT at = SendDlgItemMessageA(dialog, kScaling, CB_GETCURSEL, 0, 0);
    if (at >= 0) block.scaling = static_cast<int>(SendDlgItemMessageA(dialog, kScaling, CB_GETITEMDATA, at, 0));
  }
  // The range is stored only for blocks larger than 23, the same size rangeUsable needs.
  if (block.size > 23) storeRange(dialog, &block);
  // A text that is no number within the range keeps the copies shown when
  // the dialog opened: zero copies would be refused by the print layer.
  const LRESULT pos = state->spin ? SendMessageA(state->spin, UDM_GETPOS, 0, 0) : 0;
  // A nonzero high word of UDM_GETPOS counts as 0. The low word is read as a signed short, so a
  // negative or zero count falls back to copies_shown.
  const int copies = HIWORD(static_cast<uintptr_t>(pos)) != 0 ? 0 : static_cast<short>(LOWORD(pos));
  state->data->copies = copies >= 1 ? static_cast<WORD>(copies) : state->copies_shown;
}

}  // namespace

UINT_PTR CallVek_SetupHook(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // On WM_INITDIALOG, lp is the PRINTDLGA, whose lCustData carries the hook data that showDialog
    // put there.
    const auto* pd = reinterpret_cast<const PRINTDLGA*>(lp);
    initHook(dialog, reinterpret_cast<CallVekHookData*>(pd->lCustData));
    return 1;
  }
  HookState* state = stateOf(dialog);
  // Messages that arrive before WM_INITDIALOG or after WM_DESTROY find no state and are ignored.
  if (!state) return 0;
  // WM_CLOSE only destroys the spin. WM_DESTROY also clears DWLP_USER before deleting the state,
  // so later messages see none.
  if (msg == WM_CLOSE || msg == WM_DESTROY) {
    if (state->spin) DestroyWindow(state->spin);
    state->spin = 0;
    if (msg == WM_DESTROY) {
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      delete state;
    }
    return 0;
  }
  if (msg != WM_COMMAND) return 0;
  const int id = LOWORD(wp), code = HIWORD(wp);
  PrintChoice& block = *state->data->block;
  // Clicking a radio or leaving a page edit stores the range and shows it again, so the page edits
  // follow the radio's choice.
  if ((id == kAllPages || id == kPageRange) && code == BN_CLICKED) {
    storeRange(dialog, &block);
    showRange(dialog, block);
  } else if ((id == kFirstPage || id == kLastPage) && code == EN_KILLFOCUS) {
    storeRange(dialog, &block);
    showRange(dialog, block);
  } else if ((id == kFirstPage || id == kLastPage) && code == EN_SETFOCUS) {
    DlgEdit_SelectAll(dialog, id);
  } else if (id == IDOK && code == BN_CLICKED) {
    // This runs on the OK click before the dialog's own closing, so block and copies are filled by
    // the time PrintDlgA returns.
    confirm(dialog, state);
  }
  return 0;  // the dialog goes on with its own handling
}

namespace {

// One showing; the extended error when it failed (0 for OK or Cancel).
struct Shown {
  BOOL ok = FALSE;
  DWORD error = 0;
  HGLOBAL devmode = nullptr;
  HGLOBAL devnames = nullptr;
};

// Loads the resource module for template 1539 and shows the setup form with the hook. It resets
// copies to 1 on each showing. The global handles returned belong to the caller, who releases them
// with freeShown.
Shown showDialog(HWND parent, CallVekHookData* data, const CallVekRemembered* remembered) {
  Shown shown;
  HMODULE resources = LoadLibraryA(kVekResModuleName);
  if (!resources) return shown;  // counts as cancelled
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = parent;
  pd.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK | PD_ENABLESETUPTEMPLATE;
  pd.hInstance = resources;
  pd.lpSetupTemplateName = MAKEINTRESOURCEA(1539);
  pd.lpfnSetupHook = &CallVek_SetupHook;
  pd.lCustData = reinterpret_cast<LPARAM>(data);
  data->copies = 1;
  // The remembered printer is preset only while Prn_GetDevMode still answers 0 for it. Its saved
  // devmode is copied into a movable global block, and a positive saved copy count replaces 1.
  if (remembered && !remembered->printer.empty()) {
    // Offered only while the printer still gives its own settings.
    DEVMODEA* current = nullptr;
    if (Prn_GetDevMode(remembered->printer.c_str(), &current) == 0) {
      pd.hDevNames = PrintDlg_MakeDevNames(remembered->printer.c_str());
      if (!remembered->devmode.empty()) {
        pd.hDevMode = GlobalAlloc(GHND, remembered->devmode.size());
        std::memcpy(GlobalLock(pd.hDevMode), remembered->devmode.data(), remembered->devmode.size());
        GlobalUnlock(pd.hDevMode);
        DEVMODEA dm;
        std::memcpy(&dm, remembered->devmode.data(), std::min(sizeof dm, remembered->devmode.size()));
        if (dm.dmCopies > 0) data->copies = static_cast<WORD>(dm.dmCopies);
      }
    }
    // The probe's devmode is freed whether or not the printer answered.
    if (current) Mem_Free(current);
  }
  shown.ok = PrintDlgA(&pd);
  // An error code of 0 means OK or Cancel; anything else is the extended error of a failed
  // showing.
  shown.error = shown.ok ? 0 : CommDlgExtendedError();
  shown.devmode = pd.hDevMode;
  shown.devnames = pd.hDevNames;
  FreeLibrary(resources);
  return shown;
}

void freeShown(const Shown& s) {
  if (s.devmode) GlobalFree(s.devmode);
  if (s.devnames) GlobalFree(s.devnames);
}

}  // namespace

int CallVek_PrintDialog(HWND parent, const char* caption, DEVMODEA** devmode, PrintChoice* caller_block) {
  // The dialog works on a copy, so the caller's block changes only when the dialog is confirmed.
  PrintChoice block = caller_block ? *caller_block : kDefaultBlock;
  CallVekRemembered remembered = CallVek_ReadRemembered();
  // Without a remembered choice, 3 is used; it becomes the scaling only when the block's scaling
  // is 0.
  const long pos_id = remembered.pos_id != 0 ? remembered.pos_id : 3;
  if (block.scaling == 0) block.scaling = static_cast<int>(pos_id);
  CallVekHookData data{&block, caption, 1, {}};
  Shown shown = showDialog(parent, &data, &remembered);
  // A failed showing drops the remembered choice and asks once more without it. A second failure
  // is logged and returns 0 like a cancel.
  if (!shown.ok && shown.error != 0) {
    // The remembered choice no longer holds: forget it and ask afresh.
    freeShown(shown);
    CallVek_ForgetRemembered();
    shown = showDialog(parent, &data, nullptr);
    if (!shown.ok && shown.error != 0) DbgPrt_Printf("CALLVEK: print dialog failed again (%u)\n", static_cast<unsigned>(shown.error));
  }
  if (!shown.ok) {
    freeShown(shown);
    return 0;
  }
  const std::string printer = PrintDlg_DeviceName(shown.devnames);
  // At most sizeof(DEVMODEA) bytes are copied into a malloc'd block, and the global handles are
  // released right after.
  auto* dm = static_cast<DEVMODEA*>(std::malloc(sizeof(DEVMODEA)));
  std::memcpy(dm, GlobalLock(shown.devmode), std::min(sizeof(DEVMODEA), GlobalSize(shown.devmode)));
  GlobalUnlock(shown.devmode);
  freeShown(shown);
  // The copies from the hook override the printer's own count, and DM_COPIES marks the field as
  // set.
  dm->dmCopies = static_cast<short>(data.copies);
  dm->dmFields |= DM_COPIES;
  Prn_SetLongNameAtom(printer.c_str(), dm);
  // The choice is remembered only on confirmation, with the final devmode and scaling.
  CallVek_WriteRemembered(printer.c_str(), dm, block.scaling);
  // Any block the caller passed in *devmode is freed, so it must be null or a malloc'd block.
  if (*devmode) std::free(*devmode);
  *devmode = dm;
  if (caller_block) *caller_block = block;
  return 1;
}
