// The property dialog through DocumentProperties(DM_IN_PROMPT), driven by
// the dialog hook: OK writes the choices, Cancel leaves the bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/print/property_dialog.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/winspool.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

struct Answer {
  bool ok;
  int seenTemplate = 0;
};

void Drive(HWND dlg, int templateId, void* context) {
  auto* a = static_cast<Answer*>(context);
  a->seenTemplate = templateId;
  SendMessageA(GetDlgItem(dlg, kPrnPropPaper), CB_SETCURSEL, 1, 0);  // A3
  CheckRadioButton(dlg, kPrnPropPortrait, kPrnPropLandscape, kPrnPropLandscape);
  CheckRadioButton(dlg, kPrnPropColor, kPrnPropMono, kPrnPropMono);
  SendMessageA(dlg, WM_COMMAND, a->ok ? IDOK : IDCANCEL, 0);
}

class PropertyDialog : public PrintRoot {};

TEST_F(PropertyDialog, OkWritesTheChoicesCancelLeavesTheBytes) {
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("VEK PDF"), &h, nullptr));
  DEVMODEA in, out;
  ASSERT_EQ(DocumentPropertiesA(0, h, nullptr, &in, nullptr, DM_OUT_BUFFER), 1);
  std::memset(&out, 0x5A, sizeof out);
  DEVMODEA untouched = out;
  Answer cancel{false};
  Ui_SetDialogHook(Drive, &cancel);
  EXPECT_EQ(DocumentPropertiesA(0, h, nullptr, &out, &in, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
  EXPECT_EQ(cancel.seenTemplate, kPrnPropertyDialogId);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  Answer ok{true};
  Ui_SetDialogHook(Drive, &ok);
  EXPECT_EQ(DocumentPropertiesA(0, h, nullptr, &out, &in, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  Ui_SetDialogHook(nullptr, nullptr);
  EXPECT_EQ(out.dmPaperSize, 8);
  EXPECT_EQ(out.dmOrientation, 2);
  EXPECT_EQ(out.dmColor, 1);
  ClosePrinter(h);
}

}  // namespace
