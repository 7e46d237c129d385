#include "raster/drawrast/drawrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drawlib/render/stroke.h"
#include "drawlib/symbol_writer.h"
#include "drawlib/tests/one_glyph_fonts.h"
#include "raster/drawrast/tests/drawrast_fixture.h"

namespace {

using drawrasttest::Drawing;
using drawrasttest::ReadFile;
using drawrasttest::WriteFile;
using Records = std::vector<std::string>;

class DrawRast : public drawrasttest::DrawRastRoot {
 protected:
  // A drawing of one solid line from (10, 10) to (30, 10) on pen 1.
  void OneLine() {
    Drawing d;
    const int16_t a = d.Line(1, 0);
    d.Add(DrawDbRecordBuilder(2, 1, 0, a).F64(10).F64(10).F64(30).F64(10));
    SaveDrawing(d.d);
  }
  Records Draw(Drawing& d, std::string* out = nullptr) {
    SaveDrawing(d.d);
    std::string text;
    EXPECT_EQ(Run(&text), 0) << text;
    if (out) *out = text;
    return Output();
  }
};

TEST_F(DrawRast, ExitCodes) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int code;
    const char* says;  // part of the diagnostic
    bool output;       // the primitive file exists afterwards
  };
  const Case cases[] = {
      {"written", [] {}, 0, "", true},
      {"no parameter file", [this] { param_path_ = Path("work/none.prn"); }, 21,
       "DraftRast_ReadParam  fopen", false},
      {"seven lines", [this] { param_lines_ = 7; }, 11, "ﾊﾟﾗﾒｰﾀﾌｧｲﾙ不正", false},
      {"a path longer than its field", [this] { param_.drawing = std::string(300, 'a'); }, 11,
       "ﾊﾟﾗﾒｰﾀﾌｧｲﾙ不正", false},
      // An offset the controller always writes whole: one that is cut
      // short would put every vector beside its images.
      {"an offset line of one number", [this] { param_.offset = "1.5"; }, 11, "holds no two numbers", false},
      {"an empty offset line", [this] { param_.offset = ""; }, 11, "holds no two numbers", false},
      {"no print sheet", [this] { param_.sheet = Path("work/none.ps"); no_sheet_ = true; }, 4,
       "VekPrn_QueryPrintingSheet", false},
      {"a short target header", [this] { WriteFile(param_.target, "BM"); }, 6,
       "VekDb_WinBmp_HeadDirectRead", false},
      {"no pallet", [this] { std::filesystem::remove(Path("sheets/8651.RGB")); }, 7,
       "VekDev_GetColorPattern_QuzFile", false},
      {"an output folder that does not exist", [this] { param_.primitive = Path("none/d.prm"); }, 22,
       "DraftRast_Txt2Bmp  fopen", false},
      {"a full disk", [this] { param_.primitive = "/dev/full"; }, 22, "fclose", false},
      {"no stroke fonts",
       [this] {
         for (const auto& e : std::filesystem::directory_iterator(Path("fonts")))
           if (e.path().filename().string().rfind("KANJI", 0) == 0) std::filesystem::remove(e.path());
       },
       1, "フォントの初期化ができません", true},
      {"no drawing", [this] { param_.drawing = Path("work/none.drw"); }, 1, "VekMonOpen", true},
      {"a pen file the sheet does not allow",
       [this] {
         param_.pen_file = Path("work/d.ppp");
         WriteFile(param_.pen_file, std::string(8, '\0'));
       },
       1, "拡張VEKﾍﾟﾝﾌｧｲﾙ指定 != PSH NON", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    param_ = Param{};
    SetUp();
    param_lines_ = 10;
    param_path_.clear();
    no_sheet_ = false;
    std::filesystem::remove(param_.primitive);
    OneLine();
    c.setup();
    std::string out;
    EXPECT_EQ(Run(&out), c.code) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    if (param_.primitive != "/dev/full") {
      EXPECT_EQ(std::filesystem::exists(param_.primitive), c.output);
    }
  }
}

