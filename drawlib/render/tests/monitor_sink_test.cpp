#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "drawlib/font_table.h"
#include "drawlib/paint.h"
#include "drawlib/paint_writer.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/monitor_sink.h"
#include "drawlib/render/tests/canvas.h"
#include "drawlib/render/tests/element_fixture.h"
#include "drawlib/render/text_truetype.h"
#include "drawlib/symbol_writer.h"
#include "platform/gdi/recording_dc.h"
#include "toolframe/tests/temp_root.h"

using namespace rendertest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

std::string Recorded(HDC dc) {
  std::string s = gdi::RecordingText(dc);
  gdi::RecordingClear(dc);
  return s;
}

// The "lineto x1,y1 x2,y2" parts of a recording.
std::string LineCalls(const std::string& recording) {
  std::string out;
  size_t at = 0;
  while ((at = recording.find("lineto ", at)) != std::string::npos) {
    size_t end = recording.find(" pen=", at);
    out += recording.substr(at + 7, end - at - 7) + ";";
    at = end;
  }
  return out;
}

void DrawLineElement(MonitorSink& sink, MathPt a, MathPt b, RenderAttr* attr = nullptr,
                     int override_colour = 0) {
  DrawDbBytes rec = Rec(2).F64(a.x).F64(a.y).F64(b.x).F64(b.y).Bytes();
  ElementView v = View(rec);
  v.attr = attr;
  v.override_colour = override_colour;
  Render_Element(v, sink);
}

}  // namespace

TEST(MonitorSink, TransformRoundsAndFlips) {
  HDC dc = gdi::CreateRecordingDC(100, 50);
  MonitorSink sink(dc, 10, 20, 2, 100, 50);
  EXPECT_EQ(sink.ToDevice({10, 20}).x, 0);
  EXPECT_EQ(sink.ToDevice({10, 20}).y, 49);
  EXPECT_EQ(sink.ToDevice({15.25, 30}).x, 10.5);
  EXPECT_EQ(sink.ToDevice({15.25, 30}).y, 29);
  EXPECT_NEAR(sink.detail().mark_circle_below, 1.75, 1e-12);
  DeleteDC(dc);
}

TEST(MonitorSink, LinesAreClippedToTheWidenedBitmap) {
  HDC dc = gdi::CreateRecordingDC(100, 50);
  MonitorSink sink(dc, 0, 0, 1, 100, 50);
  struct Case {
    MathPt a, b;
    const char* lines;
  } cases[] = {
      {{-20, 10}, {-5, 40}, ""},                 // left of the bitmap
      {{10, 10}, {20, 20}, "10,39 20,29;"},      // inside
      {{10, 10}, {200, 10}, "10,39 100,39;"},    // stops at the border x = w
      {{-50, 10}, {150, 10}, "-1,39 100,39;"},   // both ends cut
      {{50, 60}, {50, -60}, "50,-1 50,50;"},
  };
  for (const Case& c : cases) {
    DrawLineElement(sink, c.a, c.b);
    EXPECT_EQ(LineCalls(Recorded(dc)), c.lines) << c.a.x << "," << c.a.y;
  }
  DeleteDC(dc);
}

TEST(MonitorSink, ArcsAreDrawnOnlyWhereTheyCrossTheBitmap) {
  Canvas c(100, 100);
  MonitorSink sink(c.dc, 0, 0, 1, 100, 100);
  // A circle of radius 80 about (50, -70): only its top shows.
  DrawDbBytes arc = Rec(3).F64(-30).F64(-70).F64(50).F64(10).F64(130).F64(-70).Bytes();
  RenderAttr attr;
  attr.kind = kRenderAttrLine;
  attr.pen = 2;
  ElementView v = View(arc);
  v.attr = &attr;
  Render_Element(v, sink);
  RECT ink = c.Ink();
  EXPECT_EQ(ink.top, 89);  // y = 10 at the apex
  EXPECT_EQ(c.At(50, 89), RGB(255, 0, 0));
  EXPECT_EQ(ink.bottom, 99);
}

