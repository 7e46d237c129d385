#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/font_table.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/recording_sink.h"
#include "drawlib/render/tests/element_fixture.h"
#include "drawlib/render/text_layout.h"
#include "drawlib/str_font.h"
#include "drawlib/tests/one_glyph_fonts.h"
#include "toolframe/tests/temp_root.h"

using namespace rendertest;

namespace {

// A font table with a TrueType number and a half-width stroke number; no
// stroke-font set is loaded, so every glyph is the unit box.
class TextDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    FontTbl_Free();
    StrFont_Close();
    std::filesystem::create_directories(root_.dir() + "/fonts");
    std::ofstream(root_.dir() + "/fonts/QUZFONTN.TXT", std::ios::binary)
        << "150 0 KANJI              ＭＳ ゴシック\r\n"
           " 20 1 JIS\r\n";
  }
  void TearDown() override { FontTbl_Free(); }

  // A kind-7 text with the attribute of `font` and `height`.
  void Draw(const DrawDbBytes& rec, int font, double height, RecordingSink* sink,
            const RenderSymbExt* ext = nullptr) {
    attr_.kind = kRenderAttrText;
    attr_.value = int16_t(font);
    attr_.size = height;
    ElementView v = View(rec);
    v.attr = &attr_;
    v.ext = ext;
    Render_Element(v, *sink);
  }
  static DrawDbBytes Text7(MathPt s, MathPt e, double char_angle, const std::string& text,
                           int16_t length) {
    return Rec(7).F64(s.x).F64(s.y).F64(e.x).F64(e.y).F64(char_angle).I16(length)
        .Raw(text.data(), text.size()).Bytes();
  }
  // The glyph points (moves and lines) of a drawing.
  static std::vector<MathPt> Points(const RecordingSink& sink) {
    std::vector<MathPt> pts;
    for (const RecordedCall& c : sink.calls())
      if (c.op == "move" || c.op == "line") pts.push_back({c.v[0], c.v[1]});
    return pts;
  }

  TempRoot root_;
  RenderAttr attr_;
};

void ExpectPoints(const std::vector<MathPt>& got, const std::vector<MathPt>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

}  // namespace

TEST(TextLayout, LengthSpreadAndPlacement) {
  EXPECT_DOUBLE_EQ(Text_Length("ABC", 3, 10, 0, 1), 15);
  EXPECT_DOUBLE_EQ(Text_Length("ABC", 3, 10, -0.000005, 1), 15);
  EXPECT_DOUBLE_EQ(Text_Length("ABC", 3, 10, 0.5, 1), 30);
  EXPECT_DOUBLE_EQ(Text_Length("AＢ", 3, 10, 0, 1), 15);
  EXPECT_DOUBLE_EQ(Text_Length("ABC", 3, 10, 0, 0), 30);
  double sp, sx, sy;
  Text_SpreadPitch("ABC", 3, {0, 0}, {0, 50}, 10, 0, &sp, &sx, &sy);
  EXPECT_DOUBLE_EQ(sp, 10);
  EXPECT_NEAR(sx, 0, 1e-12);
  EXPECT_NEAR(sy, 10, 1e-12);
  Text_SpreadPitch("A", 1, {0, 0}, {0, 50}, 10, 0, &sp, &sx, &sy);
  EXPECT_EQ(sp, 0);

  // Half-width characters on a horizontal line take half a pitch.
  TextPlace place;
  Text_PlaceBegin(&place, "AB", 2, {0, 0}, {15, 0}, 10, 1, 1, 0);
  char ch[3];
  MathPt anchor;
  double size;
  int half;
  ASSERT_TRUE(Text_PlaceNext(&place, ch, &anchor, &size, &half));
  EXPECT_EQ(std::string(ch), "Ａ");
  EXPECT_EQ(size, 5);
  EXPECT_EQ(half, 1);
  ASSERT_TRUE(Text_PlaceNext(&place, ch, &anchor, &size, &half));
  EXPECT_DOUBLE_EQ(anchor.x, 10);  // 5 + spacing (15 - 10) / 1
  EXPECT_FALSE(Text_PlaceNext(&place, ch, &anchor, &size, &half));
  // Font 98 ends where the text ends: no spacing.
  Text_PlaceBegin(&place, "AB", 2, {0, 0}, {100, 0}, 10, 1, 0, 98);
  EXPECT_EQ(place.spacing, 0);

  MathPt s, e;
  Text_FitInCircle("ABCD", 4, {0, 0}, 10, 0, 0, &s, &e, &size);
  EXPECT_NEAR(size, 0.75 * std::sqrt(100.0 / 17), 1e-12);
  EXPECT_NEAR(s.x, -2 * size, 1e-12);
  EXPECT_NEAR(s.y, -size / 2, 1e-12);
}