TEST_F(DrawRast, WithoutArgumentPrintsTheUsageLine) {
  std::string out;
  EXPECT_EQ(Run(&out, false), 11);
  EXPECT_EQ(out, "DrawRast.EXE  <ﾊﾟﾗﾒｰﾀﾌｧｲﾙﾌﾙﾊﾟｽ>\n");
}

TEST_F(DrawRast, EightLinesAreEnoughAndLeavePlainModeOff) {
  param_lines_ = 8;
  WriteParam();
  DrawRastParam block;
  ASSERT_EQ(DraftRast_ReadParam(Path("work/d.prn").c_str(), &block), 0);
  EXPECT_EQ(block.plain, 0);
  EXPECT_STREQ(block.primitive, "");
  EXPECT_STREQ(block.machine, "8651");
  // A path of 259 bytes fits its field, 260 do not.
  param_.drawing = std::string(259, 'a');
  WriteParam();
  EXPECT_EQ(DraftRast_ReadParam(Path("work/d.prn").c_str(), &block), 0);
  param_.drawing += 'a';
  WriteParam();
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraftRast_ReadParam(Path("work/d.prn").c_str(), &block), 11);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("line 1"), std::string::npos);
}

TEST_F(DrawRast, HeadLinesAndRecordsOfASolidLine) {
  OneLine();
  param_.offset = "1.5 -2";
  ASSERT_EQ(Run(), 0);
  Records head;
  const Records records = Output(&head);
  EXPECT_EQ(head, (Records{param_.target, "1", "0 0 100 100", "8651"}));
  // Pen 1's colour number is 0 (black), its width under a pixel (1).
  EXPECT_EQ(records, (Records{"0 0 0 0 1", "-2 0 0 0 0", "2 11500 8000 31500 8000"}));
}