TEST(MonitorSink, ColoursByOverridePenRecordTableAndInvertEqual) {
  Canvas c(10, 10);
  MonitorSink sink(c.dc, 0, 0, 1, 10, 10);
  sink.SetBackground(0, 1);
  sink.SetColourTable([](int32_t element, int32_t* colour) {
    if (element != 1) return false;
    *colour = 0x00FF8040;  // (64, 128, 255)
    return true;
  });
  RenderAttr attr;
  attr.kind = kRenderAttrLine;
  attr.pen = 3;
  struct Case {
    int override_colour;
    int32_t pen_record;
    COLORREF want;
  } cases[] = {
      {0, -1, RGB(64, 128, 255)},   // the table's entry
      {17, -1, RGB(255, 128, 255)}, // like pen 7
      {-1, -1, kWhite},
      {-2, -1, RGB(128, 128, 128)},
  };
  for (const Case& k : cases) {
    attr.pen_record.colour = k.pen_record;
    DrawLineElement(sink, {0, 5}, {9, 5}, &attr, k.override_colour);
    EXPECT_EQ(c.At(4, 4), k.want) << k.override_colour;
  }
  sink.SetColourTable(nullptr);
  attr.pen_record.colour = 0x0000FF00;
  DrawLineElement(sink, {0, 5}, {9, 5}, &attr);
  EXPECT_EQ(c.At(4, 4), RGB(0, 255, 0));
  // A pen the colour of the background shows inverted only with the switch.
  attr.pen_record.colour = 0;
  DrawLineElement(sink, {0, 5}, {9, 5}, &attr);
  EXPECT_EQ(c.At(4, 4), kWhite);
  sink.SetBackground(0, 0);
  DrawLineElement(sink, {0, 5}, {9, 5}, &attr);
  EXPECT_EQ(c.At(4, 4), RGB(0, 0, 0));
}

TEST(MonitorSink, DashPatternOfLineKindSixCutsTheLine) {
  Canvas c(40, 3);
  MonitorSink sink(c.dc, 0, 0, 1, 40, 3);
  RenderAttr attr;
  attr.kind = kRenderAttrLine;
  attr.line_kind = 6;
  attr.pen = 1;
  RenderDash dash;
  dash.count = 2;
  dash.values[0] = 5;
  dash.values[1] = 5;
  DrawDbBytes rec = Rec(2).F64(0).F64(1).F64(35).F64(1).Bytes();
  ElementView v = View(rec);
  v.attr = &attr;
  v.dash = &dash;
  Render_Element(v, sink);
  int lit = 0, runs = 0;
  for (int x = 0; x < 40; ++x) {
    bool on = c.At(x, 1) != 0;
    if (on && (x == 0 || c.At(x - 1, 1) == 0)) ++runs;
    lit += on;
  }
  EXPECT_EQ(runs, 4);
  EXPECT_GE(lit, 18);
  EXPECT_LE(lit, 22);
  // Both ends show the same part of a dash.
  EXPECT_EQ(c.At(0, 1) != 0, c.At(34, 1) != 0);
}

