/*
 * Checks the font table loaded from fonts/QUZFONTN.TXT under a TempRoot. Each line gives a number,
 * a half-width flag, a stroke name and a face name, and FontTbl_Find, FontTbl_Class,
 * FontTbl_StrFontKind and FontTbl_IsHalfWidth look numbers up in it. The fixture calls
 * FontTbl_Free before and after each test so that a table loaded earlier does not carry over, and
 * it clears the beep sink afterwards. FontTbl_ClassOf is checked on its own, from a number and a
 * face name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawlib/font_table.h"
#include "platform/kernel/system.h"
#include "toolframe/tests/temp_root.h"

namespace {

int g_beeps = 0;
// Counts only 1500/100 beeps, the ones the missing-file case expects.
void CountBeep(DWORD frequency, DWORD duration) {
  if (frequency == 1500 && duration == 100) ++g_beeps;
}

class FontTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontTbl_Free();
    std::filesystem::create_directories(root_.dir() + "/fonts");
  }
  void TearDown() override {
    FontTbl_Free();
    Beep_SetSink(nullptr);
  }
  void WriteTable(const std::string& text) {
    std::ofstream(root_.dir() + "/fonts/QUZFONTN.TXT", std::ios::binary) << text;
  }
  TempRoot root_;
};

TEST_F(FontTableTest, ReadsLinesWithCrLfAndLf) {
  std::string stroke18 = "JIS               ";  // JIS padded to 18
  // Leading spaces, CRLF and LF endings, and trailing spaces after the face are all accepted.
  WriteTable(" 11 1 " + stroke18 + " Century Mincho  \r\n" +
             "12 0 KANGI              Arial Gothic\n"
             "13 0 KANJI              ＭＳ ゴシック\r\n"
             "14 0 KANJI              ｺﾞｼｯｸ体\r\n"
             "0 0 KANJI\r\n"
             "99 0 KANJI\n"
             "150 0 KANJI\n");
  uint8_t half = 9;
  char stroke[kFontTblStrokeBytes], face[kFontTblFaceBytes];
  ASSERT_EQ(FontTbl_Find(11, &half, stroke, face), 0);
  EXPECT_EQ(half, 1);
  EXPECT_STREQ(stroke, "JIS");
  EXPECT_STREQ(face, "Century Mincho");
  struct Case {
    int number, font_class, kind;
  } cases[] = {{11, 11, 1}, {12, 12, 2}, {13, 10, 0}, {14, 12, 2}, {0, 0, 0},
               {99, 0, 0},  {150, 10, 0}, {4242, 0, 0}};
  // StrFontKind with 1 returns the class itself. With 0 it maps class 11 to 1, class 12 to 2 and
  // every other class here to 0. Numbers missing from the table give 0 everywhere.
  for (const Case& c : cases) {
    EXPECT_EQ(FontTbl_Class(c.number), c.font_class) << c.number;
    EXPECT_EQ(FontTbl_StrFontKind(c.number, 1), c.font_class) << c.number;
    EXPECT_EQ(FontTbl_StrFontKind(c.number, 0), c.kind) << c.number;
  }
  EXPECT_EQ(FontTbl_IsHalfWidth(11), 1);
  EXPECT_EQ(FontTbl_IsHalfWidth(12), 0);
  // A miss returns -1 and clears the outputs: half becomes 0 and face becomes empty.
  EXPECT_EQ(FontTbl_Find(4242, &half, stroke, face), -1);
  EXPECT_EQ(half, 0);
  EXPECT_STREQ(face, "");
  // Null outputs are skipped, so one field can be asked for on its own.
  ASSERT_EQ(FontTbl_Find(13, nullptr, nullptr, face), 0);
  EXPECT_STREQ(face, "ＭＳ ゴシック");  // no CR kept
}

TEST_F(FontTableTest, LongLinesAreBoundedAndCutOnCharacters) {
  std::string long_face(2000, 'x');
  // A stroke name whose 18th byte is a lead byte, and a face of full-width
  // characters whose 54-byte cut would split one.
  std::string stroke = "ABCDEFGHIJKLMNOPQ" + std::string("日");  // 17 + 2 bytes
  std::string face = std::string(53, 'y') + "日本";  // starts at byte 20 of the rest
  WriteTable("20 0 KANJI              " + long_face + "\r\n" +  //
             "21 0 " + stroke + face + "\r\n" + "22 0 KANJI\r\n");
  char s[kFontTblStrokeBytes], f[kFontTblFaceBytes];
  ASSERT_EQ(FontTbl_Find(20, nullptr, s, f), 0);
  EXPECT_EQ(std::string(f), std::string(54, 'x'));
  ASSERT_EQ(FontTbl_Find(21, nullptr, s, f), 0);
  // The stroke field's last byte would be the first half of 日, so the whole character is dropped,
  // leaving 17 bytes. The face likewise stops before 日本, at 53 bytes.
  EXPECT_STREQ(s, "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(std::string(f), std::string(53, 'y'));
  EXPECT_EQ(FontTbl_Find(22, nullptr, s, f), 0);  // the line after the long one
}

TEST_F(FontTableTest, MissingFileBeepsAtEveryLookup) {
  g_beeps = 0;
  Beep_SetSink(CountBeep);
  testing::internal::CaptureStdout();
  // With no file, each lookup tries the load again, beeps once, prints the path and returns 0, so
  // two lookups give two beeps.
  EXPECT_EQ(FontTbl_Class(0), 0);
  EXPECT_EQ(FontTbl_StrFontKind(5, 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_beeps, 2);
  EXPECT_NE(out.find("QUZFONTN.TXT]"), std::string::npos);
  WriteTable("5 0 JIS\r\n");
  EXPECT_EQ(FontTbl_Class(5), 5);  // found at the next lookup
  // The load that succeeds makes no beep.
  EXPECT_EQ(g_beeps, 2);
}

TEST(FontTableClass, RulesInOrder) {
  // A face containing mincho, in either script, gives 11 even when it also says gothic, and 高品位体
  // gives 12. Other faces give 10 for 98 and 100, and with no face, 7 stays 7.
  EXPECT_EQ(FontTbl_ClassOf(100, "ＭＳ 明朝"), 11);
  EXPECT_EQ(FontTbl_ClassOf(100, "mincho gothic"), 11);
  EXPECT_EQ(FontTbl_ClassOf(100, "高品位体"), 12);
  EXPECT_EQ(FontTbl_ClassOf(100, "ＭＳ ゴシック"), 10);
  EXPECT_EQ(FontTbl_ClassOf(98, ""), 10);
  EXPECT_EQ(FontTbl_ClassOf(7, nullptr), 7);
}

}  // namespace