// One element each: the records after its pen record.
TEST_F(DrawRast, RecordsByKind) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> build;
    Records want;
  };
  const Case cases[] = {
      {"a point",
       [](Drawing& d) { d.Add(DrawDbRecordBuilder(1, 1, 0, d.Attr(kAttrPoint, 1, 0)).F64(10).F64(20)); },
       {"-2 0 0 0 0", "1 10000 20000"}},
      {"a circle is one circle record",
       [](Drawing& d) { d.Add(DrawDbRecordBuilder(4, 1, 0, d.Line(1, 0)).F64(50).F64(50).F64(10)); },
       {"-2 0 0 0 0", "4 50000 50000 10000"}},
      {"an arc",
       [](Drawing& d) {
         d.Add(DrawDbRecordBuilder(3, 1, 0, d.Line(1, 1, 0.5, 0.5)).F64(10).F64(0).F64(0).F64(10).F64(-10).F64(0));
       },
       {"-2 1 500 500 0", "3 10000 0 0 10000 -10000 0"}},
      {"an arc through three points on a line",
       [](Drawing& d) {
         d.Add(DrawDbRecordBuilder(3, 1, 0, d.Line(1, 0)).F64(0).F64(0).F64(5).F64(5).F64(10).F64(10));
       },
       {"-2 0 0 0 0"}},
      {"a dash-dot line: its type, solid, the whole repeats, then the rest",
       [](Drawing& d) {
         d.Add(DrawDbRecordBuilder(2, 1, 0, d.Line(1, 3, 4, 1, 0.5)).F64(10).F64(10).F64(30).F64(10));
       },
       {"-2 3 4000 1000 500", "-2 0 0 0 0", "2 10000 10000 14000 10000", "2 15000 10000 15500 10000",
        "2 16500 10000 20500 10000", "2 21500 10000 22000 10000", "2 23000 10000 27000 10000",
        "2 28000 10000 28500 10000", "2 29500 10000 30000 10000"}},
      {"a line of an unknown type is solid",
       [](Drawing& d) { d.Add(DrawDbRecordBuilder(2, 1, 0, d.Line(1, 9, 4, 1, 1)).F64(0).F64(0).F64(1).F64(0)); },
       {"-2 0 0 0 0", "2 0 0 1000 0"}},
      {"a leader with one point",
       [](Drawing& d) {
         d.Add(DrawDbRecordBuilder(10, 1, 0, d.Line(1, 0)).I16(1).F64(0).F64(0));
       },
       {}},
      {"a symbol the table lacks is a circle of half its size",
       [](Drawing& d) {
         d.Add(DrawDbRecordBuilder(19, 1, 0, d.Text(1, 0, 8)).I16(77).F64(20).F64(20).F64(0));
       },
       {"-2 0 0 0 0", "4 20000 20000 4000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    c.build(d);
    Records want = {"0 0 0 0 1"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(Draw(d), want);
  }
}

TEST_F(DrawRast, PenColoursFromTheSheetForRanksOneToTenOnlyElseThePallet) {
  sheet_->pen_colours_from_sheet = 1;
  sheet_->block.tail.pen_groups = 1;
  sheet_->group_pen_use_bits[2] = 0xFF;  // group 2: pens 21..30
  for (int rank = 1; rank <= 10; ++rank) {
    uint8_t* c = sheet_->pen_colours + 4 * (rank - 1);
    c[0] = uint8_t(200 + rank), c[1] = 1, c[2] = 2, c[3] = 3;
  }
  // Pen 23 is pen 3's row in group 2; its colour number 5 picks the pallet.
  VekPenRow_SetGroupColour(VekPrn_PenRow(sheet_.get(), 3), 2, 5);
  // Colour number 16 is no pallet colour: black.
  VekPrn_PenRow(sheet_.get(), 4)->colour = 16;
  Drawing d;
  for (int16_t pen : {3, 23, 4}) d.Add(DrawDbRecordBuilder(1, 1, 0, d.Attr(kAttrPoint, pen, 0)).F64(1).F64(1));
  sheet_->pen_colours_from_sheet = 0;
  const Records without_sheet_colours = Draw(d);
  sheet_->pen_colours_from_sheet = 1;
  const Records records = Draw(d);
  ASSERT_EQ(records.size(), 9u);
  EXPECT_EQ(records[0], "0 203 1 2 1");
  EXPECT_EQ(records[6], "0 204 1 2 1");
  EXPECT_EQ(without_sheet_colours[6], "0 0 0 0 1");
  // Byte 277 reads the list for ranks 1..10 only: rank 23 takes the
  // pallet, as it does without the sheet's colours.
  EXPECT_EQ(records[3], "0 50 51 52 1");
  EXPECT_EQ(without_sheet_colours[3], "0 50 51 52 1");
}

TEST_F(DrawRast, ThePenPropertyFileGivesColourAndWidthByElementNumber) {
  sheet_->file_flags = kVekFileFlagPenProperties | kVekFileFlagImageList;
  param_.pen_file = Path("work/d.ppp");
  // Element 2: red, 0.35 mm (3.5 pixels, 4 rounded half away).
  std::string entries(16, '\0');
  entries[8] = char(255);
  const int16_t width = 35;
  std::memcpy(&entries[12], &width, 2);
  WriteFile(param_.pen_file, entries);
  Drawing d;
  const int16_t a = d.Attr(kAttrPoint, 1, 0);
  for (int i = 0; i < 3; ++i) d.Add(DrawDbRecordBuilder(1, 1, 0, a).F64(i).F64(0));
  const Records records = Draw(d);
  ASSERT_EQ(records.size(), 9u);
  EXPECT_EQ(records[0], "0 0 0 0 1");  // width 0
  EXPECT_EQ(records[3], "0 255 0 0 4");
  EXPECT_EQ(records[6], "0 0 0 0 1");  // past the file's entries: the rank's pen
}

TEST_F(DrawRast, ALineBreakInATextBecomesABlank) {
  Drawing d;
  d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(1, 100, 5)).F64(0).F64(0).F64(20).F64(0).F64(0).Text("A\nB\rC"));
  const Records records = Draw(d);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "7 0 0 20000 0 0.000000 [A B C]");
  for (const std::string& r : records) EXPECT_NE(r.rfind("B", 0), 0u) << r;
  // Face, size, style and mode come before it.
  EXPECT_EQ(records[2], "-10 [ＭＳ ゴシック]");
  // Font 100 is no half-width font: its half-width piece takes two cells.
  EXPECT_EQ(records[3], "-4 10000 5000");
  EXPECT_EQ(records[4], "-41 0");
}