class MonitorFill : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/patterns");
    ASSERT_TRUE(PPatternWrite_File((root_.dir() + "/patterns/PPATTERN.FIL").c_str(),
                                   {PPatternWrite_Density(5), PPatternWrite_Hatch(2, M_PI / 6, 2, 0.1),
                                    PPatternWrite_Hatch(2, M_PI / 2, 2, 0.1),
                                    PPatternWrite_Hatch(3, M_PI / 4, 2, 0.1),
                                    PPatternWrite_Density(100),
                                    // 6..11: the rest of the angle table
                                    PPatternWrite_Hatch(2, 0, 2, 0.1),
                                    PPatternWrite_Hatch(2, 2 * M_PI / 3, 2, 0.1),
                                    PPatternWrite_Hatch(2, -M_PI / 4, 2, 0.1),
                                    PPatternWrite_Hatch(3, 0, 2, 0.1),
                                    PPatternWrite_Hatch(3, M_PI / 2, 2, 0.1),
                                    PPatternWrite_Hatch(3, 3 * M_PI / 5, 2, 0.1)}));
    ASSERT_EQ(PPattern_Load(), 1);
  }
  void TearDown() override { PPattern_Free(); }

  // A square kind-16 area (x0,0)-(x0+size,size) with the pattern and holes.
  void FillSquare(Canvas& c, int pattern, double size,
                  const std::vector<std::vector<std::vector<uint8_t>>>& holes = {},
                  double x0 = 0) {
    DrawDbBytes rec = Rec(16).I16(5).I16(4).Zeros(48).Bytes();
    const double x1 = x0 + size;
    for (auto seg : {Segment(2, x0, 0, x1, 0), Segment(2, x1, 0, x1, size),
                     Segment(2, x1, size, x0, size), Segment(2, x0, size, x0, 0)})
      rec.insert(rec.end(), seg.begin(), seg.end());
    MemorySource source;
    for (const auto& h : holes) source.Hole(1, h);
    RenderAttr face;
    face.kind = kRenderAttrFace;
    face.value2 = int16_t(pattern);
    face.pen_record.colour = 0x0000FF;  // red
    ElementView v = View(rec);
    v.face = &face;
    v.source = &source;
    MonitorSink sink(c.dc, 0, 0, 1, c.w, c.h);
    SetBkMode(c.dc, TRANSPARENT);
    Render_Element(v, sink);
  }
  TempRoot root_;
};

TEST_F(MonitorFill, ThirtyDegreeHatchIsTheBackwardDiagonal) {
  Canvas c(32, 32);
  FillSquare(c, 2, 32);
  int lit = 0;
  for (int y = 1; y < 31; ++y)
    for (int x = 1; x < 31; ++x) {
      if (c.At(x, y) != RGB(255, 0, 0)) continue;
      ++lit;
      EXPECT_EQ(c.At(x + 1, y - 1), RGB(255, 0, 0)) << x << "," << y;  // "/" rises to the right
    }
  EXPECT_GT(lit, 30);
  Canvas v(16, 16);
  FillSquare(v, 3, 16);  // 90 degrees: vertical
  for (int y = 1; y < 13; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(v.At(x, y) == RGB(255, 0, 0), v.At(x, y + 1) == RGB(255, 0, 0)) << x << "," << y;
}

namespace {

// The hatch families of a filled square canvas as they lie on the device:
// "-" rows, "|" columns, "/" rising and "\" falling diagonals. A family
// counts when one of its lines is lit all the way across the inside (the
// border pixel aside).
std::string HatchFamilies(const Canvas& c, COLORREF ink) {
  const int lo = 1, hi = c.w - 2;
  auto crosses = [&](int x, int y, int dx, int dy) {
    for (; x >= lo && x <= hi && y >= lo && y <= hi; x += dx, y += dy)
      if (c.At(x, y) != ink) return false;
    return true;
  };
  bool row = false, column = false, rising = false, falling = false;
  for (int i = lo; i <= hi; ++i) {
    row |= crosses(lo, i, 1, 0);
    column |= crosses(i, lo, 0, 1);
  }
  // Diagonals started within one hatch period of the corner cross nearly
  // the whole square, so a lit run there is a line, not a crossing point.
  for (int i = 0; i < 8; ++i) {
    rising |= crosses(lo, hi - i, 1, -1);
    falling |= crosses(lo, lo + i, 1, 1);
  }
  return std::string(row ? "-" : "") + (column ? "|" : "") + (rising ? "/" : "") + (falling ? "\\" : "");
}

}  // namespace

TEST_F(MonitorFill, HatchAngleTableChoosesTheBrush) {
  const struct {
    int pattern;
    const char* what;
    const char* families;
  } cases[] = {
      {2, "hatch 30 degrees: backward diagonal", "/"},
      {3, "hatch 90 degrees: vertical", "|"},
      {6, "hatch 0 degrees: horizontal", "-"},
      {7, "hatch 120 degrees: forward diagonal", "\\"},
      {8, "hatch -45 degrees wraps to 315: forward diagonal", "\\"},
      {9, "cross-hatch 0 degrees: cross", "-|"},
      {10, "cross-hatch 90 degrees: cross", "-|"},
      {4, "cross-hatch 45 degrees: diagonal cross", "/\\"},
      {11, "cross-hatch 108 degrees: diagonal cross", "/\\"},
  };
  for (const auto& k : cases) {
    Canvas c(32, 32);
    FillSquare(c, k.pattern, 32);
    EXPECT_EQ(HatchFamilies(c, RGB(255, 0, 0)), k.families) << k.what;
    EXPECT_LT(c.Count(RGB(255, 0, 0)), 32 * 32 / 2) << k.what;  // lines, not a solid fill
  }
}

TEST_F(MonitorFill, DensityBrushesTileFromTheDeviceOrigin) {
  EXPECT_EQ(Paint_DensityLevel(5), 1);
  Canvas c(16, 16);
  FillSquare(c, 1, 16);
  int lit = c.Count(RGB(255, 0, 0));
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, 16 * 16 / 8);
  // The same pattern drawn as two squares side by side meets without a seam.
  Canvas halves(16, 16);
  FillSquare(halves, 1, 8);
  FillSquare(halves, 1, 8, {}, 8);
  for (int y = 8; y < 15; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(halves.At(x, y), c.At(x, y)) << x << "," << y;
}

TEST_F(MonitorFill, HolesKeepTheBackground) {
  Canvas c(40, 40);
  FillSquare(c, 5, 40,
             {{Segment(4, 10, 10, 4, 0)},
              {Segment(2, 25, 25, 35, 25), Segment(2, 35, 25, 35, 35), Segment(2, 35, 35, 25, 35),
               Segment(2, 25, 35, 25, 25)}});
  EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.At(10, 29), RGB(0, 0, 0));  // centre of the round hole (y flipped)
  EXPECT_EQ(c.At(30, 9), RGB(0, 0, 0));   // centre of the square hole
  EXPECT_EQ(c.At(20, 20), RGB(255, 0, 0));
}

