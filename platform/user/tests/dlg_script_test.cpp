// Scripted dialog answers (VEK_DIALOG): steps parsed from their lines, run
// through the input entries, and a failing step cancelling the dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/dlg_script.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// Scripts address this dialog by the "4711:" line prefix; lines for other numbers, such as 1539
// below, are not run for it.
constexpr int kTemplate = 4711;

// What FormProc read from the controls as the dialog closed. It is reset before each run, so an
// empty item means FormProc never saw OK or Cancel.
struct Seen {
  std::string text, item;
  UINT checked = 0;
};
Seen g_seen;

// At init it fills the combo with two entries and selects the first. On OK or Cancel it records
// the edit text, the selected entry and the check box, then ends the dialog with that command id.
INT_PTR FormProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    for (const char* item : {"VEK PDF", "VEK PDF MAKER"})
      SendDlgItemMessageA(dialog, 101, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageA(dialog, 101, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  // A failing script must end the dialog without reaching this branch: AFailingStepCancels expects
  // g_seen.item to stay empty although the combo always has a selection.
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    char text[64] = {};
    GetDlgItemTextA(dialog, 100, text, sizeof text);
    g_seen.text = text;
    const LRESULT at = SendDlgItemMessageA(dialog, 101, CB_GETCURSEL, 0, 0);
    // The 64-byte buffer is reused for the combo text; both entries fit.
    SendDlgItemMessageA(dialog, 101, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    g_seen.item = text;
    g_seen.checked = IsDlgButtonChecked(dialog, 102);
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

class DlgScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui_RegisterDialogTemplate(
        0, MAKEINTRESOURCEA(kTemplate),
        user::DialogTemplateBuilder()
            .Style(DWORD{WS_POPUP} | DWORD{WS_CAPTION})
            .Rect(0, 0, 200, 100)
            .Title("form")
            .AddItem(kDlgAtomEdit, nullptr, 100, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 80, 12)
            .AddItem(kDlgAtomComboBox, nullptr, 101, CBS_DROPDOWNLIST, 10, 30, 80, 60)
            .AddItem(kDlgAtomButton, "x", 102, BS_AUTOCHECKBOX, 10, 50, 80, 10)
            .AddItem(kDlgAtomButton, "off", 103, BS_PUSHBUTTON | WS_DISABLED, 100, 50, 40, 14)
            .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON, 100, 80, 40, 14)
            .Build()));
    // The process id keeps separate test processes from sharing one script file.
    path_ = "/tmp/vek-dlgscript-" + std::to_string(getpid());
    setenv("VEK_DIALOG", path_.c_str(), 1);
    g_seen = Seen{};
  }
  void TearDown() override {
    // Unset so later tests open dialogs without a script.
    unsetenv("VEK_DIALOG");
    std::remove(path_.c_str());
  }
  INT_PTR Run(const std::string& script) {
    // The temporary stream is flushed and closed at the end of this statement, before the dialog
    // reads the file; binary mode keeps the UTF-8 bytes unchanged.
    std::ofstream(path_, std::ios::binary) << script;
    // Module 0 matches the registration in SetUp.
    return DialogBoxParamA(0, MAKEINTRESOURCEA(kTemplate), 0, FormProc, 0);
  }
  std::string path_;
};

TEST_F(DlgScript, StepsRunThroughTheInputEntries) {
  // The file is UTF-8; the dialog gets the text in CP932.
  const char8_t* script = u8"1539: click 1\n4711: type 100 平面図; select 101 VEK PDF MAKER; check 102; check 102; click 1\n";
  // "click 1" presses IDOK, so the run returns IDOK after the steps before it have filled the
  // controls.
  EXPECT_EQ(Run(reinterpret_cast<const char*>(script)), IDOK);
  EXPECT_EQ(g_seen.text, "平面図");
  EXPECT_EQ(g_seen.item, "VEK PDF MAKER");
  EXPECT_EQ(g_seen.checked, UINT{BST_CHECKED});  // "check" leaves a checked box checked
}

TEST_F(DlgScript, AFailingStepCancels) {
  // The four cases: no control 999, no such combo entry, button 103 disabled, and the unknown verb
  // "press". Each fails before "click 1".
  for (const char* script : {"4711: click 999; click 1\n", "4711: select 101 NO SUCH PRINTER; click 1\n",
                             "4711: click 103; click 1\n", "4711: press 1\n"}) {
    g_seen = Seen{};
    EXPECT_EQ(Run(script), IDCANCEL) << script;
    EXPECT_EQ(g_seen.item, "") << script;  // the form's own OK never ran
  }
}

TEST(DlgScriptSteps, LinesAreParsedByTemplate) {
  std::vector<DlgScriptStep> steps;
  // Only the 1539 line is used. Spaces around the colon and around the semicolons are trimmed from
  // the steps.
  ASSERT_TRUE(Ui_DialogScriptSteps("100: click 2\n1539 : select 1136 VEK PDF MAKER ; click 1\n", 1539, &steps));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].verb, "select");
  EXPECT_EQ(steps[0].id, 1136);
  EXPECT_EQ(steps[0].text, "VEK PDF MAKER");
  EXPECT_EQ(steps[1].verb, "click");
  // No line for 1539 gives false.
  EXPECT_FALSE(Ui_DialogScriptSteps("100: click 2\n", 1539, &steps));
  ASSERT_TRUE(Ui_DialogScriptSteps("7: click x; type 5\n", 7, &steps));
  // "click x" has no numeric id. The parse still succeeds and keeps the step with an empty verb,
  // so "type" stays at index 1.
  EXPECT_EQ(steps[0].verb, "");  // no id: fails when run
  EXPECT_EQ(steps[1].verb, "type");
}

}  // namespace
