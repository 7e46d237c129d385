/*
 * These tests check text conversion to CP932 and the base line of converted TEXT entities.
 * Dxf_TextContext picks the input encoding from the file version, a code-page name and an override
 * name. Dxf_TextToCp932 converts a string, expands %% codes only when its flag is true, and counts
 * characters it had to replace in ctx.replaced. Dxf_ReduceMtext strips MTEXT formatting into lines
 * with heights, and Dxf_CutCp932 shortens without splitting a character. TextBase converts a
 * one-entity file and reads back the first record's base line and height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "maker/drawdb/records.h"
#include "outside/xchgcad/dxf_text.h"
#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {

// UTF-8 literals as the bytes they are.

const std::string kHyo = "\x95\x5C";  // "表" in CP932: its trail byte is a backslash

TEST(DxfText, HyoFromEveryEncodingGivesTheSameBytes) {
  // An AC1015 file named ANSI_932 is read as CP932 bytes. The AC1032 context takes UTF-8 even
  // though its name says ANSI_1252, as the next checks show.
  DxfTextContext ansi = Dxf_TextContext("AC1015", "ANSI_932", "", nullptr);
  DxfTextContext utf8 = Dxf_TextContext("AC1032", "ANSI_1252", "", nullptr);
  EXPECT_EQ(Dxf_TextToCp932(&ansi, kHyo, true), kHyo);
  EXPECT_EQ(Dxf_TextToCp932(&utf8, U8(u8"表"), true), kHyo);
  EXPECT_EQ(Dxf_TextToCp932(&ansi, "\\U+8868", true), kHyo);
  EXPECT_EQ(Dxf_TextToCp932(&utf8, "\\M+1955C", true), kHyo);
  // The trail byte stays part of its character around other escapes.
  EXPECT_EQ(Dxf_TextToCp932(&ansi, kHyo + "%%c", true), kHyo + "\x83\xD3");
  EXPECT_EQ(ansi.replaced + utf8.replaced, 0u);
}

TEST(DxfText, PercentCodesFoldsAndReplacements) {
  DxfTextContext ctx = Dxf_TextContext("AC1032", "", "", nullptr);
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"%%c50", "\x83\xD3" "50"},          // φ
      {"90%%d", "90\x81\x8B"},             // °
      {"%%p0.5", "\x81\x7D" "0.5"},        // ±
      {"100%%%", "100%"},
      {"%%uA%%oB", "AB"},
      {"%%065", "A"},
      {U8(u8"\u301C"), "\x81\x60"},            // 〜 → ～
      {U8(u8"\u2212"), "\x81\x7C"},            // − → －
      {U8(u8"\u2016"), "\x81\x61"},            // ‖ → ∥
      {U8(u8"\u2014"), "\x81\x5C"},            // — → ―
      {U8(u8"\u00A2\u00A3\u00AC"), "\x81\x91\x81\x92\x81\xCA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dxf_TextToCp932(&ctx, c.in, true), c.out) << c.in;
  EXPECT_EQ(ctx.replaced, 0u);
  // A character with no CP932 form becomes the replacement character and raises replaced by
  // exactly one.
  EXPECT_EQ(Dxf_TextToCp932(&ctx, U8(u8"A\U00020BB7B"), true), "A\x81\xAC" "B");  // 𠮷 → 〓
  EXPECT_EQ(ctx.replaced, 1u);
  // Names take no "%%" codes.
  EXPECT_EQ(Dxf_TextToCp932(&ctx, "%%c", false), "%%c");
}

TEST(DxfText, CodePagesByNameAndTheFallback) {
  EXPECT_EQ(Dxf_CodePageNumber("ANSI_1252"), 1252);
  EXPECT_EQ(Dxf_CodePageNumber("ansi_932"), 932);
  EXPECT_EQ(Dxf_CodePageNumber("DOS850"), 850);
  EXPECT_EQ(Dxf_CodePageNumber("ANSI_99999"), 0);
  EXPECT_EQ(Dxf_CodePageNumber("KLINGON"), 0);
  std::string warning;
  // An unknown name falls back to 932, and the warning names ANSI_932.
  DxfTextContext c = Dxf_TextContext("AC1015", "ANSI_99999", "", &warning);
  EXPECT_EQ(c.code_page, 932);
  EXPECT_NE(warning.find("ANSI_932"), std::string::npos);
  c = Dxf_TextContext("AC1015", "ANSI_1252", "ANSI_932", nullptr);
  EXPECT_EQ(c.code_page, 932);  // the override wins
  EXPECT_FALSE(c.utf8);
  // Latin-1 bytes of code page 1252 come out as their CP932 forms where they have one.
  c = Dxf_TextContext("AC1015", "ANSI_1252", "", nullptr);
  EXPECT_EQ(Dxf_TextToCp932(&c, "\xB0", true), "\x81\x8B");
}

TEST(DxfText, MtextReduction) {
  struct Case {
    std::string in;
    std::vector<std::string> lines;
  } cases[] = {
      {U8(u8"{\\fArial|b1;太字}\\P第2行\\~end \\S1/2;"), {U8(u8"太字"), U8(u8"第2行 end 1/2")}},
      {"A\\PB\\NC", {"A", "B", "C"}},
      {"\\\\ \\{x\\}", {"\\ {x}"}},
      {"{\\C1;red} {\\H2x;big}", {"red big"}},
      {"\\LU\\l\\Oo\\o\\Kk\\k", {"Uok"}},
      {"\\S3#4; \\S5^6;", {"3/4 5/6"}},
      {"a^Ib^Jc", {"a b", "c"}},
      {"\\pxqc;\\T1.2;\\Q10;\\W0.8;\\A1;x", {"x"}},
      {"%%d\\U+00B1", {U8(u8"°±")}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    DxfTextContext ctx = Dxf_TextContext("AC1032", "", "", nullptr);
    // The last argument is the height for lines that set none. Each case checks only the resulting
    // line texts.
    std::vector<DxfMtextLine> got = Dxf_ReduceMtext(&ctx, c.in, 2.5);
    ASSERT_EQ(got.size(), c.lines.size()) << c.in;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].text, c.lines[i]) << c.in;
  }
  DxfTextContext ctx = Dxf_TextContext("AC1032", "", "", nullptr);
  auto h = Dxf_ReduceMtext(&ctx, "a\\H5;b\\Pc\\H0.5x;\\Pd", 2);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_DOUBLE_EQ(h[0].height, 2);    // the line began before the change
  EXPECT_DOUBLE_EQ(h[1].height, 5);
  EXPECT_DOUBLE_EQ(h[2].height, 2.5);
}

TEST(DxfText, CutsOnlyOnCharacterBoundaries) {
  // Limit 3 would split the two-byte character after AB, so the cut drops the whole character.
  // Limit 4 keeps it.
  EXPECT_EQ(Dxf_CutCp932("AB" + kHyo + kHyo, 3), "AB");
  EXPECT_EQ(Dxf_CutCp932("AB" + kHyo + kHyo, 4), "AB" + kHyo);
  EXPECT_EQ(Dxf_CutCp932("ABC", 16), "ABC");
}

// A TEXT in the standard style (the half-width stroke font), as its base line.
struct BaseLine {
  double x1, y1, x2, y2;
  double height;
};

// The entity is wrapped in a minimal file, converted, and record 1 is read. Its doubles at bytes 8
// to 32 are the base line's ends, and its int16 at byte 6 is an attribute number whose first 8
// bytes hold the height. A failed conversion returns all zeros, after the EXPECT has already
// reported it.
BaseLine TextBase(const DxfDoc& entity) {
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES").Append(entity).End().Eof();
  dxftest::Converted c = dxftest::Convert(d.Ascii());
  EXPECT_EQ(c.code, kDxfDone) << c.report.error;
  BaseLine b{};
  const DrawDbBytes* r = c.code == kDxfDone ? DrawDb_Record(c.drawing, 1) : nullptr;
  if (!r) return b;
  int16_t attr = 0;
  DrawDb_RecF64(*r, 8, &b.x1), DrawDb_RecF64(*r, 16, &b.y1), DrawDb_RecF64(*r, 24, &b.x2), DrawDb_RecF64(*r, 32, &b.y2);
  DrawDb_RecI16(*r, 6, &attr);
  if (const DrawDbAttr* a = DrawDb_FindAttr(c.drawing, attr)) std::memcpy(&b.height, a->data, 8);
  return b;
}

TEST(DxfText, BaseLineIsAsLongAsTheTextLengthRule) {
  DxfDoc e;
  e.Entity("TEXT").P(10, 0, 0, 0).D(40, 10).S(1, "ABC");
  BaseLine b = TextBase(e);
  // Each half-width character adds half the height, so three characters give 3 × 5 = 15.
  EXPECT_NEAR(b.x2 - b.x1, 15, 1e-9);  // three half-width characters of pitch 10
  EXPECT_NEAR(b.height, 10, 1e-9);
}

// With a length of 10, centre (h 1) starts at 200 - 5 = 195 and right (h 2) at 190. Middle (v 2)
// lowers the base line by 5 and top (v 3) by 10. h 4 gives (195, 195) whatever v is, and h 0 with
// v 0 uses the first point.
TEST(DxfText, AlignmentsPlaceTheBaseLine) {
  // "AB" of height 10: 10 long at angle 0; anchor (200, 200), first point (100, 100).
  struct Case {
    int h, v;
    double x, y;
  } cases[] = {
      {0, 0, 100, 100}, {0, 1, 200, 200}, {0, 2, 200, 195}, {0, 3, 200, 190},
      {1, 0, 195, 200}, {1, 1, 195, 200}, {1, 2, 195, 195}, {1, 3, 195, 190},
      {2, 0, 190, 200}, {2, 1, 190, 200}, {2, 2, 190, 195}, {2, 3, 190, 190},
      {4, 0, 195, 195}, {4, 3, 195, 195},
  };
  for (const Case& c : cases) {
    DxfDoc e;
    e.Entity("TEXT").P(10, 100, 100, 0).D(40, 10).S(1, "AB").P(11, 200, 200, 0).I(72, c.h).I(73, c.v);
    BaseLine b = TextBase(e);
    EXPECT_NEAR(b.x1, c.x, 1e-9) << c.h << "/" << c.v;
    EXPECT_NEAR(b.y1, c.y, 1e-9) << c.h << "/" << c.v;
    EXPECT_NEAR(b.x2 - b.x1, 10, 1e-9) << c.h << "/" << c.v;
  }
  // Aligned and fit run between the two points; aligned scales the height, fit the width.
  for (int h : {3, 5}) {
    DxfDoc e;
    e.Entity("TEXT").P(10, 100, 100, 0).D(40, 10).S(1, "AB").P(11, 200, 200, 0).I(72, h);
    BaseLine b = TextBase(e);
    EXPECT_NEAR(b.x1, 100, 1e-9);
    EXPECT_NEAR(b.y1, 100, 1e-9);
    EXPECT_NEAR(b.x2, 200, 1e-9);
    EXPECT_NEAR(b.y2, 200, 1e-9);
    // At 45 degrees every character takes a full pitch: 20 long at height 10.
    EXPECT_NEAR(b.height, h == 3 ? 10 * std::sqrt(2.0) * 100 / 20 : 10, 1e-3) << h;
  }
}

}  // namespace
