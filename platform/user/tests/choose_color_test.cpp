// The colour dialog driven as an operator would, through the dialog hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/choose_color.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/tests/user_test_env.h"
#include "platform/user/window.h"

namespace {

// Carries a case's steps into the dialog hook through its void context. It brings back what the
// hook saw: the template id and the red field's text as the dialog opened.
struct Drive {
  std::function<void(HWND)> steps;
  int template_id = 0;
  std::string red_at_start;
  explicit Drive(std::function<void(HWND)> s) : steps(std::move(s)) {}
};

// The colour at the centre of a control, as it paints itself.
COLORREF PaintedCentre(HWND control) {
  RECT rc;
  GetWindowRect(control, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // A memory DC holding a top-down DIB the size of the control's window rectangle. Ui_PaintTree
  // draws the control at the bitmap's origin, so the centre pixel is at w / 2, h / 2.
  HDC dc = CreateCompatibleDC(0);
  void* bits = nullptr;
  HBITMAP bitmap = usertest::TopDownDib(dc, w, h, &bits);
  HGDIOBJ old = SelectObject(dc, bitmap);
  Ui_PaintTree(control, dc);
  const COLORREF c = GetPixel(dc, w / 2, h / 2);
  // The old object goes back into the DC before the bitmap is deleted, as GDI requires for a
  // selected bitmap.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return c;
}

std::string ItemText(HWND dialog, int id) {
  char text[16] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Installed with Ui_SetDialogHook. It records the template id and the starting red text before
// running the steps, so red_at_start shows the colour the dialog opened with, before any typing.
void DriveHook(HWND dialog, int template_id, void* context) {
  auto* drive = static_cast<Drive*>(context);
  drive->template_id = template_id;
  drive->red_at_start = ItemText(dialog, kChooseColorRed);
  drive->steps(dialog);
}

void Type(HWND dialog, int id, const char* text) { Ui_TypeText(GetDlgItem(dialog, id), text); }

class ChooseColorTest : public usertest::UserTest {
 protected:
  ChooseColorTest() : UserTest("ccolor") {}
  // Clearing the hook keeps a later dialog from calling into a Drive that has gone out of scope.
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    UserTest::TearDown();
  }
};

TEST_F(ChooseColorTest, AnswersByTheButtonThatEndsIt) {
  COLORREF custom[16];
  // Every custom colour is white except the first, so clicking the first custom swatch gives
  // RGB(1, 2, 3).
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  custom[0] = RGB(1, 2, 3);
  const struct {
    const char* name;
    std::function<void(HWND)> steps;
    BOOL result;
    COLORREF rgb;
  } cases[] = {
      {"typed",
       [](HWND d) {
         Type(d, kChooseColorRed, "10");
         Type(d, kChooseColorGreen, "20");
         Type(d, kChooseColorBlue, "30");
         // The swatch repaints from the typed fields before OK is clicked.
         EXPECT_EQ(PaintedCentre(GetDlgItem(d, kChooseColorSwatch)), RGB(10, 20, 30));
         // The expected 0x001E140A is RGB(10, 20, 30), with red in the lowest byte.
         Ui_ClickItem(d, IDOK);
       },
       TRUE, 0x001E140A},
      {"cancel after typing",
       [](HWND d) {
         Type(d, kChooseColorRed, "10");
         // Cancel discards the typed red: FALSE, and rgbResult keeps 40, 50, 60.
         Ui_ClickItem(d, IDCANCEL);
       },
       FALSE, RGB(40, 50, 60)},
      {"close box", [](HWND d) { Ui_CloseBox(d); }, FALSE, RGB(40, 50, 60)},
      {"untouched ok keeps the start colour", [](HWND d) { Ui_ClickItem(d, IDOK); }, TRUE, RGB(40, 50, 60)},
      {"basic colour clicked",
       [](HWND d) {
         EXPECT_EQ(PaintedCentre(GetDlgItem(d, kChooseColorSwatch)), RGB(40, 50, 60));
         // Basic entry 8 paints pure red, and clicking it loads its components into the fields.
         EXPECT_EQ(PaintedCentre(GetDlgItem(d, kChooseColorBasicFirst + 8)), RGB(255, 0, 0));
         Ui_ClickItem(d, kChooseColorBasicFirst + 8);
         EXPECT_EQ(ItemText(d, kChooseColorRed) + "," + ItemText(d, kChooseColorGreen), "255,0");
         Ui_ClickItem(d, IDOK);
       },
       TRUE, RGB(255, 0, 0)},
      {"first custom colour clicked",
       [](HWND d) {
         Ui_ClickItem(d, kChooseColorCustomFirst);
         Ui_ClickItem(d, IDOK);
       },
       TRUE, RGB(1, 2, 3)},
      {"a value past 255 is bounded",
       [](HWND d) {
         // Green 300 is held at 255 while the other fields keep 40 and 60.
         Type(d, kChooseColorGreen, "300");
         Ui_ClickItem(d, IDOK);
       },
       TRUE, RGB(40, 255, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Drive for each case; it must outlive the ChooseColor call that runs the hook.
    Drive drive{c.steps};
    Ui_SetDialogHook(DriveHook, &drive);
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(40, 50, 60);
    cc.lpCustColors = custom;
    // CC_RGBINIT starts the fields from rgbResult, hence red "40" in every case; CC_FULLOPEN also
    // shows the custom colours.
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    EXPECT_EQ(ChooseColor(&cc), c.result);
    EXPECT_EQ(cc.rgbResult, c.rgb);
    EXPECT_EQ(drive.template_id, kChooseColorTemplateId);
    EXPECT_EQ(drive.red_at_start, "40");
  }
}

TEST_F(ChooseColorTest, WithoutRgbInitStartsFromBlackAndRefusesAShortStructure) {
  // Without CC_RGBINIT the dialog starts from black whatever rgbResult held, so an untouched OK
  // returns 0.
  Drive drive{[](HWND d) { Ui_ClickItem(d, IDOK); }};
  Ui_SetDialogHook(DriveHook, &drive);
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(9, 9, 9);
  EXPECT_EQ(ChooseColor(&cc), TRUE);
  EXPECT_EQ(cc.rgbResult, 0u);
  EXPECT_EQ(drive.red_at_start, "0");
  // An lStructSize smaller than the structure, or a null pointer, makes ChooseColor return FALSE
  // without running the dialog steps.
  cc.lStructSize = 4;
  EXPECT_EQ(ChooseColor(&cc), FALSE);
  EXPECT_EQ(ChooseColor(nullptr), FALSE);
}

}  // namespace