TEST_F(DrawRast, TrueTypeTextsOnlyInPlainModeAndNeverAsStrokes) {
  Drawing d;
  const int16_t a = d.Text(1, 100, 5);
  for (int i = 0; i < 2; ++i)
    d.Add(DrawDbRecordBuilder(7, 1, 0, a).F64(0).F64(10 * i).F64(20).F64(10 * i).F64(0).Text("AB"));
  const Records plain = Draw(d);
  // The face once for both texts; the mode record at most once.
  int faces = 0, modes = 0, texts = 0;
  for (const std::string& r : plain) {
    faces += r.rfind("-10 ", 0) == 0;
    modes += r.rfind("-42 ", 0) == 0;
    texts += r.rfind("7 ", 0) == 0;
  }
  EXPECT_EQ(faces, 1);
  EXPECT_LE(modes, 1);
  EXPECT_EQ(texts, 2);
  param_.plain = "0";
  EXPECT_EQ(Draw(d), (Records{"0 0 0 0 1", "-2 0 0 0 0", "0 0 0 0 1", "-2 0 0 0 0"}));
}

TEST_F(DrawRast, ACoordinateBeyondThirtyTwoBitsLeavesOutItsRecordOnly) {
  Drawing d;
  const int16_t a = d.Attr(kAttrPoint, 1, 0);
  d.Add(DrawDbRecordBuilder(1, 1, 0, a).F64(3e6).F64(0));
  d.Add(DrawDbRecordBuilder(1, 1, 0, a).F64(1).F64(2));
  std::string out;
  const Records records = Draw(d, &out);
  EXPECT_EQ(records, (Records{"0 0 0 0 1", "-2 0 0 0 0", "0 0 0 0 1", "-2 0 0 0 0", "1 1000 2000"}));
  EXPECT_NE(out.find("point record of element 1 left out"), std::string::npos) << out;
}

}  // namespace

namespace {

// The sample drawing of every element kind against its golden primitive
// records (testdata/KINDS.PRM, CR LF, without the head lines that name this
// run's folder). VEK_GOLDEN_UPDATE=1 writes this run's records as the new
// golden file; read it through before keeping it.
TEST_F(DrawRast, EveryKindOfTheSampleDrawingMatchesItsGoldenRecords) {
  Drawing d;
  DrawDb_BuildKindsSample(&d.d);
  const Records records = Draw(d);
  std::string text;
  for (const std::string& r : records) text += r + "\r\n";
  const std::string golden = std::string(DRAWRAST_TESTDATA) + "/KINDS.PRM";
  if (std::getenv("VEK_GOLDEN_UPDATE")) WriteFile(golden, text);
  const std::string want = ReadFile(golden);
  ASSERT_FALSE(want.empty()) << "no golden file " << golden;
  const Records want_records = drawrasttest::Records("h\r\nh\r\nh\r\nh\r\n" + want);
  for (size_t i = 0; i < std::min(records.size(), want_records.size()); ++i)
    ASSERT_EQ(records[i], want_records[i]) << "record " << i + 1;
  EXPECT_EQ(records.size(), want_records.size());
}

}  // namespace