TEST(MonitorText, TrueTypeLiesInsideItsBoxAtEveryQuarterTurn) {
  TempRoot root;
  std::filesystem::create_directories(root.dir() + "/fonts");
  FontTbl_Free();
  struct Case {
    MathPt start, end;
    RECT box;  // expected ink, with a little room for glyph bearings
  } cases[] = {
      {{20, 60}, {80, 60}, {18, 18, 82, 40}},  // above the base line (device y 39)
      {{60, 20}, {60, 80}, {38, 18, 61, 82}},  // up the y axis: left of x = 60
      {{80, 40}, {20, 40}, {18, 58, 82, 81}},  // upside down: below y = 40 (device 59)
  };
  for (const Case& k : cases) {
    Canvas c(100, 100);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kWhite);
    MonitorSink sink(c.dc, 0, 0, 1, 100, 100);
    TrueTypeRun run;
    run.start = k.start;
    run.end = k.end;
    run.height = 20;
    run.face = "ＭＳ ゴシック";
    run.text = "ABCD";
    run.length = 4;
    sink.trueTypeText(run);
    RECT ink = c.Ink();
    ASSERT_GE(ink.left, 0) << "nothing drawn";
    EXPECT_GE(ink.left, k.box.left);
    EXPECT_GE(ink.top, k.box.top);
    EXPECT_LE(ink.right, k.box.right);
    EXPECT_LE(ink.bottom, k.box.bottom);
    // Four characters along the base line, one glyph height across it.
    bool along_x = k.start.y == k.end.y;
    EXPECT_GT(along_x ? ink.right - ink.left : ink.bottom - ink.top, 40);
    EXPECT_GT(along_x ? ink.bottom - ink.top : ink.right - ink.left, 8);
  }
}

