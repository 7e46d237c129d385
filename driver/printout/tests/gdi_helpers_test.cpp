// The stage's font, background and transform helpers on a memory DC: what a
// font change leaves selected and deleted, the escapement of whole turns,
// the order in which a shear and a turn combine, and their codes when the
// DC cannot take them.
#include <gtest/gtest.h>

#include <cmath>

#include "drawlib/gdi_draw.h"
#include "drawlib/win_fonts.h"
#include "driver/printout/prn_gdi.h"

namespace {

class DcHelpers : public ::testing::Test {
 protected:
  // A memory DC compatible with the screen. TearDown restores the system font before deleting it,
  // which also deletes the last font the helpers made.
  void SetUp() override { dc_ = CreateCompatibleDC(0); ASSERT_TRUE(dc_); }
  void TearDown() override {
    DrvGdi_RestoreSystemFont(dc_);
    DeleteDC(dc_);
  }
  // Uses EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning void.
  LOGFONTA Current() {
    LOGFONTA lf{};
    EXPECT_EQ(Font_GetCurrentLogFont(dc_, &lf), 0);
    return lf;
  }
  HDC dc_ = 0;
};

LOGFONTA Gothic(int height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = 400;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "ＭＳ ゴシック");
  return lf;
}

}  // namespace

TEST_F(DcHelpers, FontChangesKeepTheRestAndDeleteWhatTheyReplace) {
  LOGFONTA lf = Gothic(20);
  HFONT system = 0;
  // Hands back the previously selected font, the stock system font on a fresh DC, and leaves
  // deleting it to the caller.
  ASSERT_EQ(DrvGdi_SelectLogFont(dc_, &lf, &system), 0);
  EXPECT_EQ(system, HFONT(GetStockObject(SYSTEM_FONT))) << "kept by the caller";
  HFONT first = static_cast<HFONT>(GetCurrentObject(dc_, OBJ_FONT));

  // Width 7, height 30. A new font replaces the selected one, and the old handle stops being a
  // valid object.
  ASSERT_EQ(DrvGdi_SetFontSize(dc_, 7, 30), 0);
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced font is deleted";
  ASSERT_EQ(DrvGdi_SetFontStyle(dc_, 700, 1, 1, 1), 0);
  // 5π is 900 degrees; dropping two whole turns leaves 180, reported in tenths as 1800.
  ASSERT_EQ(DrvGdi_SetFontAngle(dc_, 5 * M_PI), 0);  // two and a half turns
  LOGFONTA now = Current();
  EXPECT_EQ(now.lfHeight, 30);
  EXPECT_EQ(now.lfWidth, 7);
  EXPECT_EQ(now.lfWeight, 700);
  EXPECT_EQ(now.lfItalic + now.lfUnderline + now.lfStrikeOut, 3);
  EXPECT_EQ(now.lfEscapement, 1800);
  EXPECT_STREQ(now.lfFaceName, lf.lfFaceName);

  HFONT last = static_cast<HFONT>(GetCurrentObject(dc_, OBJ_FONT));
  DrvGdi_RestoreSystemFont(dc_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetObjectType(last), 0u);
}

TEST(DrvGdiFonts, EscapementDropsWholeTurnsBothWays) {
  struct Case {
    double radians;
    int escapement;
  } cases[] = {{5 * M_PI, 1800}, {-5 * M_PI, -1800}, {M_PI / 2, 900}, {-M_PI / 2, -900},
               {2 * M_PI, 0},    {0.5 * M_PI / 180, 5}, {-0.05 * M_PI / 180 * 3, -2}};
  for (const Case& c : cases) EXPECT_EQ(DrvGdi_Escapement(c.radians), c.escapement) << c.radians;
}

TEST(DrvGdiFonts, ExtentsAndSystemFontsAndTheirCodes) {
  LOGFONTA lf = Gothic(24);
  HFONT font = Font_CreateIndirect(&lf);
  ASSERT_TRUE(font);
  SIZE one{}, three{};
  ASSERT_EQ(DrvGdi_TextExtent(font, "W", &one), 0);
  ASSERT_EQ(DrvGdi_TextExtent(font, "WWW", &three), 0);
  EXPECT_GT(three.cx, 2 * one.cx);
  EXPECT_EQ(three.cy, one.cy);
  EXPECT_GT(one.cy, 0);
  EXPECT_EQ(DrvGdi_TextExtent(0, "W", &one), -9847);
  DeleteObject(font);

  for (int kind = 1; kind <= 6; ++kind) {
    LOGFONTA system{};
    EXPECT_EQ(DrvGdi_MessageFont(kind, &system), 0) << kind;
    EXPECT_NE(system.lfFaceName[0], '\0') << kind;
  }
  LOGFONTA unused{};
  EXPECT_EQ(DrvGdi_MessageFont(0, &unused), -9909);
  EXPECT_EQ(DrvGdi_MessageFont(7, &unused), -9909);
  EXPECT_EQ(DrvGdi_MessageFont(5, nullptr), -9908);

  // Each helper refuses a null DC with its own code; the angle and style setters share -9335.
  EXPECT_EQ(DrvGdi_SelectLogFont(0, &lf, nullptr), -9331);
  EXPECT_EQ(DrvGdi_SetFontSize(0, 1, 1), -9333);
  EXPECT_EQ(DrvGdi_SetFontAngle(0, 1), -9335);
  EXPECT_EQ(DrvGdi_SetFontStyle(0, 400, 0, 0, 0), -9335);
  EXPECT_EQ(DrvGdi_SetBackgroundMode(0, 1), -9316);
  EXPECT_EQ(DrvGdi_SetWorldTransform(0, 1, 1, 0, 0), -9528);
  EXPECT_EQ(DrvGdi_ResetWorldTransform(0), -9527);
}

