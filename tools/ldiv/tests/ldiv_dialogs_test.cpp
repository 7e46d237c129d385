// The tool's dialogs built from their templates in the test process,
// headless: the captions each template gives its controls. Built here, not
// only in the program's integration runs, so the sanitizer run reaches the
// template code too.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kernel/modules.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "tools/ldiv/ldiv_dialog.h"
#include "tools/ldiv/ldiv_state.h"

namespace {

std::string Caption(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST(LDivDialogs, TheStretchDialogNumbersItsTenBendButtons) {
  VekLDiv_RegisterStretchTemplate();
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kLDivStretchTemplate), 0,
                                   VekLDivStretch_Proc, 0);
  ASSERT_NE(dialog, 0u);
  for (int j = 1; j <= 10; ++j) {
    char want[16];
    std::snprintf(want, sizeof want, "(%2d)折点：", j);
    EXPECT_EQ(Caption(dialog, 14201 + j), want) << j;
  }
  EXPECT_EQ(Caption(dialog, 14213), "削除");
  EXPECT_EQ(Caption(dialog, 14214), "挿入");
  DestroyWindow(dialog);
}

}  // namespace
