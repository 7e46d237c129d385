#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/str_font.h"
#include "drawlib/tests/one_glyph_fonts.h"
#include "driver/plot/drv_text.h"
#include "driver/plot/plot_sink.h"
#include "toolframe/tests/scratch_root.h"

namespace {

namespace fs = std::filesystem;

// A text record of layer 1 and attribute 1: its count at `count_at` and
// the text after it.
std::vector<uint8_t> TextOfKind(int16_t kind, size_t count_at, const std::string& text) {
  std::vector<uint8_t> rec(count_at + 2 + text.size(), 0);
  const int16_t layer = 1, attr = 1, count = int16_t(text.size());
  std::memcpy(&rec[0], &kind, 2);
  std::memcpy(&rec[2], &layer, 2);
  std::memcpy(&rec[6], &attr, 2);
  std::memcpy(&rec[count_at], &count, 2);
  std::memcpy(&rec[count_at + 2], text.data(), text.size());
  return rec;
}

// A kind-7 record: base line (0, 0) to (30, 0), angle 0, the text.
std::vector<uint8_t> TextRecord(const std::string& text) {
  std::vector<uint8_t> rec = TextOfKind(7, 48, text);
  const double end_x = 30;
  std::memcpy(&rec[24], &end_x, 8);
  return rec;
}

// A kind-8 record: centre (50, 50), angle 0, the text.
std::vector<uint8_t> CircledRecord(const std::string& text) {
  std::vector<uint8_t> rec = TextOfKind(8, 32, text);
  const double centre[2] = {50, 50};
  std::memcpy(&rec[8], centre, 16);
  return rec;
}

// Texts written through the driver's text writer into a scratch script.
class TextWriter {
 public:
  TextWriter() {
    char tmpl[] = "/tmp/vek-text-XXXXXX";
    dir_ = mkdtemp(tmpl);
    VekPrn_SetTextPrintMode(&job_.sheet, 0, 2, 1);
    attr_.kind = kRenderAttrText;
    attr_.pen = 1;
    attr_.value = 0;
    attr_.size = 5;
  }
  ~TextWriter() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> Write(const std::vector<std::string>& texts) {
    std::vector<std::vector<uint8_t>> records;
    for (const std::string& text : texts) records.push_back(TextRecord(text));
    return WriteRecords(records);
  }
  std::vector<std::string> WriteRecords(std::vector<std::vector<uint8_t>> records) {
    const std::string path = dir_ + "/t.pmp";
    VekPmpScript* script = VekPmp_Create(path.c_str());
    DraftRastSetup setup;
    setup.script = script;
    setup.sheet = &job_.sheet;
    Mtx_Identity(&setup.transform);
    setup.output_class = output_class;
    DraftRast r;
    DraftRast_Init(&r, setup);
    SinkDetail detail;
    detail.text_frame_at = 0;  // as the driver prints: glyphs, never frames
    PlotSink sink(&r, PlotPass::kVector, detail);
    DraftText writer(&r, &job_, &sink);
    sink.SetGlyphFallback([&writer](const TrueTypeRun& run) { DraftRast_GlyphFallback(&writer, run); });
    for (std::vector<uint8_t>& rec : records) {
      ElementView view;
      view.number = 1;
      int16_t kind = 0;
      std::memcpy(&kind, rec.data(), 2);
      view.kind = kind;
      view.layer = 1;
      view.record = rec.data();
      view.length = int(rec.size());
      view.attr = &attr_;
      DraftRast_DrawText(&writer, view, 0);
    }
    VekPmp_Close(script);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
    return lines;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  VekDrvJob job_;
  RenderAttr attr_;
  int output_class = 0;

 private:
  std::string dir_;
};

TEST(DrvText, ByteKindsAndTheTwoHalvesOfAText) {
  const std::string text = "A\x95\x5C" "B";  // "A表B": 0x5C is a trail byte here
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 0), 100);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 1), 101);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 2), 102);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 3), 100);
  EXPECT_EQ(Sjis_ByteKind(text.data(), 4, 4), 1);
  EXPECT_EQ(Sjis_ByteKind("\xF0\x40", 2, 0), 101);
  std::string single_part, double_part;
  DraftRast_SplitHalfFull(text, &single_part, &double_part);
  EXPECT_EQ(single_part, "A\x81\x40" "B");
  EXPECT_EQ(double_part, " \x95\x5C ");
  int single = -1, full = -1;
  EXPECT_EQ(DraftRast_CountBlanks("  \x81\x40 ", &single, &full), 4);
  EXPECT_EQ(single, 3);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(DraftRast_CountBlanks(" \x95\x5C", &single, &full), 2);
  EXPECT_EQ(single, 1);
  EXPECT_EQ(full, 0);
  // A lone lead byte at the end is one single-byte character, no blank.
  EXPECT_EQ(DraftRast_CountBlanks("\x81", &single, &full), 1);
  EXPECT_EQ(single + full, 0);
}

