/*
 * Implements the setup form of the print dialog. PrintDlgA lists the printers, picks the one named
 * by hDevNames (else the default, else the first), and builds a DEVMODE from hDevMode merged over
 * that printer's defaults. It then runs a modal dialog whose procedure finds this state through
 * the thread's t_showing. The procedure gives each message to the caller's hook first, then edits
 * the state's DEVMODE as the controls change. On OK, new global blocks replace the caller's; each
 * failure leaves a per-thread code that CommDlgExtendedError returns.
 */
#include "platform/print/print_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/print/printers.h"
#include "platform/print/winspool.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// PrintDlgA clears this on entry, so a Cancel reads back 0 while each failure leaves its own
// non-zero code.
thread_local DWORD t_error = 0;

// One showing of the dialog. The dialog is modal on its thread, so the
// thread's showing is the one its messages belong to.
struct Showing {
  PRINTDLGA* pd = nullptr;
  std::vector<PrnPrinter> printers;
  size_t printer = 0;
  DEVMODEA dm{};
};
// PrintDlgA saves and restores the previous value around the dialog, so a showing started from
// inside another (from a hook, say) hands the outer one back when it ends.
thread_local Showing* t_showing = nullptr;

LRESULT item(HWND dialog, int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  return SendDlgItemMessageA(dialog, id, msg, wp, lp);
}

// Each entry's item data is its paper code, so a selection maps straight back to dmPaperSize; when
// no paper matches the DEVMODE, the first entry is selected.
void fillPapers(HWND dialog, const Showing& s) {
  item(dialog, kPrintDlgPaper, CB_RESETCONTENT);
  const PrnPrinter& p = s.printers[s.printer];
  int selected = 0;
  for (size_t i = 0; i < p.papers.size(); ++i) {
    item(dialog, kPrintDlgPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.papers[i].displayName.c_str()));
    item(dialog, kPrintDlgPaper, CB_SETITEMDATA, i, p.papers[i].code);
    if (p.papers[i].code == s.dm.dmPaperSize) selected = static_cast<int>(i);
  }
  item(dialog, kPrintDlgPaper, CB_SETCURSEL, selected);
}

void showOrientation(HWND dialog, const Showing& s) {
  CheckRadioButton(dialog, kPrintDlgPortrait, kPrintDlgLandscape,
                   s.dm.dmOrientation == DMORIENT_LANDSCAPE ? kPrintDlgLandscape : kPrintDlgPortrait);
}

