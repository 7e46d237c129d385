// The property dialog: what the printer supports, the DEVMODE's values
// preset; OK writes them back with the option text, Cancel keeps them.
#include "platform/print/property_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// Passed as the dialog's init parameter and kept in a window property; dm points at the working
// copy, not the caller's DEVMODE.
struct Context {
  const PrnPrinter* printer;
  DEVMODEA* dm;
};

// Entry i of the sides list stands for dmDuplex i + 1; kQualities fills the quality list and is
// written back by the same index.
const char* const kSides[] = {"片面", "両面 (長辺とじ)", "両面 (短辺とじ)"};
const short kQualities[] = {300, 600, 1200};

// Positions are dialog units; the control ids are what Fill and Take look controls up by.
std::vector<BYTE> Template(const PrnPrinter& printer) {
  std::string title = printer.name + " のプロパティ";
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
      .Rect(0, 0, 220, 170)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title(title.c_str())
      .ResourceId(kPrnPropertyDialogId)
      .AddItem(kDlgAtomStatic, "用紙:", -1, WS_CHILD | WS_VISIBLE, 8, 10, 50, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnPropPaper, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
               60, 8, 150, 120)
      .AddItem(kDlgAtomButton, "縦", kPrnPropPortrait, WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 8, 28,
               50, 10)
      .AddItem(kDlgAtomButton, "横", kPrnPropLandscape, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 60, 28, 50, 10)
      .AddItem(kDlgAtomButton, "カラー", kPrnPropColor, WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 8, 44,
               50, 10)
      .AddItem(kDlgAtomButton, "モノクロ", kPrnPropMono, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 60, 44, 60, 10)
      .AddItem(kDlgAtomStatic, "両面:", -1, WS_CHILD | WS_VISIBLE | WS_GROUP, 8, 62, 50, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnPropSides, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 60,
               150, 60)
      .AddItem(kDlgAtomStatic, "部数:", -1, WS_CHILD | WS_VISIBLE, 8, 80, 50, 10)
      .AddItem(kDlgAtomEdit, "", kPrnPropCopies, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | WS_BORDER, 60, 78,
               40, 12)
      .AddItem(kDlgAtomStatic, "品質:", -1, WS_CHILD | WS_VISIBLE, 8, 98, 50, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnPropQuality, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 96,
               80, 60)
      .AddItem(kDlgAtomStatic, "給紙:", -1, WS_CHILD | WS_VISIBLE, 8, 116, 50, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnPropSource, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 114,
               150, 60)
      .AddItem(kDlgAtomButton, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 146, 50, 14)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 160, 146, 50, 14)
      .Build();
}