namespace {

// Font class 0 with a negative first setting and a positive second one:
// the half-width characters are a TrueType piece in the setting's face
// (fontdib.tbl's first line), the full-width piece has no face and is not
// written, and the full-width characters are strokes.
TEST_F(DrawRast, HalfWidthCharactersInTheirFaceAndTheRestAsStrokes) {
  WriteFile(Path("sheets/fontdib.tbl"), "  Arial\r\n");
  sheet_->block.tail.modes_kind0 = {-1, 1};
  PlusFonts();
  Drawing d;
  d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(1, 0, 5)).F64(0).F64(0).F64(30).F64(0).F64(0).Text("AB\x8a\xbf"));
  const Records records = Draw(d);
  int pieces = 0, lines_after = 0;
  for (const std::string& r : records) {
    if (r.rfind("7 ", 0) == 0) {
      ++pieces;
      EXPECT_EQ(r, "7 0 0 30000 0 0.000000 [AB ]");
    }
    if (pieces && r.rfind("2 ", 0) == 0) ++lines_after;
  }
  EXPECT_EQ(pieces, 1);
  EXPECT_NE(std::find(records.begin(), records.end(), "-10 [Arial]"), records.end());
  EXPECT_GT(lines_after, 0);  // the kanji's glyph
  // Outside plain mode the half-width characters are neither piece nor
  // strokes: only the kanji's strokes remain.
  param_.plain = "0";
  const Records plain_off = Draw(d);
  for (const std::string& r : plain_off) EXPECT_NE(r.rfind("7 ", 0), 0u) << r;
  EXPECT_EQ(
      std::count_if(plain_off.begin(), plain_off.end(), [](const std::string& r) { return r.rfind("2 ", 0) == 0; }),
      lines_after);
}

// A line symbol whose pitch is longer than the line: one copy, its stroke
// cut at the line's end.
TEST_F(DrawRast, APatternedLineShorterThanItsPitchGetsOneCutCopy) {
  char symbols[MAX_PATH] = "";
  VekIni_GetSymbolDir(symbols);
  const SymbStroke dash{kStrokeLine, 1, 0, 8, 0, 0, 0};
  ASSERT_TRUE(
      SymbWrite_Table((std::string(symbols) + "\\LSYMSEAT").c_str(), {SymbSource{4, "DASH", 10, 2, {dash}}}, 0));
  Drawing d;
  d.Add(DrawDbRecordBuilder(2, 1, 0, d.Line(1, -4)).F64(0).F64(0).F64(5).F64(0));
  EXPECT_EQ(Draw(d), (Records{"0 0 0 0 1", "-2 0 0 0 0", "2 1000 0 5000 0"}));
}

}  // namespace

namespace {

// One drawing per element kind: the sample drawing with every element of
// the other kinds deleted (numbers kept) and its own on layer 1 (the sample
// keeps its mark and symbol on layers that are not drawn), against
// testdata/KIND<n>.PRM.
// VEK_GOLDEN_UPDATE=1 writes this run's records as the new golden files.
TEST_F(DrawRast, EachElementKindAloneMatchesItsGoldenRecords) {
  DrawDbDrawing sample;
  DrawDb_BuildKindsSample(&sample);
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Drawing d;
    d.d = sample;
    int kept = 0;
    for (int32_t n = 1; n <= DrawDb_ElementCount(d.d); ++n) {
      const DrawDbBytes* r = DrawDb_Record(d.d, n);
      int16_t k = 0;
      if (r->size() >= 2) std::memcpy(&k, r->data(), 2);
      if (std::abs(k) != kind) {
        DrawDb_Delete(&d.d, n);
        continue;
      }
      ++kept;
      DrawDbBytes moved = *r;
      const int16_t layer = 1;
      std::memcpy(moved.data() + 2, &layer, 2);
      DrawDb_Rewrite(&d.d, n, moved.data(), moved.size());
    }
    ASSERT_GT(kept, 0) << "the sample holds no element of this kind";
    std::string text;
    for (const std::string& r : Draw(d)) text += r + "\r\n";
    const std::string golden = std::string(DRAWRAST_TESTDATA) + "/KIND" + std::to_string(kind) + ".PRM";
    if (std::getenv("VEK_GOLDEN_UPDATE")) WriteFile(golden, text);
    const std::string want = ReadFile(golden);
    ASSERT_FALSE(want.empty()) << "no golden file " << golden;
    EXPECT_EQ(text, want);
  }
}

}  // namespace

