// The front end's print dialog in a fresh suite root: the remembered choice,
// the scaling combo, copies, the page range and what OK remembers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "docprint/callvek/callvek.h"
#include "docprint/callvek/callvek_registry.h"
#include "drawlib/printer_settings.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/registry.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/mem_blocks.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// What the test's operator does in the print dialog; Show sets it and Hook runs it.
std::function<void(HWND)> g_operator;
int g_showings = 0;
// Acts only on dialog 1539 and counts each of its showings, so a test can tell whether the print
// dialog came up again.
void Hook(HWND dialog, int id, void*) {
  if (id != 1539) return;
  ++g_showings;
  if (g_operator) g_operator(dialog);
}

// Answers every message box with OK, so no box stops a test.
int OkBox(HWND, const char*, const char*, UINT) { return IDOK; }

// The text of the combo's current selection.
std::string ComboText(HWND dialog, int id) {
  char text[256] = {};
  const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  return text;
}
// The item data of the combo's current selection; for combo 1555 this is the scaling the block
// receives.
int ComboData(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, at, 0));
}

class CallVekDialog : public ::testing::Test {
 protected:
  // Each test gets a fresh suite root, read through VEK_ROOT after the config reload.
  void SetUp() override {
    const std::string root = scratch_.dir() + "/root";
    std::string message;
    ASSERT_EQ(VekRoot_Init(root.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root.c_str(), 1);
    Kernel_ConfigReload();
    CallVek_RegisterModules();
    Ui_SetDialogHook(&Hook, nullptr);
    Ui_SetMsgBoxResponder(&OkBox);
    g_showings = 0;
    g_operator = nullptr;
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    // devmode_ comes from CallVek_PrintDialog and is released with std::free, as the front end
    // releases it.
    std::free(devmode_);
  }
  // Runs the dialog for a document; the operator acts, then OK.
  int Show(const char* document, std::function<void(HWND)> act) {
    // Each Show starts from the block the document's kind gives, not from the last test's choice.
    block_ = DocJob_ChoiceFor(document);
    // OK is clicked after the test's own actions, so every Show ends with OK and the dialog stores
    // what OK stores.
    g_operator = [act](HWND dialog) {
      if (act) act(dialog);
      Ui_ClickItem(dialog, IDOK);
    };
    return CallVek_PrintDialog(0, "印刷", &devmode_, &block_);
  }
  // The settings of devmode_of are stored under the name printer, so a test can remember one
  // printer with another printer's DEVMODE.
  void Remember(const char* printer, const char* devmode_of, long pos) {
    DEVMODEA* dm = nullptr;
    ASSERT_EQ(Prn_GetDevMode(devmode_of, &dm), 0);
    CallVek_WriteRemembered(printer, dm, pos);
    Mem_Free(dm);
  }

  tftest::ScratchRoot scratch_{"vek-callvek-dialog"};
  DEVMODEA* devmode_ = nullptr;
  PrintChoice block_{};
};

TEST_F(CallVekDialog, ARememberedMarginChoiceShowsWithoutItsMarginForLimitedDocuments) {
  struct {
    const char* document;
    long pos;
    int shown;
  } cases[] = {{"C:\\a.DOC", 3, 2}, {"C:\\a.PDF", 5, 4}, {"C:\\a.dwg", 5, 5}, {"C:\\a.dwg", 0, 3}};
  for (const auto& c : cases) {
    Remember("VEK PDF", "VEK PDF", c.pos);
    // PosID 0 stands for no remembered choice: the value just written is deleted again.
    if (c.pos == 0) CallVek_ForgetRemembered();
    int shown = -1;
    ASSERT_EQ(Show(c.document, [&](HWND d) { shown = ComboData(d, 1555); }), 1) << c.document;
    EXPECT_EQ(shown, c.shown) << c.document << " PosID " << c.pos;
    EXPECT_EQ(+block_.scaling, c.shown);
  }
}

TEST_F(CallVekDialog, OkRemembersThePrinterItsSettingsAndTheChoice) {
  std::string printers;
  ASSERT_EQ(Show("C:\\a.txt", [&](HWND d) {
              const int n = static_cast<int>(SendDlgItemMessageA(d, 1136, CB_GETCOUNT, 0, 0));
              for (int i = 0; i < n; ++i) {
                char text[256] = {};
                SendDlgItemMessageA(d, 1136, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                printers += std::string(text) + ";";
              }
              EXPECT_EQ(ComboText(d, 1136), "VEK PDF");
            }),
            1);
  EXPECT_NE(printers.find("VEK PDF;"), std::string::npos);
  EXPECT_NE(printers.find("VEK PDF MAKER;"), std::string::npos);
  const CallVekRemembered r = CallVek_ReadRemembered();
  EXPECT_EQ(r.printer, "VEK PDF");
  EXPECT_EQ(+r.pos_id, 2);  // 3 remembered by default, shown as 2 for text
  ASSERT_GE(r.devmode.size(), size_t{kDevModePublicSize});
  EXPECT_EQ(Prn_DevModeName(*devmode_), "VEK PDF");
}

// The remembered settings stay whole; only the printer's name is changed to one that does not
// exist.
TEST_F(CallVekDialog, ARememberedPrinterThatIsGoneIsNotOffered) {
  Remember("VEK PDF", "VEK PDF", 2);
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kCallVekKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const char gone[] = "GONE PRINTER";
  RegSetValueEx(key, "PrinterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(gone), sizeof gone);
  RegCloseKey(key);
  std::string shown;
  ASSERT_EQ(Show("C:\\a.pdf", [&](HWND d) { shown = ComboText(d, 1136); }), 1);
  EXPECT_EQ(shown, "VEK PDF");  // the default printer
  // The fallback to the default printer happens without showing the dialog a second time.
  EXPECT_EQ(g_showings, 1);
}

TEST_F(CallVekDialog, AChoiceThePrintDialogRefusesIsForgottenAndTheDialogShownAgain) {
  Remember("VEK PDF", "VEK PDF MAKER", 4);  // settings of another printer
  ASSERT_EQ(Show("C:\\a.pdf", nullptr), 1);
  EXPECT_EQ(g_showings, 1);
  const CallVekRemembered r = CallVek_ReadRemembered();
  EXPECT_EQ(r.printer, "VEK PDF");
  EXPECT_EQ(+r.pos_id, 4);  // read before the dialog, as the block's choice
  // The bytes are copied into an aligned DEVMODEA before its fields are read.
  DEVMODEA dm;
  ASSERT_GE(r.devmode.size(), sizeof dm);
  std::memcpy(&dm, r.devmode.data(), sizeof dm);
  EXPECT_EQ(Prn_DevModeName(dm), "VEK PDF");  // no longer the other printer's
}

TEST_F(CallVekDialog, CopiesReachTheSettingsAndANonNumberKeepsThoseShown) {
  ASSERT_EQ(Show("C:\\a.pdf", [](HWND d) { Ui_TypeText(GetDlgItem(d, 1553), "2"); }), 1);
  EXPECT_EQ(+devmode_->dmCopies, 2);
  // Depends on the first Show's OK having remembered 2 copies.
  ASSERT_EQ(Show("C:\\a.pdf", [](HWND d) { Ui_TypeText(GetDlgItem(d, 1553), "abc"); }), 1);
  EXPECT_EQ(+devmode_->dmCopies, 2);  // the copies shown: the remembered 2
}

TEST_F(CallVekDialog, ThePageRangeFollowsTheDocumentAndStaysInRange) {
  bool pdf_range = false, dwg_range = true;
  ASSERT_EQ(Show("C:\\a.dwg", [&](HWND d) { dwg_range = IsWindowEnabled(GetDlgItem(d, 1557)); }), 1);
  ASSERT_EQ(Show("C:\\a.pdf", [&](HWND d) {
              pdf_range = IsWindowEnabled(GetDlgItem(d, 1557));
              Ui_ClickItem(d, 1557);
              Ui_TypeText(GetDlgItem(d, 1558), "0");
              Ui_TypeText(GetDlgItem(d, 1559), "40000");
            }),
            1);
  EXPECT_FALSE(dwg_range);
  EXPECT_TRUE(pdf_range);
  EXPECT_EQ(+block_.range, 1);
  EXPECT_EQ(+block_.first_page, 1);
  EXPECT_EQ(+block_.last_page, 32767);
}

TEST_F(CallVekDialog, ARememberedDevModeThatIsNotWholeCountsAsNone) {
  // The user's own key: a value cut short must not be read past its end.
  Remember("VEK PDF", "VEK PDF", 2);
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kCallVekKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DEVMODEA* dm = nullptr;
  ASSERT_EQ(Prn_GetDevMode("VEK PDF", &dm), 0);
  // The test expects both cut-short sizes to be read back as no DEVMODE.
  for (DWORD size : {DWORD{100}, DWORD{kDevModePublicSize + 10}}) {
    RegSetValueEx(key, "DevMode", 0, REG_BINARY, reinterpret_cast<const BYTE*>(dm), size);
    EXPECT_TRUE(CallVek_ReadRemembered().devmode.empty()) << size;
  }
  Mem_Free(dm);
  RegCloseKey(key);
  // A bad DevMode value does not take the remembered printer's name with it.
  EXPECT_EQ(CallVek_ReadRemembered().printer, "VEK PDF");
}

}  // namespace
