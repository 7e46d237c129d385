#include "driver/common/draft_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/common/tests/drv_common_fixture.h"
#include "maker/settings/settings.h"

namespace {

class DraftFonts : public drvtest::DrvRoot {
 protected:
  std::string FontDir() {
    char folder[MAX_PATH] = "";
    VekIni_GetFontDir(folder);
    return folder;
  }
};

TEST_F(DraftFonts, WinFontNameByLine) {
  char face[32];
  EXPECT_EQ(DraftRast_WinFontName(-1, face), 0);  // no fontdib.tbl
  Write(Path("sheets/fontdib.tbl"),
        "ＭＳ ゴシック\r\n  ＭＳ 明朝\r\n\r\nＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴ\r\n");
  EXPECT_EQ(DraftRast_WinFontName(-1, face), 1);
  EXPECT_STREQ(face, "ＭＳ ゴシック");
  EXPECT_EQ(DraftRast_WinFontName(0xFFFE, face), 1);  // bit 15 set, as read from a 16-bit field
  EXPECT_STREQ(face, "ＭＳ 明朝");
  EXPECT_EQ(DraftRast_WinFontName(-3, face), 0);  // an empty line
  EXPECT_EQ(DraftRast_WinFontName(-4, face), 1);  // cut to 30 bytes, whole characters
  EXPECT_EQ(std::string(face), "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ");
  EXPECT_EQ(DraftRast_WinFontName(-5, face), 0);  // past the file
  EXPECT_EQ(DraftRast_WinFontName(2, face), 0);   // bit 15 clear
  EXPECT_STREQ(face, "");
}

TEST_F(DraftFonts, ColourPallet) {
  DraftRgb pallet[15];
  EXPECT_EQ(DraftRast_SetColorPallet(Path("work/NONE.RGB").c_str(), pallet), 0);
  EXPECT_EQ(pallet[0].r, 0);
  std::string text = " 1 255 0 0\r\n2 0 300 -5\n";
  for (int i = 3; i <= 16; ++i) text += std::to_string(i) + " 9 9 " + std::to_string(i) + "\r\n";
  Write(Path("work/P.RGB"), text);
  EXPECT_EQ(DraftRast_SetColorPallet(Path("work/P.RGB").c_str(), pallet), 1);
  EXPECT_EQ(pallet[0].r, 255);
  EXPECT_EQ(pallet[1].g, 255);  // 300 clamped
  EXPECT_EQ(pallet[1].b, 0);    // -5 clamped
  EXPECT_EQ(pallet[14].b, 15);  // the 16th line is not read

  // Blank lines hold no entry: the pens after them keep their colours, and
  // the 15 entries are counted without them.
  Write(Path("work/B.RGB"), " 1 255 0 0\r\n\r\n  \t\n2 0 0 255\r\n" + text.substr(text.find("3 9")));
  EXPECT_EQ(DraftRast_SetColorPallet(Path("work/B.RGB").c_str(), pallet), 1);
  EXPECT_EQ(pallet[0].r, 255);
  EXPECT_EQ(pallet[1].b, 255);
  EXPECT_EQ(pallet[2].b, 3);
  EXPECT_EQ(pallet[14].b, 15);
}

TEST_F(DraftFonts, UserFontRecordsInsideTheDataFileOnly) {
  const std::string fonts = FontDir();
  UserFont font;
  EXPECT_EQ(DraftRast_UserFontOpen(fonts.c_str(), &font), 0);  // no key file
  std::string keys(256, '\0');
  keys['A'] = 1;
  keys['B'] = 2;
  keys['C'] = 3;  // past the two records of the data file
  keys['D'] = static_cast<char>(200);
  std::string dat(256, '\0');
  const signed char glyph[] = {0, 10, 0, 0, 1, 10, 50, 0, 3, 5, 5, 25, 2, 1, 2, 3, 9, 0, 0, 0};
  dat.replace(0, sizeof glyph, reinterpret_cast<const char*>(glyph), sizeof glyph);
  dat[128] = 7;  // record 2: ends at once
  Write(Path("fonts/USERFILE.KEY"), keys);
  Write(Path("fonts/USERFILE.DAT"), dat);
  ASSERT_EQ(DraftRast_UserFontOpen(fonts.c_str(), &font), 1);
  uint8_t table[256];
  DraftRast_ReadUserKeys(&font, table);
  EXPECT_EQ(table['A'], 1);
  EXPECT_EQ(table['B'], 1);
  EXPECT_EQ(table['C'], 0);
  EXPECT_EQ(table['D'], 0);
  EXPECT_EQ(table['E'], 0);  // record 0: no glyph
  std::vector<UserStroke> strokes;
  ASSERT_EQ(DraftRast_UserGlyph(&font, 'A', &strokes), 1);
  ASSERT_EQ(strokes.size(), 4u);
  EXPECT_EQ(strokes[0].type, 0);
  EXPECT_DOUBLE_EQ(strokes[1].y, 1.0);
  EXPECT_EQ(strokes[2].type, 3);
  EXPECT_DOUBLE_EQ(strokes[2].z, -0.5);  // type 3: z negated
  EXPECT_EQ(strokes[3].type, 3);
  EXPECT_DOUBLE_EQ(strokes[3].z, 0.06);
  EXPECT_EQ(DraftRast_UserGlyph(&font, 'B', &strokes), 1);
  EXPECT_TRUE(strokes.empty());
  EXPECT_EQ(DraftRast_UserGlyph(&font, 'C', &strokes), 0);
  EXPECT_EQ(DraftRast_UserGlyph(&font, 'E', &strokes), 0);
}

}  // namespace