namespace {

// Texts under the sheet's pen modes: the one-pen mode (byte 211 = 2) draws a
// text only when byte 213 (positive kinds) or 214 (negative kinds) is 1 or
// 3, 3 as its frame; any other mode gives a negatively stored text its pen
// alone.
TEST_F(DrawRast, TextsUnderThePenModes) {
  struct Case {
    const char* what;
    int mode, positive, negative;  // bytes 211, 213, 214
    int16_t kind;
    Records want;  // "strokes": records after the line type are stroke lines
  };
  const Case cases[] = {
      {"ordinary, a text", 1, 0, 0, 7, {"0 0 0 0 1", "-2 0 0 0 0", "strokes"}},
      {"ordinary, a negative text", 1, 0, 0, -7, {"0 0 0 0 1"}},
      {"one pen, texts as frames", 2, 3, 0, 7,
       {"0 0 0 0 1", "-2 0 0 0 0", "2 0 0 20000 0", "2 20000 0 20000 5000", "2 20000 5000 0 5000",
        "2 0 5000 0 0"}},
      {"one pen, texts not drawn", 2, 0, 1, 7, {}},
      {"one pen, negative texts drawn", 2, 0, 1, -7, {"0 0 0 0 1", "-2 0 0 0 0", "strokes"}},
  };
  PlusFonts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet_->pen_select_mode = uint8_t(c.mode);
    sheet_->pen_select_values[1] = uint8_t(c.positive);
    sheet_->pen_select_values[2] = uint8_t(c.negative);
    Drawing d;
    d.Add(DrawDbRecordBuilder(c.kind, 1, 0, d.Text(1, 0, 5)).F64(0).F64(0).F64(20).F64(0).F64(0).Text("AB"));
    Records got = Draw(d);
    if (!c.want.empty() && c.want.back() == "strokes") {
      ASSERT_GT(got.size(), 2u);
      for (size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i].rfind("2 ", 0), 0u) << got[i];
      got.resize(2);
      got.push_back("strokes");
    }
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace

namespace {

// A character the stroke fonts lack (① here, whose glyph is the box) is set
// in the TrueType fallback's face in its own cell, as on the monitor and the
// plotters; outside plain mode, where the rasteriser sets no TrueType text,
// it keeps its box. The characters the fonts have stay strokes either way.
TEST_F(DrawRast, ACharacterTheStrokeFontsLackIsATrueTypePieceInPlainMode) {
  char fonts[MAX_PATH] = "";
  VekIni_GetFontDir(fonts);
  ASSERT_TRUE(OneGlyphFonts_Write(fonts));
  Drawing d;
  d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(1, 0, 5)).F64(0).F64(0).F64(30).F64(0).F64(0).Text("十\x87\x40"));
  auto count = [](const Records& records, const char* prefix) {
    return std::count_if(records.begin(), records.end(),
                         [prefix](const std::string& r) { return r.rfind(prefix, 0) == 0; });
  };
  const Records plain = Draw(d);
  EXPECT_NE(std::find(plain.begin(), plain.end(), "-10 [ＭＳ 明朝]"), plain.end());
  std::vector<std::string> texts;
  for (const std::string& r : plain)
    if (r.rfind("7 ", 0) == 0) texts.push_back(r);
  // Its 5 mm cell, the last of the two spread over the base line (0, 0) to
  // (30, 0).
  EXPECT_EQ(texts, (std::vector<std::string>{"7 25000 0 30000 0 0.000000 [\x87\x40]"}));
  EXPECT_EQ(count(plain, "2 "), 2);  // 十's two strokes
  param_.plain = "0";
  const Records boxed = Draw(d);
  EXPECT_EQ(count(boxed, "7 "), 0);
  EXPECT_EQ(count(boxed, "2 "), 2 + 4);  // and the box
}

}  // namespace