// The printer combo's indexes equal those of s.printers, which choosePrinter and dialogProc rely
// on when they read the selection back.
void initDialog(HWND dialog, Showing& s) {
  for (const PrnPrinter& p : s.printers)
    item(dialog, kPrintDlgPrinter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
  item(dialog, kPrintDlgPrinter, CB_SETCURSEL, s.printer);
  fillPapers(dialog, s);
  showOrientation(dialog, s);
}

// Another printer chosen: its own settings, the copies kept.
void choosePrinter(HWND dialog, Showing& s, size_t index) {
  // CB_GETCURSEL's CB_ERR (-1) becomes a huge size_t here and is caught by this range check, like
  // any other index past the list.
  if (index >= s.printers.size() || index == s.printer) return;
  DEVMODEA fresh;
  if (!Prn_DefaultDevMode(s.printers[index], &fresh)) return;
  fresh.dmCopies = s.dm.dmCopies;
  s.printer = index;
  s.dm = fresh;
  fillPapers(dialog, s);
  showOrientation(dialog, s);
}

INT_PTR dialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  Showing* s = t_showing;
  if (!s) return FALSE;
  PRINTDLGA* pd = s->pd;
  // Both the flag and a non-null hook pointer are needed before the hook is ever called.
  const bool hooked = (pd->Flags & PD_ENABLESETUPHOOK) && pd->lpfnSetupHook;
  if (msg == WM_INITDIALOG) {
    initDialog(dialog, *s);
    // The hook sees the dialog once it is set up, with the caller's block.
    if (hooked) pd->lpfnSetupHook(dialog, WM_INITDIALOG, wp, reinterpret_cast<LPARAM>(pd));
    return TRUE;
  }
  // A non-zero answer from the hook means it handled the message, so the built-in handling is
  // skipped.
  if (hooked && pd->lpfnSetupHook(dialog, msg, wp, lp)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp);
  const int code = HIWORD(wp);
  switch (id) {
    case kPrintDlgPrinter:
      if (code == CBN_SELCHANGE) choosePrinter(dialog, *s, static_cast<size_t>(item(dialog, id, CB_GETCURSEL)));
      return TRUE;
    case kPrintDlgPaper:
      if (code == CBN_SELCHANGE) {
        const LRESULT at = item(dialog, id, CB_GETCURSEL);
        if (at >= 0) {
          // The item data is the code that fillPapers stored for that entry.
          s->dm.dmPaperSize = static_cast<short>(item(dialog, id, CB_GETITEMDATA, at));
          s->dm.dmFields |= DM_PAPERSIZE;
        }
      }
      return TRUE;
    case kPrintDlgPortrait:
    case kPrintDlgLandscape:
      s->dm.dmOrientation = id == kPrintDlgLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      s->dm.dmFields |= DM_ORIENTATION;
      return TRUE;
    case kPrintDlgProperties: {
      std::string name = s->printers[s->printer].name;
      DEVMODEA edited = s->dm;
      // The printer's dialog writes into the copy; only an OK adopts it and refreshes the
      // controls, so a Cancel there keeps the earlier settings.
      if (DocumentPropertiesA(dialog, 0, name.data(), &edited, &s->dm, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER) ==
          IDOK) {
        s->dm = edited;
        fillPapers(dialog, *s);
        showOrientation(dialog, *s);
      }
      return TRUE;
    }
    case IDOK:
    case IDCANCEL:
      // The id becomes DialogBoxParamA's answer, which PrintDlgA tests against IDOK.
      EndDialog(dialog, id);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL fail(DWORD code) {
  t_error = code;
  return FALSE;
}

// The DEVMODE handed in: usable by the layer and for the printer shown.
bool takeDevMode(HGLOBAL block, const PrnPrinter& printer, DEVMODEA* dm) {
  const void* bytes = GlobalLock(block);
  DEVMODEA in;
  const bool usable = bytes && Prn_DevModeImport(bytes, GlobalSize(block), &in);
  GlobalUnlock(block);
  if (!usable) return false;
  const std::string named = Prn_DevModeName(in);
  if (!named.empty() && !Kernel_EqualNoCase(named, printer.name)) return false;
  if (!Prn_DefaultDevMode(printer, dm)) return false;
  Prn_MergeDevMode(printer, in, dm);
  return true;
}

HGLOBAL copyBlock(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

}  // namespace

DWORD CommDlgExtendedError() { return t_error; }

// A device name is returned only when the block is longer than its header, the offset lies inside
// it and a NUL ends the text before the block does; otherwise "".
const char* PrintDlg_DeviceName(HGLOBAL devnames) {
  const size_t size = devnames ? GlobalSize(devnames) : 0;
  if (size <= sizeof(DEVNAMES)) return "";
  const char* bytes = static_cast<const char*>(GlobalLock(devnames));
  if (!bytes) return "";
  DEVNAMES head;
  std::memcpy(&head, bytes, sizeof head);
  GlobalUnlock(devnames);
  if (head.wDeviceOffset >= size) return "";
  const char* text = bytes + head.wDeviceOffset;
  return std::memchr(text, 0, size - head.wDeviceOffset) ? text : "";
}

HGLOBAL PrintDlg_MakeDevNames(const char* device) {
  const std::string name = device ? device : "";
  // Layout: the 8-byte header, an empty driver text, the device text, then an empty output text.
  // For "LBP": device offset 9, output offset 13, 14 bytes in all.
  std::vector<char> bytes(sizeof(DEVNAMES) + 1 + name.size() + 1 + 1, 0);
  DEVNAMES head{};
  head.wDriverOffset = sizeof(DEVNAMES);
  head.wDeviceOffset = static_cast<WORD>(head.wDriverOffset + 1);
  head.wOutputOffset = static_cast<WORD>(head.wDeviceOffset + name.size() + 1);
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + head.wDeviceOffset, name.data(), name.size());
  return copyBlock(bytes.data(), bytes.size());
}

BOOL PrintDlgA(PRINTDLGA* pd) {
  t_error = 0;
  if (!pd || !(pd->Flags & PD_PRINTSETUP)) return fail(CDERR_INITIALIZATION);
  Showing s;
  s.pd = pd;
  s.printers = Prn_Printers();
  if (s.printers.empty()) {
    MessageBoxA(pd->hwndOwner, "プリンタがインストールされていません。", "印刷", MB_OK | MB_ICONEXCLAMATION);
    return fail(PDERR_NODEFAULTPRN);
  }
  std::string wanted = PrintDlg_DeviceName(pd->hDevNames);
  // With no device in hDevNames, the default printer is used, else the first one listed.
  if (wanted.empty()) wanted = Prn_DefaultPrinterName().value_or(s.printers[0].name);
  bool found = false;
  for (size_t i = 0; i < s.printers.size() && !found; ++i) {
    if (Kernel_EqualNoCase(s.printers[i].name, wanted)) s.printer = i, found = true;
  }
  if (!found) return fail(PDERR_PRINTERNOTFOUND);
  if (pd->hDevMode) {
    if (!takeDevMode(pd->hDevMode, s.printers[s.printer], &s.dm)) return fail(PDERR_INITFAILURE);
  } else if (!Prn_DefaultDevMode(s.printers[s.printer], &s.dm)) {
    return fail(PDERR_INITFAILURE);
  }
  // The template is checked only after the printer and DEVMODE, so their failure codes come first.
  if (!(pd->Flags & PD_ENABLESETUPTEMPLATE) || !pd->lpSetupTemplateName) return fail(CDERR_FINDRESFAILURE);

  Showing* outer = t_showing;
  t_showing = &s;
  const INT_PTR answer = DialogBoxParamA(pd->hInstance, pd->lpSetupTemplateName, pd->hwndOwner, &dialogProc,
                                         reinterpret_cast<LPARAM>(pd));
  t_showing = outer;
  // -1 means the dialog could not be created, for example from a missing template resource.
  if (answer == -1) return fail(CDERR_FINDRESFAILURE);
  if (answer != IDOK) return FALSE;

  // Stamping the name lets takeDevMode accept this block when it is handed back on a later call.
  Prn_DevModeSetName(&s.dm, s.printers[s.printer].name.c_str());
  HGLOBAL devmode = copyBlock(&s.dm, sizeof s.dm);
  HGLOBAL devnames = PrintDlg_MakeDevNames(s.printers[s.printer].name.c_str());
  // Both new blocks are made before either old one is freed, so a failure leaves the caller's
  // blocks as they were.
  if (!devmode || !devnames) {
    if (devmode) GlobalFree(devmode);
    if (devnames) GlobalFree(devnames);
    return fail(PDERR_INITFAILURE);
  }
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = devmode;
  pd->hDevNames = devnames;
  return TRUE;
}