// By font number: the spread of a half-width stroke font (20) is that of
// half-width characters, that of a full-width one (150) not.
TEST_F(TextDraw, SpreadByFontTakesTheFontsHalfWidthFlag) {
  struct Spread {
    double pitch, x, y;
  };
  auto by_font = [](int font) {
    Spread s{};
    Text_SpreadPitchByFont("ABC", 3, {0, 0}, {60, 0}, 10, font, &s.pitch, &s.x, &s.y);
    return s;
  };
  auto by_flag = [](int half) {
    Spread s{};
    Text_SpreadPitch("ABC", 3, {0, 0}, {60, 0}, 10, half, &s.pitch, &s.x, &s.y);
    return s;
  };
  const Spread half = by_font(20), full = by_font(150);
  EXPECT_DOUBLE_EQ(half.pitch, by_flag(1).pitch);
  EXPECT_DOUBLE_EQ(half.x, by_flag(1).x);
  EXPECT_DOUBLE_EQ(full.pitch, by_flag(0).pitch);
  EXPECT_DOUBLE_EQ(full.x, by_flag(0).x);
  EXPECT_NE(half.pitch, full.pitch);
}

TEST_F(TextDraw, LengthsAreBoundedByTheRecordAndEighty) {
  std::string text(95, 'A');
  RecordingSink sink;
  Draw(Text7({0, 0}, {500, 0}, 0, text, 95), 150, 10, &sink);
  auto tt = sink.Of("tt");
  ASSERT_EQ(tt.size(), 1u);
  EXPECT_EQ(tt[0].text, "ＭＳ ゴシック|" + std::string(80, 'A'));
  // A count beyond the record and a negative one.
  sink.Clear();
  Draw(Text7({0, 0}, {500, 0}, 0, "ABC", 60), 150, 10, &sink);
  EXPECT_EQ(sink.Of("tt")[0].text, "ＭＳ ゴシック|ABC");
  sink.Clear();
  Draw(Text7({0, 0}, {500, 0}, 0, "ABC", -4), 150, 10, &sink);
  EXPECT_EQ(sink.Of("tt")[0].text, "ＭＳ ゴシック|");
  // A number outside the table falls through to the stroke fonts.
  sink.Clear();
  Draw(Text7({0, 0}, {500, 0}, 0, "AB", 2), 170, 10, &sink);
  EXPECT_TRUE(sink.Of("tt").empty());
  EXPECT_EQ(sink.Of("line").size(), 8u);
}

// A loaded stroke font that lacks a character (a kanji, a Greek letter,
// NEC's circled digit) hands it to the TrueType fallback in its cell, as the
// printed page sets it; the user area, which no face carries, and a code the
// code page leaves undefined stay boxes, as does every character while no
// stroke font is loaded.
TEST_F(TextDraw, CharactersTheStrokeFontLacksComeFromTheTrueTypeFallback) {
  const std::string text = "十語\x83\x9F\x87\x40\xF0\x40\x85\x40";  // 十 語 Α ①, a user character, row 9
  RecordingSink boxes;
  Draw(Text7({0, 0}, {70, 0}, 0, text, int16_t(text.size())), 0, 10, &boxes);
  EXPECT_TRUE(boxes.Of("tt").empty());

  const std::string fonts = root_.dir() + "/fonts";
  ASSERT_TRUE(OneGlyphFonts_Write(fonts));
  ASSERT_EQ(StrFont_LoadAll(fonts.c_str()), 1);
  RecordingSink sink;
  Draw(Text7({0, 0}, {70, 0}, 0, text, int16_t(text.size())), 0, 10, &sink);
  const auto tt = sink.Of("tt");
  ASSERT_EQ(tt.size(), 3u);
  EXPECT_EQ(tt[0].text, "ＭＳ 明朝|語");
  EXPECT_EQ(tt[1].text, "ＭＳ 明朝|\x83\x9F");
  EXPECT_EQ(tt[2].text, "ＭＳ 明朝|\x87\x40");
  // Each in its own cell, in order along the base line, at the text's height.
  EXPECT_LT(tt[0].v[0], tt[0].v[2]);
  EXPECT_LE(tt[0].v[2], tt[1].v[0] + 1e-9);
  EXPECT_DOUBLE_EQ(tt[0].v[4], 10);
  // 十 stroked, the user character and the undefined code as boxes.
  EXPECT_FALSE(sink.Of("line").empty());
}