// RIP machines set a text character by character, placed as the text layout
// places them: cells of height x ratio spread evenly between the base line's
// ends; in a half-width font a single-byte character's cell is half as wide
// at angle 0, and centred in a whole cell when the text is turned; blanks
// are left out.
TEST(DrvText, TextPiecesArePlacedAsTheTextLayoutPlacesCharacters) {
  const struct {
    const char* name;
    long x2, y2;
    int half_width;
    std::vector<std::string> want;
  } cases[] = {
      {"full-width cells", 400, 0, 0, {"0 0 100 0 [A]", "300 0 400 0 [\x95\x5C]"}},
      {"half-width font", 400, 0, 1, {"0 0 50 0 [A]", "300 0 400 0 [\x95\x5C]"}},
      {"half-width font turned", 0, 400, 1, {"0 25 0 75 [A]", "0 300 0 400 [\x95\x5C]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> pieces;
    DraftRast_TextPieces(
        "A \x95\x5C", 0, 0, c.x2, c.y2, 100, 1.0, c.half_width,
        [](long x1, long y1, long x2, long y2, const std::string& ch, void* user) {
          static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(x1) + " " + std::to_string(y1) +
                                                                  " " + std::to_string(x2) + " " +
                                                                  std::to_string(y2) + " [" + ch + "]");
        },
        &pieces);
    EXPECT_EQ(pieces, c.want);
  }
}

TEST(DrvText, BlanksWriteNothingAndDigitsInModeTwoGiveOneTextRecord) {
  TextWriter w;
  EXPECT_TRUE(w.Write({"   \x81\x40"}).empty());
  const std::vector<std::string> lines = w.Write({"123", "45"});
  // The double-byte half is blank and skipped; the face is written once.
  EXPECT_EQ(TextWriter::Count(lines, "7 "), 2);
  EXPECT_EQ(TextWriter::Count(lines, "-10 "), 1);
  EXPECT_EQ(lines[0], "0 0 0 0 1") << lines[0];
  // Mode 2 sets the part in full width (font 0 is not marked half-width).
  EXPECT_EQ(TextWriter::Count(lines, "7 0 0 3000 0 0.000000 [１２３]"), 1);
  EXPECT_EQ(TextWriter::Count(lines, "-52 0 2"), 2);
  EXPECT_EQ(TextWriter::Count(lines, "-4 500 500"), 2);
}

TEST(DrvText, ALineBreakInATextNeverEndsTheRecord) {
  TextWriter w;
  const std::vector<std::string> lines = w.Write({"1\n-3 0 0 0 1 100 0 0 0"});
  EXPECT_EQ(TextWriter::Count(lines, "-3 "), 0);
  EXPECT_EQ(TextWriter::Count(lines, "7 "), 1);
}

// A text in a circle of a TrueType font keeps its character on paper: the
// circle as strokes, then the character as a text record on the base line
// fitted into the circle, in its face.
TEST(DrvText, ATextInACircleWritesItsCharacterInsideTheCircle) {
  TextWriter w;
  w.attr_.value = 100;
  w.attr_.size = 10;
  std::strcpy(w.attr_.face, "ＭＳ ゴシック");
  const std::vector<std::string> lines = w.WriteRecords({CircledRecord("丸")});
  EXPECT_EQ(TextWriter::Count(lines, "4 5000 5000 500"), 1);
  EXPECT_EQ(TextWriter::Count(lines, "-10 [ＭＳ ゴシック]"), 1);
  EXPECT_EQ(TextWriter::Count(lines, "-52 100 4"), 1);
  std::vector<std::string> records;
  for (const std::string& l : lines)
    if (l.rfind("7 ", 0) == 0) records.push_back(l);
  ASSERT_EQ(records.size(), 1u);
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double angle = 1;
  char text[16] = {};
  ASSERT_EQ(std::sscanf(records[0].c_str(), "7 %ld %ld %ld %ld %lf [%15[^]]]", &x1, &y1, &x2, &y2, &angle, text), 6)
      << records[0];
  EXPECT_STREQ(text, "丸");
  // Within the circle of radius 5 about (50, 50), the base line below the
  // centre and level.
  for (long v : {x1, x2, y1}) {
    EXPECT_GT(v, 4500) << records[0];
    EXPECT_LT(v, 5500) << records[0];
  }
  EXPECT_LT(x1, x2);
  EXPECT_EQ(y1, y2);
  EXPECT_LT(y1, 5000);
}

// A character the loaded stroke fonts lack (a kanji, NEC's circled digit)
// goes out as a text record in the fallback's face, in its cell; the
// characters they hold stay strokes.
TEST(DrvText, ACharacterTheStrokeFontsLackIsSetAsAText) {
  char tmpl[] = "/tmp/vek-text-fonts-XXXXXX";
  const std::string fonts = mkdtemp(tmpl);
  ASSERT_TRUE(OneGlyphFonts_Write(fonts));
  ASSERT_EQ(StrFont_LoadAll(fonts.c_str()), 1);
  TextWriter w;
  VekPrn_SetTextPrintMode(&w.job_.sheet, 0, 2, 1);  // double-byte part: stroke fonts
  const std::vector<std::string> lines = w.Write({"十語", "\x87\x40"});
  StrFont_Close();
  fs::remove_all(fonts);
  EXPECT_EQ(TextWriter::Count(lines, "-10 [ＭＳ 明朝]"), 1);
  std::vector<std::string> texts;
  for (const std::string& l : lines)
    if (l.rfind("7 ", 0) == 0) texts.push_back(l);
  ASSERT_EQ(texts.size(), 2u);
  // Its 5 mm cell, the last of the two spread over the base line (0, 0) to
  // (30, 0); ① alone at its start.
  EXPECT_EQ(texts[0], "7 2500 0 3000 0 0.000000 [語]");
  EXPECT_EQ(texts[1], "7 0 0 500 0 0.000000 [\x87\x40]");
  EXPECT_GT(TextWriter::Count(lines, "2 "), 0);  // 十's strokes
}

// Which fonts turn a part full-width, and font 98's base line fitted to its
// text (half the height a single-byte character, the height a double-byte
// one).
TEST(DrvText, FullWidthPartsAndFont98sBaseLine) {
  EXPECT_EQ(DraftRast_FullWidth("a1 \x82\xA0"), "ａ１　\x82\xA0");
  EXPECT_EQ(DraftRast_FullWidth(std::string("\0", 1)), "　");
  struct Case {
    int font;
    const char* text;
    const char* record;
  } cases[] = {
      {0, "12", "7 0 0 3000 0 0.000000 [１２]"},
      {98, "12", "7 0 0 500 0 0.000000 [12]"},
      {98, "1\x82\xA0", "7 0 0 750 0 0.000000 [1　]"},
      {99, "12", "7 0 0 3000 0 0.000000 [１２]"},
      {5, "12", "7 0 0 3000 0 0.000000 [１２]"},  // no modes: full width, -52 5 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    TextWriter w;
    VekPrn_SetTextPrintMode(&w.job_.sheet, c.font == 99 ? 98 : c.font, 2, 0);
    w.attr_.value = int16_t(c.font);
    const std::vector<std::string> lines = w.Write({c.text});
    EXPECT_EQ(TextWriter::Count(lines, c.record), 1);
    EXPECT_EQ(TextWriter::Count(lines, "7 "), 1);
    EXPECT_EQ(TextWriter::Count(lines, "-52 " + std::to_string(c.font) + " 2"), 1);
  }
}

// Mode 1 in a font not marked half-width: the single-byte part is drawn as
// its full-width characters, each in a whole cell, and a part of more than
// 40 characters (80 bytes once turned) keeps every character.
TEST(DrvText, StrokeModeDrawsSingleBytesAsTheirFullWidthCharacters) {
  TextWriter w;
  VekPrn_SetTextPrintMode(&w.job_.sheet, 0, 1, 1);
  const std::vector<std::string> single = w.Write({"AB"});
  const std::vector<std::string> full = w.Write({"ＡＢ"});
  EXPECT_GT(TextWriter::Count(single, "2 "), 0);
  EXPECT_EQ(single, full);
  EXPECT_EQ(TextWriter::Count(single, "7 "), 0);
  const std::vector<std::string> one = w.Write({"A"});
  const std::vector<std::string> long_text = w.Write({std::string(60, 'A')});
  EXPECT_EQ(TextWriter::Count(long_text, "2 "), 60 * TextWriter::Count(one, "2 "));
}

// User-defined characters (lead bytes 0xF0..0xF2 but 0xF0 0xD6) are
// stroked after the record on machines of output class 1 only.
TEST(DrvText, UserDefinedCharactersStrokedOnClassOneOnly) {
  std::string text = "A\xF0\x40\xF2\xFC\xF0\xD6", mask;
  EXPECT_TRUE(DraftRast_MaskChars(&text, &mask));
  EXPECT_EQ(text, "A\x81\x40\x81\x40\xF0\xD6");
  EXPECT_EQ(mask, " \xF0\x40\xF2\xFC\x81\x40");
  text = "A\xF0\xD6\xEF\x40";
  EXPECT_FALSE(DraftRast_MaskChars(&text, &mask));

  for (int output_class : {1, 2}) {
    SCOPED_TRACE(output_class);
    TextWriter w;
    w.output_class = output_class;
    VekPrn_SetTextPrintMode(&w.job_.sheet, 0, 2, 2);
    const std::vector<std::string> lines = w.Write({"\xF0\x40"});
    EXPECT_EQ(TextWriter::Count(lines, "7 "), 1);
    if (output_class == 1) {
      EXPECT_EQ(TextWriter::Count(lines, "7 0 0 3000 0 0.000000 [　]"), 1);
      // The masked character in the stroke fonts (no set loaded: its box).
      EXPECT_EQ(TextWriter::Count(lines, "2 "), 4);
    } else {
      EXPECT_EQ(TextWriter::Count(lines, "7 0 0 3000 0 0.000000 [\xF0\x40]"), 1);
      EXPECT_EQ(TextWriter::Count(lines, "2 "), 0);
    }
  }
}

// Mode 3: characters with a glyph in the user lettering font are drawn in
// it, the other single-byte characters in the element's stroke font.
TEST(DrvText, UserLetteringFontTakesItsCharactersTheRestTheStrokeFont) {
  std::string user_part, rest;
  uint8_t keys[256] = {};
  keys['A'] = 1;
  DraftRast_SplitUserFont("AB\x82\xA0", &user_part, &rest, keys);
  EXPECT_EQ(user_part, "A \x81\x40");
  EXPECT_EQ(rest, " B\x81\x40");

  TextWriter w;
  VekPrn_SetTextPrintMode(&w.job_.sheet, 0, 3, 2);
  // 'A' is record 1: a move to (0, 0) and one draw to (1, 1) of the cell.
  UserFont& font = w.job_.user_font;
  font.keys['A'] = 1;
  font.records.assign(kUserFontRecord, 0);
  const int8_t entries[] = {0, 0, 0, 0, 1, 50, 50, 0, -1, 0, 0, 0};
  std::memcpy(font.records.data(), entries, sizeof entries);
  DraftRast_ReadUserKeys(&font, w.job_.user_keys);
  const std::vector<std::string> lines = w.Write({"AB"});
  EXPECT_EQ(TextWriter::Count(lines, "7 "), 0);
  // One draw of 'A', the four sides of B's box glyph.
  EXPECT_EQ(TextWriter::Count(lines, "2 "), 5);
  // Without the glyph both letters are the stroke font's.
  w.job_.user_font = UserFont{};
  std::memset(w.job_.user_keys, 0, sizeof w.job_.user_keys);
  EXPECT_EQ(TextWriter::Count(w.Write({"AB"}), "2 "), 8);
}

// A part whose mode names a face of fontdib.tbl (bit 15: line -mode) is set
// in that face; without the file, or past its lines, the part is not
// printed at all (never in another face).
TEST(DrvText, FaceFileModesPrintOnlyWhereTheFileHasTheLine) {
  tftest::ScratchRoot root("vek-drvtext-test");
  fs::create_directories(root.dir() + "/sheets");
  struct Case {
    const char* file;  // null: no fontdib.tbl
    int16_t mode;
    std::vector<std::string> want;  // the face and text records of "12"
  } cases[] = {
      {nullptr, -1, {}},
      {"ＭＳ ゴシック\r\n", -1, {"-10 [ＭＳ ゴシック]", "-52 0 4", "7 0 0 3000 0 0.000000 [１２]"}},
      {"ＭＳ ゴシック\r\n", -2, {}},
      {"ＭＳ ゴシック\r\n\r\n", -2, {}},  // an empty line names no face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.file ? " with the file" : " without the file"));
    fs::remove(root.dir() + "/sheets/fontdib.tbl");
    if (c.file) std::ofstream(root.dir() + "/sheets/fontdib.tbl", std::ios::binary) << c.file;
    TextWriter w;
    VekPrn_SetTextPrintMode(&w.job_.sheet, 0, c.mode, 2);
    std::vector<std::string> records;
    for (const std::string& l : w.Write({"12"}))
      if (l.rfind("-10 ", 0) == 0 || l.rfind("-52 ", 0) == 0 || l.rfind("7 ", 0) == 0) records.push_back(l);
    EXPECT_EQ(records, c.want);
  }
}

}  // namespace
