// The setup form of the common print dialog: the hook's order, the printer
// chosen with OK, and the refusals with their extended error codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/print/print_dialog.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/msgbox.h"
#include "platform/user/resources.h"

namespace {

// The id the setup template is registered under in SetUp; 29599 below is never registered.
constexpr int kTemplate = 29500;

// A setup form with the control ids the dialog looks up: printer and paper lists, a properties
// button, two orientation radios, OK and Cancel.
std::vector<BYTE> SetupTemplate() {
  return user::DialogTemplateBuilder()
      .Style(DWORD{DS_MODALFRAME} | DWORD{WS_POPUP} | DWORD{WS_CAPTION})
      .Rect(0, 0, 200, 100)
      .Title("setup")
      .AddItem(kDlgAtomComboBox, nullptr, kPrintDlgPrinter, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 100, 80)
      .AddItem(kDlgAtomButton, "P", kPrintDlgProperties, BS_PUSHBUTTON, 120, 10, 30, 14)
      .AddItem(kDlgAtomComboBox, nullptr, kPrintDlgPaper, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 30, 100, 80)
      .AddItem(kDlgAtomButton, "縦", kPrintDlgPortrait, BS_AUTORADIOBUTTON | WS_GROUP, 10, 50, 40, 10)
      .AddItem(kDlgAtomButton, "横", kPrintDlgLandscape, BS_AUTORADIOBUTTON, 60, 50, 40, 10)
      .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP, 80, 80, 50, 14)
      .AddItem(kDlgAtomButton, "Cancel", IDCANCEL, BS_PUSHBUTTON, 140, 80, 50, 14)
      .Build();
}

// What RecordingHook saw; -1 in printers_at_init means WM_INITDIALOG never reached it.
struct Seen {
  std::vector<UINT> messages;
  int printers_at_init = -1;
  std::string selected_at_init;
  LPARAM init_lparam = 0;
};
Seen g_seen;

// Records every message and, on WM_INITDIALOG, the lParam, the number of printers in the list and
// the selected one's text; answering 0 leaves each message to the dialog.
UINT_PTR RecordingHook(HWND dialog, UINT msg, WPARAM, LPARAM lp) {
  g_seen.messages.push_back(msg);
  if (msg == WM_INITDIALOG) {
    g_seen.init_lparam = lp;
    g_seen.printers_at_init = static_cast<int>(SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETCOUNT, 0, 0));
    char text[256] = {};
    const LRESULT at = SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    g_seen.selected_at_init = text;
  }
  return 0;
}

int g_choose = -1;  // the printer index the operator picks, -1 none
int g_button = IDOK;
// Set with Ui_SetDialogHook: picks g_choose in the printer list when it is 0 or more, then clicks
// g_button.
void Operator(HWND dialog, int, void*) {
  if (g_choose >= 0) Ui_SelectItem(GetDlgItem(dialog, kPrintDlgPrinter), g_choose);
  Ui_ClickItem(dialog, g_button);
}

std::vector<std::string> g_boxes;
// Takes the place of message boxes, keeping "caption: text" and answering OK.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  g_boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

class PrintDialog : public PrintRoot {
 protected:
  // The globals outlive a test, so each is reset here before the hook and responder are set and
  // pd_ asks for the setup form with a hook and the registered template.
  void SetUp() override {
    PrintRoot::SetUp();
    ASSERT_TRUE(Ui_RegisterDialogTemplate(0, MAKEINTRESOURCEA(kTemplate), SetupTemplate()));
    g_seen = Seen{};
    g_choose = -1;
    g_button = IDOK;
    g_boxes.clear();
    Ui_SetDialogHook(&Operator, nullptr);
    Ui_SetMsgBoxResponder(&RecordBox);
    pd_.lStructSize = sizeof pd_;
    pd_.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK | PD_ENABLESETUPTEMPLATE;
    pd_.lpfnSetupHook = &RecordingHook;
    pd_.lpSetupTemplateName = MAKEINTRESOURCEA(kTemplate);
  }
  // Frees whatever blocks PrintDlgA left in pd_ before the root is removed.
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    if (pd_.hDevMode) GlobalFree(pd_.hDevMode);
    if (pd_.hDevNames) GlobalFree(pd_.hDevNames);
    PrintRoot::TearDown();
  }
  // A DEVMODE block of the printer with the copies given.
  HGLOBAL DevModeOf(const char* printer, short copies) {
    DEVMODEA dm;
    EXPECT_TRUE(Prn_DefaultDevMode(*Prn_FindPrinter(printer), &dm));
    dm.dmCopies = copies;
    dm.dmFields |= DM_COPIES;
    // A moveable zeroed block holding a copy of the DEVMODE, unlocked before it is handed over.
    HGLOBAL block = GlobalAlloc(GHND, sizeof dm);
    std::memcpy(GlobalLock(block), &dm, sizeof dm);
    GlobalUnlock(block);
    return block;
  }
  PRINTDLGA pd_{};
};

