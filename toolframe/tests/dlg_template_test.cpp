// Dialogs from templates get the display's font size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "toolframe/dlg_template.h"
#include "toolframe/tests/ui_test_env.h"

namespace {

// Two ids for the same dialog, one template with a font block and one without; 7199 is never
// registered.
constexpr int kWithFont = 7101;
constexpr int kWithoutFont = 7102;

// Only the font variant carries a point size (9). Callers compare these bytes with the registered
// copy, so both calls must build identical blocks.
std::vector<BYTE> Template(bool with_font) {
  user::DialogTemplateBuilder b;
  b.Style(WS_POPUP | WS_CAPTION | DS_MODALFRAME).Rect(0, 0, 160, 80).Title("試験");
  if (with_font) b.Font(9, "ＭＳ Ｐゴシック");
  b.AddItem(kDlgAtomEdit, "", 100, WS_TABSTOP, 10, 10, 80, 12);
  return b.Build();
}

// Returns 0 when the dialog has no font or GetObjectA fails. The magnitude is taken because
// lfHeight may be negative.
LONG FontHeight(HWND dialog) {
  HFONT font = static_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  if (!font || GetObjectA(font, sizeof lf, &lf) == 0) return 0;
  return std::labs(lf.lfHeight);
}

class DlgTemplateTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(Ui_RegisterDialogTemplate(kKernelProgramModule, MAKEINTRESOURCEA(kWithFont), Template(true)));
    ASSERT_TRUE(Ui_RegisterDialogTemplate(kKernelProgramModule, MAKEINTRESOURCEA(kWithoutFont), Template(false)));
  }
};

TEST_F(DlgTemplateTest, PointSizeFollowsTheDisplay) {
  // Widths 1280 and 1600 count as high resolution and get 12 points (16 px). Widths 1024 and 1279
  // keep 9 points (12 px).
  struct Case { int width, height, points; LONG pixels; } cases[] = {
      {1280, 1024, 12, 16}, {1024, 768, 9, 12}, {1279, 1024, 9, 12}, {1600, 1200, 12, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Ui_SetScreen(c.width, c.height);
    EXPECT_EQ(Disp_IsHighRes(), c.points == 12 ? 1 : 0);
    // The copy's point size is read straight from its bytes. A dialog is then created from the
    // same id to check the pixel height actually used.
    std::vector<unsigned char> copy = Dlg_TemplateCopyForDisplay(0, kWithFont);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(user::DialogTemplatePointSize(copy.data()), c.points);
    HWND dialog = Dlg_CreateFromTemplate(0, kWithFont, 0, nullptr, 0);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(FontHeight(dialog), c.pixels);
    DestroyWindow(dialog);
  }
}

TEST_F(DlgTemplateTest, TemplateWithoutFontStaysAsItIs) {
  // Builds a fresh block to compare with, since the registered one is held by the registry.
  std::vector<BYTE> original = Template(false);
  std::vector<unsigned char> copy = Dlg_TemplateCopyForDisplay(0, kWithoutFont);
  ASSERT_EQ(copy.size(), original.size());
  // The registry stamps its id into the block; everything else is equal.
  user::DialogTemplateHeader a{}, b{};
  std::memcpy(&a, original.data(), sizeof a);
  std::memcpy(&b, copy.data(), sizeof b);
  EXPECT_EQ(b.pointSize, a.pointSize);
  // Past the header the two blocks must be equal byte for byte. In the header only pointSize is
  // compared, because the registry stamps its id there.
  EXPECT_EQ(std::memcmp(copy.data() + sizeof b, original.data() + sizeof a, copy.size() - sizeof a), 0);
  // On a block without a font, SetFontSize returns 0 and leaves the point size as it was.
  EXPECT_EQ(DlgTpl_SetFontSize(copy.data(), 12), 0);
  EXPECT_EQ(user::DialogTemplatePointSize(copy.data()), a.pointSize);
}

TEST_F(DlgTemplateTest, MissingTemplateMakesNothing) {
  EXPECT_EQ(Dlg_CreateFromTemplate(0, 7199, 0, nullptr, 0), 0u);
  EXPECT_TRUE(Dlg_TemplateCopyForDisplay(0, 7199).empty());
  // A null block returns 0 instead of failing.
  EXPECT_EQ(DlgTpl_SetFontSize(nullptr, 9), 0);
}

}  // namespace