void Fill(HWND dlg, const Context& c) {
  const PrnPrinter& p = *c.printer;
  const DEVMODEA& dm = *c.dm;
  HWND paper = GetDlgItem(dlg, kPrnPropPaper);
  for (size_t i = 0; i < p.papers.size(); ++i) {
    SendMessageA(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.papers[i].displayName.c_str()));
    // When no paper's code equals dmPaperSize, nothing is selected and Take leaves the paper
    // fields as they were.
    if (p.papers[i].code == static_cast<unsigned short>(dm.dmPaperSize)) SendMessageA(paper, CB_SETCURSEL, i, 0);
  }
  CheckRadioButton(dlg, kPrnPropPortrait, kPrnPropLandscape,
                   dm.dmOrientation == DMORIENT_LANDSCAPE ? kPrnPropLandscape : kPrnPropPortrait);
  CheckRadioButton(dlg, kPrnPropColor, kPrnPropMono, dm.dmColor == DMCOLOR_COLOR ? kPrnPropColor : kPrnPropMono);
  // A printer without color has the color button disabled, but the radio still shows the DEVMODE's
  // color setting.
  EnableWindow(GetDlgItem(dlg, kPrnPropColor), p.color);
  HWND sides = GetDlgItem(dlg, kPrnPropSides);
  // A printer without duplex lists only the first, one-sided entry.
  for (int i = 0; i < (p.duplex ? 3 : 1); ++i)
    SendMessageA(sides, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSides[i]));
  // dmDuplex 1..3 selects entries 0..2; any other value, or no duplex, selects the first.
  SendMessageA(sides, CB_SETCURSEL, p.duplex && dm.dmDuplex >= 1 && dm.dmDuplex <= 3 ? dm.dmDuplex - 1 : 0, 0);
  // A copy count of zero or less is shown as 1.
  SetDlgItemInt(dlg, kPrnPropCopies, static_cast<UINT>(dm.dmCopies > 0 ? dm.dmCopies : 1), FALSE);
  HWND quality = GetDlgItem(dlg, kPrnPropQuality);
  for (size_t i = 0; i < 3; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d dpi", kQualities[i]);
    SendMessageA(quality, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A quality other than 300, 600 or 1200 selects nothing, and Take then keeps dmPrintQuality.
    if (kQualities[i] == dm.dmPrintQuality) SendMessageA(quality, CB_SETCURSEL, i, 0);
  }
  HWND source = GetDlgItem(dlg, kPrnPropSource);
  SendMessageA(source, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("自動"));
  for (const auto& s : p.sources) SendMessageA(source, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  // Entry 0 is automatic, so dmDefaultSource n selects combo entry n, which is p.sources[n - 1];
  // an out-of-range value selects automatic.
  SendMessageA(source, CB_SETCURSEL, dm.dmDefaultSource > 0 && static_cast<size_t>(dm.dmDefaultSource) <= p.sources.size() ? dm.dmDefaultSource : 0, 0);
}

// Writes the dialog's choices into the DEVMODE and its option text.
void Take(HWND dlg, const Context& c) {
  const PrnPrinter& p = *c.printer;
  DEVMODEA& dm = *c.dm;
  LRESULT sel = SendMessageA(GetDlgItem(dlg, kPrnPropPaper), CB_GETCURSEL, 0, 0);
  if (sel >= 0 && static_cast<size_t>(sel) < p.papers.size()) {
    const PrnPaper& paper = p.papers[sel];
    dm.dmPaperSize = static_cast<short>(paper.code);
    // Rounds to the nearest tenth: a width of 2104 gives 210, 2105 gives 211.
    dm.dmPaperWidth = static_cast<short>((paper.width + 5) / 10);
    dm.dmPaperLength = static_cast<short>((paper.length + 5) / 10);
    Prn_CopyText(dm.dmFormName, sizeof dm.dmFormName, paper.displayName);
    Prn_CopyText(dm.vkMedia, sizeof dm.vkMedia, paper.media);
  }
  dm.dmOrientation = IsDlgButtonChecked(dlg, kPrnPropLandscape) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm.dmColor = IsDlgButtonChecked(dlg, kPrnPropMono) == BST_CHECKED ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  LRESULT side = SendMessageA(GetDlgItem(dlg, kPrnPropSides), CB_GETCURSEL, 0, 0);
  // No selection writes 1, the first entry.
  dm.dmDuplex = static_cast<short>(side >= 0 && side <= 2 ? side + 1 : 1);
  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(dlg, kPrnPropCopies, &ok, FALSE);
  // Text that does not parse, or a count outside 1..999, keeps the previous copy count.
  if (ok && copies >= 1 && copies <= 999) dm.dmCopies = static_cast<short>(copies);
  LRESULT q = SendMessageA(GetDlgItem(dlg, kPrnPropQuality), CB_GETCURSEL, 0, 0);
  if (q >= 0 && q < 3) dm.dmPrintQuality = kQualities[q];
  LRESULT src = SendMessageA(GetDlgItem(dlg, kPrnPropSource), CB_GETCURSEL, 0, 0);
  // Automatic, or no selection, writes 0.
  dm.dmDefaultSource = static_cast<short>(src > 0 ? src : 0);
  dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX;
  std::string options;
  // The option text is replaced wholly: automatic empties it, dropping any earlier options.
  if (src > 0 && static_cast<size_t>(src) <= p.sources.size()) options = "media-source=" + p.sources[src - 1];
  Prn_CopyText(dm.vkOptions, sizeof dm.vkOptions, options);
}

INT_PTR PropertyProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // lp is only available here, so the context is kept as a property for WM_COMMAND.
    SetPropA(dlg, "VekPrnProperties", static_cast<uintptr_t>(lp));
    Fill(dlg, *reinterpret_cast<Context*>(lp));
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    auto* c = reinterpret_cast<Context*>(GetPropA(dlg, "VekPrnProperties"));
    // Cancel ends the dialog without writing anything to the working copy.
    if (LOWORD(wp) == IDOK && c) Take(dlg, *c);
    RemovePropA(dlg, "VekPrnProperties");
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

LONG Prn_PropertyDialog(HWND owner, const PrnPrinter& printer, DEVMODEA* dm) {
  if (!dm) return -1;
  // The dialog edits a copy, so Cancel or a failed dialog leaves the caller's DEVMODE untouched.
  DEVMODEA work = *dm;
  Context c{&printer, &work};
  std::vector<BYTE> tpl = Template(printer);
  INT_PTR r = DialogBoxIndirectParamA(0, tpl.data(), owner, PropertyProc, reinterpret_cast<LPARAM>(&c));
  if (r == IDOK) *dm = work;
  // IDOK or IDCANCEL as chosen; -1 for a null DEVMODE or when the dialog returns anything else.
  return r == IDOK ? IDOK : r == IDCANCEL ? IDCANCEL : -1;
}