TEST_F(PrintDialog, TheHookSeesTheSetUpDialogAndOkGivesTheChosenPrinter) {
  // Starts from VEK PDF at 3 copies, and the operator picks index 1.
  pd_.hDevMode = DevModeOf("VEK PDF", 3);
  g_choose = 1;  // the second printer: VEK PS
  ASSERT_TRUE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ASSERT_FALSE(g_seen.messages.empty());
  // The list holds the fixture's two file printers, the default selected, and the hook's init
  // lParam is the PRINTDLGA itself.
  EXPECT_EQ(g_seen.printers_at_init, 2);
  EXPECT_EQ(g_seen.selected_at_init, "VEK PDF");  // the default printer
  EXPECT_EQ(g_seen.init_lparam, reinterpret_cast<LPARAM>(&pd_));
  EXPECT_EQ(std::string(PrintDlg_DeviceName(pd_.hDevNames)), "VEK PS");
  DEVMODEA out;
  std::memcpy(&out, GlobalLock(pd_.hDevMode), sizeof out);
  GlobalUnlock(pd_.hDevMode);
  EXPECT_EQ(Prn_DevModeName(out), "VEK PS");
  EXPECT_EQ(out.dmCopies, 3);  // kept across the change of printer
  // The DEVNAMES block: four offsets, an empty driver, the device, an empty port.
  DEVNAMES head;
  std::memcpy(&head, GlobalLock(pd_.hDevNames), sizeof head);
  GlobalUnlock(pd_.hDevNames);
  // After the header of four WORDs (8 bytes) the empty driver takes one byte at 8, "VEK PS" and
  // its terminator take 7 from 9, so the output offset is 16.
  EXPECT_EQ(head.wDriverOffset, 8);
  EXPECT_EQ(head.wDeviceOffset, 9);
  EXPECT_EQ(head.wOutputOffset, 9 + 7);
}

// A hook that answers non-zero has handled the message: the dialog never
// sees it. This one takes the operator's OK for a cancel.
UINT_PTR OkMeansCancel(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_COMMAND || LOWORD(wp) != IDOK) return 0;
  EndDialog(dialog, IDCANCEL);
  return 1;
}

// The hook answers 1 for OK and ends the dialog with IDCANCEL; the result is a plain cancel:
// false, no error and no blocks.
TEST_F(PrintDialog, TheHookSeesMessagesFirstAndHandlesThemForTheDialog) {
  pd_.lpfnSetupHook = &OkMeansCancel;
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd_.hDevNames, nullptr);
  EXPECT_EQ(pd_.hDevMode, nullptr);
}

TEST_F(PrintDialog, CancelIsNoError) {
  g_button = IDCANCEL;
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd_.hDevNames, nullptr);
}

TEST_F(PrintDialog, RefusalsGiveTheirCodes) {
  // A DEVNAMES naming no known printer gives PDERR_PRINTERNOTFOUND.
  pd_.hDevNames = PrintDlg_MakeDevNames("VANISHED PRINTER");
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{PDERR_PRINTERNOTFOUND});
  GlobalFree(pd_.hDevNames);

  pd_.hDevNames = PrintDlg_MakeDevNames("VEK PDF");
  // A DEVMODE naming another printer than DEVNAMES, and a 40-byte zeroed block, both give
  // PDERR_INITFAILURE.
  pd_.hDevMode = DevModeOf("VEK PS", 1);  // names another printer
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{PDERR_INITFAILURE});
  GlobalFree(pd_.hDevMode);
  pd_.hDevMode = GlobalAlloc(GHND, 40);  // no DEVMODE at all
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{PDERR_INITFAILURE});
  GlobalFree(pd_.hDevMode);
  pd_.hDevMode = nullptr;

  // An id with no registered template gives CDERR_FINDRESFAILURE.
  pd_.lpSetupTemplateName = MAKEINTRESOURCEA(29599);
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_FINDRESFAILURE});

  // Without PD_PRINTSETUP the call fails with CDERR_INITIALIZATION; none of these refusals showed
  // a message box.
  pd_.Flags = PD_ENABLESETUPTEMPLATE;  // not the setup form
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_INITIALIZATION});
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PrintDialog, NoPrinterAtAllWarnsAndFails) {
  // A vek.conf with drives but no printer: the dialog shows exactly one box and fails with
  // PDERR_NODEFAULTPRN.
  WriteConf("[drives]\nC = .\n");
  EXPECT_FALSE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{PDERR_NODEFAULTPRN});
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "印刷: プリンタがインストールされていません。");
}

}  // namespace
