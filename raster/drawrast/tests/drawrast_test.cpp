#include "raster/drawrast/drawrast.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