TEST_F(DcHelpers, PenWidthAndBackgroundMode) {
  HPEN red = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  SelectObject(dc_, red);
  // The new pen keeps the dash style and red colour, takes width 7, and the old pen is deleted.
  HPEN wide = Gdi_SetPenWidth(dc_, 7);
  ASSERT_TRUE(wide);
  EXPECT_EQ(GetObjectType(red), 0u);
  LOGPEN lp{};
  ASSERT_EQ(Gdi_GetLogPen(dc_, &lp), 0);
  EXPECT_EQ(lp.lopnWidth.x, 7);
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
  // The stock pen is selected first because GDI will not delete a pen still selected into a DC.
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(wide);

  ASSERT_EQ(DrvGdi_SetBackgroundMode(dc_, 1), 0);
  EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);
  ASSERT_EQ(DrvGdi_SetBackgroundMode(dc_, 0), 0);
  EXPECT_EQ(GetBkMode(dc_), OPAQUE);
}

TEST_F(DcHelpers, WorldTransformShearsFirstThenTurnsAndMoves) {
  struct Case {
    double x, y, angle, shear;
    XFORM want;
  } cases[] = {
      {10, 20, M_PI / 2, 0, {0, 1, -1, 0, 10, 20}},
      {0, 0, 0, 0.3, {1, 0, float(std::tan(0.3)), 1, 0, 0}},
      // Shear then a quarter turn: (x + y t, y) turned.
      {5, 0, M_PI / 2, 0.3, {0, 1, -1, float(std::tan(0.3)), 5, 0}},
      // The steepest shear and below the least are left out.
      {0, 0, 0, 1.5393804002589986, {1, 0, 0, 1, 0, 0}},
      {0, 0, 0, 0.000001, {1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(DrvGdi_SetWorldTransform(dc_, c.x, c.y, c.angle, c.shear), 0);
    // Setting the transform switches the DC to GM_ADVANCED, which world transforms need; the reset
    // puts it back to GM_COMPATIBLE.
    EXPECT_EQ(GetGraphicsMode(dc_), GM_ADVANCED);
    XFORM got{};
    ASSERT_TRUE(GetWorldTransform(dc_, &got));
    const float want[] = {c.want.eM11, c.want.eM12, c.want.eM21, c.want.eM22, c.want.eDx, c.want.eDy};
    const float have[] = {got.eM11, got.eM12, got.eM21, got.eM22, got.eDx, got.eDy};
    // XFORM holds floats, so entries are compared within 1e-5.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(have[i], want[i], 1e-5) << "case " << c.angle << "/" << c.shear << " #" << i;
    ASSERT_EQ(DrvGdi_ResetWorldTransform(dc_), 0);
    EXPECT_EQ(GetGraphicsMode(dc_), GM_COMPATIBLE);
  }
}

TEST(DrvGdiVectors, TurnsRoundHalvesAwayFromZeroAndRunsMoveSideways) {
  struct Turn {
    int x, y;
    double angle;
    int wx, wy;
  } turns[] = {{10, 0, M_PI / 2, 0, 10}, {3, 4, M_PI, -3, -4}, {5, 0, M_PI / 3, 3, 4}, {-5, 0, M_PI / 3, -3, -4},
               {0, 0, 1, 0, 0}};
  for (const Turn& t : turns) {
    int x = t.x, y = t.y;
    DrvGdi_RotateVector(&x, &y, t.angle);
    EXPECT_EQ(x, t.wx) << t.x << "," << t.y;
    EXPECT_EQ(y, t.wy) << t.x << "," << t.y;
  }
  // On device rows a run to the right moves up (rows count down), one
  // downwards moves to the right.
  MathPt s{0.4, 0}, e{10, 0};
  // A rightward run of width 5 moves to y -5, and the start's x of 0.4 comes back as 0, so the
  // moved ends are whole numbers.
  DrvGdi_OffsetRun(&s, &e, 5);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, -5);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, -5);
  s = {0, 0}, e = {0, 10};
  DrvGdi_OffsetRun(&s, &e, 2);
  EXPECT_EQ(s.x, 2);
  EXPECT_EQ(e.x, 2);
  EXPECT_EQ(e.y, 10);
}