TEST(MonitorText, LayoutCodes) {
  Canvas c(10, 10);
  TextPlacement p;
  EXPECT_EQ(Text_LayoutTT(c.dc, "ＭＳ ゴシック", nullptr, 0, 10, 5, {0, 0}, {50, 0}, &p), kTextErrNoText);
  EXPECT_EQ(Text_LayoutTT(c.dc, "ＭＳ ゴシック", "AB", 2, -5, 5, {0, 0}, {50, 0}, &p), kTextErrSize);
  EXPECT_EQ(Text_LayoutTT(c.dc, "ＭＳ ゴシック", "AB", 2, NAN, 5, {0, 0}, {50, 0}, &p), kTextErrSize);
  EXPECT_EQ(Text_LayoutTT(c.dc, "ＭＳ ゴシック", "", 0, 10, 5, {0, 0}, {50, 0}, &p), kTextErrNoChars);
  EXPECT_EQ(Text_LayoutTT(c.dc, "No Such Face", "AB", 2, 10, 5, {0, 0}, {50, 0}, &p), kTextErrNoFace);
  ASSERT_EQ(Text_LayoutTT(c.dc, "ＭＳ ゴシック", "AB", 2, 0.5, 0.25, {0, 0}, {50, 0}, &p), 0);
  ASSERT_EQ(p.pieces.size(), 2u);
  EXPECT_NEAR(p.pieces[1].anchor.x + p.pieces[1].width, 50, 1e-9);  // spread to the end
  EXPECT_EQ(Text_LayoutSpread(c.dc, "ＭＳ ゴシック", "AB", 2, 0.000001, {0, 0}, {50, 0}, &p), kSpreadErrSize);
  EXPECT_EQ(Text_LayoutSpread(c.dc, "ＭＳ ゴシック", "", 0, 10, {0, 0}, {50, 0}, &p), kSpreadErrEmpty);
  ASSERT_EQ(Text_LayoutSpread(c.dc, "ＭＳ ゴシック", "AB", 2, 10, {0, 0}, {40, 0}, &p), 0);
  EXPECT_NEAR(p.pieces[1].anchor.x + p.pieces[1].width / 2, 30, 1e-9);  // centred in its cell
}

// A line symbol's circles are cut by the band across the line's ends: the
// first copy sits on the line's start, the last one crosses its end, and no
// ink falls outside the ends.
TEST(MonitorSink, LineSymbolCirclesAreCutAtTheLineEnds) {
  TempRoot root;
  SymbStroke ring{kStrokeCircle, 0, 0, 6, 0, 0, 0};
  const std::string table = root.dir() + "/LSYMSEAT";
  ASSERT_TRUE(SymbWrite_Table(table.c_str(), {SymbSource{5, "RING", 20, 12, {ring}}}, 0));
  SymbTable symbols;
  ASSERT_EQ(Symb_Open(&symbols, table.c_str()), 0);
  Render_SetSymbolTables(nullptr, &symbols);

  Canvas c(60, 60);
  MonitorSink sink(c.dc, 0, 0, 1, 60, 60);
  RenderAttr attr;
  attr.kind = kRenderAttrLine;
  attr.line_kind = -5;
  attr.pen = 2;
  DrawLineElement(sink, {10, 30}, {34, 30}, &attr);  // copies at x = 10 and 30
  Render_SetSymbolTables(nullptr, nullptr);
  Symb_Close(&symbols);

  const RECT ink = c.Ink();
  EXPECT_GE(ink.left, 10) << "the first circle reached back past the start";
  EXPECT_LE(ink.right, 34) << "the last circle reached past the end";
  EXPECT_EQ(ink.top, 60 - 36 - 1);  // the circles' tops at y = 36 remain
  EXPECT_EQ(c.At(16, 60 - 30 - 1), RGB(255, 0, 0));  // the first circle's right side
  EXPECT_EQ(c.At(24, 60 - 30 - 1), RGB(255, 0, 0));  // the last circle's left side
}
