// Fonts by face name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawlib/win_fonts.h"

namespace {

const char kGothic[] = "ＭＳ ゴシック";

// Font_FindFace returns 0 and fills the LOGFONTA with the face name and a positive height. It also
// accepts a null output. It answers -9320 for a face that is not installed under exactly that
// name, -9398 for a null name and -9399 for an empty one.
TEST(WinFonts, FindFace) {
  LOGFONTA lf{};
  ASSERT_EQ(Font_FindFace(kGothic, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, kGothic);
  EXPECT_GT(lf.lfHeight, 0);
  EXPECT_EQ(Font_FindFace("IPAGothic", nullptr), 0);  // an installed family by its own name
  EXPECT_EQ(Font_FindFace("No Such Face At All", &lf), -9320);
  EXPECT_EQ(Font_FindFace("ipagothic", &lf), -9320);  // exact, case-sensitive
  EXPECT_EQ(Font_FindFace(nullptr, &lf), -9398);
  EXPECT_EQ(Font_FindFace("", &lf), -9399);
}

// Worked cases: a width equal to half the height becomes 0, the font's default. For an odd height
// either half counts, so height 21 with width 10 or 11 both give 0. Any other positive width
// passes through (20/12 gives 12, 20/9 gives 9). A negative height or width, or zero, gives 0.
TEST(WinFonts, NormalWidth) {
  struct Case {
    int height, width, want;
  } cases[] = {{20, 10, 0}, {21, 11, 0}, {21, 10, 0}, {20, 12, 12}, {20, 9, 9},
               {-20, 10, 0}, {20, -10, 0}, {21, 12, 12}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Font_NormalWidth(c.height, c.width), c.want) << c.height << " " << c.width;
}

TEST(WinFonts, CreateSetsEscapementAndNormalWidth) {
  struct Case {
    double angle;
    LONG escapement;
  } cases[] = {{M_PI, 1800}, {0.1, 57}, {2 * M_PI + 0.1, 57}, {M_PI / 2, 900}, {0, 0}};
  for (const Case& c : cases) {
    HFONT f = Font_Create(kGothic, 12, 24, c.angle, FW_BOLD, 1, 1, 0);
    ASSERT_NE(f, 0u);
    LOGFONTA lf{};
    // 60 is the byte size of LOGFONTA, so the whole structure was read.
    ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), 60);
    EXPECT_EQ(lf.lfEscapement, c.escapement) << c.angle;
    EXPECT_EQ(lf.lfWidth, 0);  // 12 is half of 24
    EXPECT_EQ(lf.lfHeight, 24);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_STREQ(lf.lfFaceName, kGothic);
    DeleteObject(f);
  }
  EXPECT_EQ(Font_Create("No Such Face At All", 0, 10, 0, 400, 0, 0, 0), 0u);
  EXPECT_EQ(Font_CreateIndirect(nullptr), 0u);
  // Width 5 is not half of 30, so it is kept. The normal variant also sets a normal weight and no
  // italic.
  HFONT n = Font_CreateNormal(kGothic, 5, 30, 0);
  LOGFONTA lf{};
  GetObjectA(n, sizeof lf, &lf);
  EXPECT_EQ(lf.lfWidth, 5);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfItalic, 0);
  DeleteObject(n);
}

TEST(WinFonts, SelectFaceAndCurrentFont) {
  HDC dc = CreateCompatibleDC(0);
  HFONT font = 0, prev = 0;
  ASSERT_EQ(Font_SelectFace(dc, kGothic, &font, &prev), 0);
  EXPECT_EQ(Font_GetCurrent(dc), font);
  // A fresh memory DC starts with the stock system font, so that is what the first selection hands
  // back.
  EXPECT_EQ(prev, GetStockObject(SYSTEM_FONT));
  LOGFONTA lf{};
  ASSERT_EQ(Font_GetCurrentLogFont(dc, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, kGothic);
  EXPECT_EQ(lf.lfHeight, 0);
  // Without the previous font asked for, it is deleted.
  HFONT second = 0;
  ASSERT_EQ(Font_SelectFace(dc, kGothic, &second, nullptr), 0);
  // An object type of 0 means the handle is no longer a live object.
  EXPECT_EQ(GetObjectType(font), 0u);
  EXPECT_EQ(Font_SelectFace(dc, "No Such Face At All", nullptr, nullptr), -9742);
  EXPECT_EQ(Font_GetCurrentLogFont(dc, nullptr), -9327);
  SelectObject(dc, prev);
  DeleteObject(second);
  DeleteDC(dc);
  // Once the DC is deleted, reading its current font fails with -9328 rather than reporting
  // success.
  EXPECT_EQ(Font_GetCurrentLogFont(dc, &lf), -9328);
  HFONT f = Font_CreateNormal(kGothic, 0, 10, 0);
  // Selecting into the deleted DC fails with -9741, a different code from the unknown-face failure
  // (-9742).
  EXPECT_EQ(Font_SelectFace(dc, kGothic, nullptr, nullptr), -9741);
  DeleteObject(f);
}

}  // namespace