TEST_F(TextDraw, SmallTextsAndHiddenTextsAreFrames) {
  RecordingSink sink;
  sink.mutableDetail().text_frame_at = 6;
  Draw(Text7({0, 0}, {30, 0.5}, 0, "AB", 2), 20, 6, &sink);
  ExpectPoints(Points(sink), {{0, 0}, {30, 0}, {30, 6}, {0, 6}, {0, 0}});
  sink.Clear();
  sink.mutableDetail().show_text = 0;
  sink.mutableDetail().mirror = 1;
  Draw(Text7({0, 0}, {0.2, 30}, 0, "AB", 2), 20, 10, &sink);
  ExpectPoints(Points(sink), {{0, 0}, {0, 30}, {10, 30}, {10, 0}, {0, 0}});
}

// Golden points of the box glyph: horizontal, rotated, mirrored and italic.
TEST_F(TextDraw, StrokeGlyphsRotatedMirroredAndItalic) {
  RecordingSink sink;
  Draw(Text7({0, 0}, {10, 0}, 0, "Ｘ", 2), 0, 10, &sink);
  ExpectPoints(Points(sink), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});

  sink.Clear();
  Draw(Text7({0, 0}, {0, 10}, 0, "Ｘ", 2), 0, 10, &sink);  // up the y axis
  ExpectPoints(Points(sink), {{0, 0}, {0, 10}, {-10, 10}, {-10, 0}, {0, 0}});

  sink.Clear();
  sink.mutableDetail().mirror = 1;
  Draw(Text7({0, 0}, {10, 0}, 0, "Ｘ", 2), 0, 10, &sink);
  ExpectPoints(Points(sink), {{0, 0}, {10, 0}, {10, -10}, {0, -10}, {0, 0}});

  sink.Clear();
  sink.mutableDetail().mirror = 0;
  RenderSymbExt ext;
  ext.width_ratio = 0.5;
  ext.italic = 1;
  Draw(Text7({0, 0}, {5, 0}, 0, "Ｘ", 2), 0, 10, &sink, &ext);
  double lean = std::tan(15 * M_PI / 180) * 10;
  ExpectPoints(Points(sink), {{0, 0}, {5, 0}, {5 + lean, 10}, {lean, 10}, {0, 0}});

  // A character angle turns the glyph about its cell's centre.
  sink.Clear();
  Draw(Text7({0, 0}, {10, 0}, M_PI / 2, "Ｘ", 2), 0, 10, &sink);
  ExpectPoints(Points(sink), {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}});
}

// The caller's glyphs take the stroke fonts' place: each is asked for the
// character's own bytes and laid out as a stroke glyph is. With no set
// loaded every stroke glyph is the unit box, so box glyphs of the caller's
// must land on the same points.
TEST_F(TextDraw, CallersGlyphsLaidOutAsStrokeGlyphs) {
  struct Boxes : StrokeGlyphs {
    std::vector<std::string> asked;
    int at = 5;
    void Begin(const char* source, int length) override {
      asked.emplace_back(source, size_t(length));
      at = source[0] == ' ' ? 5 : 0;  // a blank has no strokes
    }
    bool Next(int* pen, double* x, double* y) override {
      static const double kBox[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
      if (at == 5) return false;
      *pen = at == 0 ? kStrFontPenMove : kStrFontPenDraw;
      *x = kBox[at][0];
      *y = kBox[at][1];
      ++at;
      return true;
    }
  } glyphs;
  const DrawDbBytes rec = Text7({0, 0}, {40, 10}, 0.3, "A\x82\xA0 B", 5);
  RecordingSink fonts, own;
  Draw(rec, 20, 10, &fonts);  // 20: half-width in the table
  ElementView v = View(rec);
  v.attr = &attr_;
  Render_StrokeTextGlyphs(v, 20, glyphs, own);
  EXPECT_EQ(glyphs.asked, (std::vector<std::string>{"A", "\x82\xA0", " ", "B"}));
  ExpectPoints(Points(own), Points(fonts));
  EXPECT_EQ(Points(own).size(), 15u);
  EXPECT_TRUE(own.Of("begin").empty());
}

TEST_F(TextDraw, CircleTextDrawsItsCircleThenTheFittedLine) {
  DrawDbBytes rec = Rec(8).F64(0).F64(0).F64(0).I16(1).Raw("A", 1).Bytes();
  RecordingSink sink;
  Draw(rec, 150, 20, &sink);
  ASSERT_EQ(sink.Of("circle").size(), 1u);
  EXPECT_EQ(sink.Of("circle")[0].v, (std::vector<double>{0, 0, 10}));
  auto tt = sink.Of("tt");
  ASSERT_EQ(tt.size(), 1u);
  double h = 0.75 * std::sqrt(400.0 / 2);
  EXPECT_NEAR(tt[0].v[4], h, 1e-9);
  EXPECT_NEAR(tt[0].v[0], -h / 2, 1e-9);
  EXPECT_NEAR(tt[0].v[1], -h / 2, 1e-9);
}
