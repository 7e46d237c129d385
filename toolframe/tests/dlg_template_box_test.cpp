// Modal dialogs from templates with the display's font size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "toolframe/dlg_template_box.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

// The template id registered in SetUp. 7299, used in the missing-template test, is never
// registered.
constexpr int kBoxTemplate = 7201;

// What the hook and BoxProc saw of the last dialog. It is reset before each case so that a value
// left from an earlier run cannot pass a check.
struct HookSeen {
  int template_id = 0;
  LONG font_pixels = 0;
  LPARAM param = 0;
};
HookSeen g_seen;

// Stores the WM_INITDIALOG parameter so the test can check that it arrives unchanged.
INT_PTR BoxProc(HWND, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_seen.param = lp;
    return TRUE;
  }
  return FALSE;
}

// Records the font height as a magnitude, since lfHeight may be negative, then ends the dialog
// with 42 so the modal call returns without user input.
void Hook(HWND dialog, int template_id, void*) {
  g_seen.template_id = template_id;
  HFONT font = static_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  if (font && GetObjectA(font, sizeof lf, &lf) != 0) g_seen.font_pixels = std::labs(lf.lfHeight);
  EndDialog(dialog, 42);
}

class DlgBoxTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_seen = HookSeen{};
    std::vector<BYTE> block = user::DialogTemplateBuilder()
                                  .Style(WS_POPUP | WS_CAPTION | DS_MODALFRAME)
                                  .Rect(0, 0, 160, 80)
                                  .Font(9, "ＭＳ Ｐゴシック")
                                  .Title("移動")
                                  .AddItem(kDlgAtomButton, "OK", IDOK, WS_TABSTOP, 10, 60, 40, 14)
                                  .Build();
    ASSERT_TRUE(Ui_RegisterDialogTemplate(kKernelProgramModule, MAKEINTRESOURCEA(kBoxTemplate), block));
    // The hook stays installed for every dialog in this fixture; TearDown clears it so later tests
    // do not run it.
    Ui_SetDialogHook(Hook, nullptr);
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    UiTest::TearDown();
  }
};

TEST_F(DlgBoxTest, RunsModallyWithTheDisplaysFont) {
  struct Case { int width, height; LONG pixels; } cases[] = {
      {1280, 1024, 16}, {1024, 768, 12}, {1279, 1024, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Ui_SetScreen(c.width, c.height);
    g_seen = HookSeen{};
    EXPECT_EQ(Dlg_BoxFromTemplate(0, kBoxTemplate, 0, BoxProc, 1234), 42);
    EXPECT_EQ(g_seen.font_pixels, c.pixels);
    EXPECT_EQ(g_seen.param, 1234);
  }
}

TEST_F(DlgBoxTest, MissingTemplateGivesMinusOne) {
  // No dialog is made, so the hook never runs and font_pixels stays 0.
  EXPECT_EQ(Dlg_BoxFromTemplate(0, 7299, 0, BoxProc, 0), -1);
  EXPECT_EQ(g_seen.font_pixels, 0);
}

}  // namespace
