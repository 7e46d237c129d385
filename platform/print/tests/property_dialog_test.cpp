// The property dialog through DocumentProperties(DM_IN_PROMPT), driven by
// the dialog hook: OK writes the choices, Cancel leaves the bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/print/property_dialog.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/tests/property_answer.h"
#include "platform/print/winspool.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

using prntest::AnswerA3LandscapeMono;
using prntest::PropertyAnswer;

// Each test starts from the fixture's printer setup.
class PropertyDialog : public PrintRoot {};

TEST_F(PropertyDialog, OkWritesTheChoicesCancelLeavesTheBytes) {
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("VEK PDF"), &h, nullptr));
  DEVMODEA in, out;
  // With no prompt, DM_OUT_BUFFER fills `in` with the printer's defaults and returns 1.
  ASSERT_EQ(DocumentPropertiesA(0, h, nullptr, &in, nullptr, DM_OUT_BUFFER), 1);
  // The 0x5A fill makes any byte written on Cancel show in the memcmp below.
  std::memset(&out, 0x5A, sizeof out);
  DEVMODEA untouched = out;
  PropertyAnswer cancel{false};
  Ui_SetDialogHook(AnswerA3LandscapeMono, &cancel);
  // Cancel returns IDCANCEL; the hook records the template it was shown.
  EXPECT_EQ(DocumentPropertiesA(0, h, nullptr, &out, &in, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
  EXPECT_EQ(cancel.seen_template, kPrnPropertyDialogId);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  PropertyAnswer ok{true};
  Ui_SetDialogHook(AnswerA3LandscapeMono, &ok);
  EXPECT_EQ(DocumentPropertiesA(0, h, nullptr, &out, &in, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  // The hook is cleared so that later dialogs are not answered.
  Ui_SetDialogHook(nullptr, nullptr);
  // 8 is A3, 2 is landscape and 1 is monochrome.
  EXPECT_EQ(out.dmPaperSize, 8);
  EXPECT_EQ(out.dmOrientation, 2);
  EXPECT_EQ(out.dmColor, 1);
  ClosePrinter(h);
}

}  // namespace
