// Conversions in this process, for the rules that need a drawing to show:
// fills, fonts, widths, limits and the forms entities take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "maker/drawdb/records.h"
#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {

using dxftest::Convert;

// UTF-8 literals as the bytes they are (the dump is UTF-8).

// Whether the drawing holds a line from (x1, y1) to (x2, y2), within 1e-9.
bool HasLine(const DrawDbDrawing& d, double x1, double y1, double x2, double y2) {
  for (const DrawDbBytes& r : d.records) {
    int16_t kind = 0;
    double v[4];
    if (!DrawDb_RecI16(r, 0, &kind) || kind != 2) continue;
    for (int k = 0; k < 4; ++k) DrawDb_RecF64(r, 8 + 8 * k, &v[k]);
    if (std::fabs(v[0] - x1) < 1e-9 && std::fabs(v[1] - y1) < 1e-9 && std::fabs(v[2] - x2) < 1e-9 &&
        std::fabs(v[3] - y2) < 1e-9)
      return true;
  }
  return false;
}

std::string File(const DxfDoc& entities, const DxfFileSpec& spec = DxfFileSpec{}, const DxfDoc& blocks = DxfDoc(),
                 bool eof = true) {
  DxfDoc d;
  DxfWriteHead(&d, spec);
  d.Section("BLOCKS").Append(blocks).End();
  d.Section("ENTITIES").Append(entities).End();
  if (eof) d.Eof();
  return d.Ascii();
}

bool Warned(const dxftest::Converted& c, const std::string& what) {
  for (const std::string& w : c.report.warnings)
    if (w.find(what) != std::string::npos) return true;
  return false;
}

// A hatch square 0..10 with the pattern groups given after the loop.
DxfDoc Hatch(int color, bool solid, const std::string& name, const std::vector<std::array<double, 3>>& lines) {
  DxfDoc e;
  e.Entity("HATCH").I(62, color).P(10, 0, 0, 0).S(2, name).I(70, solid ? 1 : 0).I(71, 0).I(91, 1);
  e.I(92, 3).I(72, 0).I(73, 1).I(93, 4).P(10, 0, 0).P(10, 10, 0).P(10, 10, 10).P(10, 0, 10).I(97, 0);
  e.I(75, 0).I(76, 1);
  if (!solid) {
    e.D(52, 0).D(41, 1).I(77, 0).I(78, static_cast<int64_t>(lines.size()));
    for (const auto& l : lines) e.D(53, l[0]).D(43, 0).D(44, 0).D(45, l[1]).D(46, l[2]).I(79, 0);
  }
  e.I(98, 0);
  return e;
}

// The face attribute's (paint colour, pattern) of the first element.
std::pair<int, int> Face(const dxftest::Converted& c) {
  const DrawDbBytes* r = DrawDb_Record(c.drawing, 1);
  int16_t face = 0;
  if (!r || !DrawDb_RecI16(*r, 8, &face)) return {-1, -1};
  const DrawDbAttr* a = DrawDb_FindAttr(c.drawing, face);
  return a ? std::pair<int, int>{a->v1, a->v2} : std::pair<int, int>{-1, -1};
}

TEST(DxfConvert, FillPatternsAndPaintColours) {
  // The generated tables: paint 3 is pure red, 6 pure green; pattern 16 is
  // the density-100 record, 17..20 and 21..24 one-line hatches at 0, 45, 90,
  // 135 degrees of pitch 2 and 4, 25..28 crossings at 0 and 45 of pitch 2 and 4.
  struct Case {
    DxfDoc hatch;
    int paint, pattern;
  } cases[] = {
      {Hatch(1, true, "SOLID", {}), 3, 16},
      {Hatch(3, false, "ANSI31", {{{45, -2.2450640303, 2.2450640303}}}), 6, 22},  // pitch 3.175: nearer 4 than 2
      {Hatch(1, false, "LINE", {{{225, 0, 1.5}}}), 3, 18},                         // 225 is 45 mod 180; pitch 1.5
      {Hatch(1, false, "NET", {{{0, 0, 2}}, {{90, 0, 2}}}), 3, 25},
  };
  for (const Case& c : cases) {
    dxftest::Converted r = Convert(File(c.hatch));
    ASSERT_EQ(r.code, kDxfDone) << r.report.error;
    EXPECT_EQ(Face(r), std::make_pair(c.paint, c.pattern));
  }
  // A pattern without definition lines: the 45-degree hatch, warned.
  dxftest::Converted r = Convert(File(Hatch(1, false, "ANSI37", {})));
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_EQ(Face(r).second, 18);
  EXPECT_TRUE(Warned(r, "no definition lines"));
  // The paint pen holds the fill's exact colour, not the table's.
  DxfDoc tc = Hatch(1, true, "SOLID", {});
  DxfDoc e;
  e.Entity("SOLID").I(420, 0xF00A0A).P(10, 0, 0, 0).P(11, 1, 0, 0).P(12, 0, 1, 0);
  r = Convert(File(e));
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_EQ(Face(r).first, 3);
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "paint pen "), std::vector<std::string>{"paint pen 3 rgb 240 10 10 width 0 0 0"});
}

TEST(DxfConvert, TrueTypeAndStrokeStyles) {
  DxfFileSpec spec;
  spec.styles = {{"GOTHIC", "msgothic.ttc", 0, 1, 0, ""}, {"FACE", "arial.ttf", 0, 1, 0, "Noto Sans"}, {"SHX", "txt", 0, 0.8, 0, ""}};
  DxfDoc e;
  e.Entity("TEXT").P(10, 0, 0, 0).D(40, 5).S(7, "GOTHIC").S(1, "A");
  e.Entity("TEXT").P(10, 0, 10, 0).D(40, 5).S(7, "FACE").D(51, 15).S(1, "B");
  e.Entity("TEXT").P(10, 0, 20, 0).D(40, 5).S(7, "SHX").S(1, "C");
  e.Entity("TEXT").P(10, 0, 30, 0).D(40, 5).S(1, "D");
  dxftest::Converted r = Convert(File(e, spec));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "font "),
            (std::vector<std::string>{"font 100 TrueType \"" + U8(u8"ＭＳ ゴシック") + "\"", "font 101 TrueType \"Noto Sans\""}));
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "extended values "),
            (std::vector<std::string>{"extended values of 1: 1 0 0 0", "extended values of 2: 1 1 0 0",
                                      "extended values of 3: 0.8 0 0 0"}));
  auto font = [&](int n) {
    int16_t attr = 0;
    DrawDb_RecI16(*DrawDb_Record(r.drawing, n), 6, &attr);
    return DrawDb_FindAttr(r.drawing, attr)->v2;
  };
  EXPECT_EQ(font(1), 100);
  EXPECT_EQ(font(2), 101);
  EXPECT_EQ(font(3), 13);
  EXPECT_EQ(font(4), 13);
}

TEST(DxfConvert, LongTextsContinueAlongOneBaseLine) {
  DxfDoc e;
  e.Entity("TEXT").P(10, 0, 0, 0).D(40, 2).S(1, std::string(85, 'A') + "\x95\x5C");
  dxftest::Converted r = Convert(File(e, DxfSpec("AC1015", "ANSI_932")));
  ASSERT_EQ(r.code, kDxfDone);
  ASSERT_EQ(r.elements.size(), 2u);
  // 80 half-width characters of pitch 2 are 80 long; the rest follows on.
  EXPECT_EQ(r.elements[0], "kind 7 (text) layer 1 coord 1 attr 1: base 0 0 80 0 angle 0 text \"" + std::string(80, 'A') + "\"");
  EXPECT_EQ(r.elements[1], "kind 7 (text) layer 1 coord 1 attr 1: base 80 0 87 0 angle 0 text \"AAAAA" + U8(u8"表") + "\"");
}

TEST(DxfConvert, PolylineWidthsBecomePensOrBands) {
  DxfDoc e;
  e.Entity("LWPOLYLINE").I(90, 2).I(70, 0).D(43, 0.7).D(10, 0).D(20, 0).D(10, 10).D(20, 0);
  e.Entity("LWPOLYLINE").I(90, 2).I(70, 0).D(10, 0).D(20, 5).D(40, 0).D(41, 2).D(10, 10).D(20, 5);
  dxftest::Converted r = Convert(File(e));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  ASSERT_EQ(r.elements.size(), 2u);
  EXPECT_EQ(r.elements[0].rfind("kind 6 (face polyline) layer 1 coord 1 attr 1:", 0), 0u) << r.elements[0];
  EXPECT_EQ(r.elements[1].rfind("kind 16 (filled area)", 0), 0u) << r.elements[1];
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "pen "),
            (std::vector<std::string>{"pen 1 rgb 0 0 0 width 0.25 0 0", "pen 2 rgb 0 0 0 width 0.7 0 0"}));
}

TEST(DxfConvert, DashTablesMakeCurvesPolylines) {
  DxfFileSpec spec;
  spec.ltypes = {{"ODD", {5, -1, 1, -2}}, {"DASHED", {5, -2}}};
  spec.layers = {{"0"}};
  DxfDoc e;
  e.Entity("CIRCLE").S(6, "ODD").P(10, 0, 0, 0).D(40, 10);
  e.Entity("CIRCLE").S(6, "DASHED").P(10, 0, 0, 0).D(40, 10);
  e.Entity("LINE").S(6, "ODD").D(48, 2).P(10, 0, 0, 0).P(11, 10, 0, 0);
  dxftest::Converted r = Convert(File(e, spec));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  ASSERT_EQ(r.elements.size(), 3u);
  EXPECT_EQ(r.elements[0].rfind("kind 6 (face polyline)", 0), 0u);
  EXPECT_EQ(r.elements[1].rfind("kind 4 (circle)", 0), 0u);
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "dash pattern of 3"),
            std::vector<std::string>{"dash pattern of 3: 4 values 10 2 2 4"});
  EXPECT_EQ(dxftest::LinesStarting(r.dump, "attribute 2 "), std::vector<std::string>{"attribute 2 line 1 2 5 2 0"});
}

TEST(DxfConvert, AttributesOfInsertsAndMinsertCopies) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "TAG").I(70, 2).P(10, 0, 0, 0);
  blocks.S(0, "LINE").S(8, "0").P(10, 0, 0, 0).P(11, 1, 0, 0);
  blocks.S(0, "ATTDEF").S(8, "0").P(10, 0, 0, 0).D(40, 1).S(1, "").S(3, "?").S(2, "NAME").I(70, 0);
  blocks.S(0, "ATTDEF").S(8, "0").P(10, 0, 2, 0).D(40, 1).S(1, "K").S(3, "?").S(2, "CONST").I(70, 2).S(0, "ENDBLK");
  DxfDoc e;
  e.S(0, "INSERT").S(8, "0").I(66, 1).S(2, "TAG").P(10, 100, 0, 0);
  e.S(0, "ATTRIB").S(8, "0").P(10, 100, 5, 0).D(40, 1).S(1, "SHOWN").S(2, "NAME").I(70, 0);
  e.S(0, "ATTRIB").S(8, "0").P(10, 100, 7, 0).D(40, 1).S(1, "HIDDEN").S(2, "NAME").I(70, 1);
  e.S(0, "SEQEND").S(8, "0");
  e.S(0, "MINSERT").S(8, "0").S(2, "TAG").P(10, 0, 0, 0).I(70, 2).I(71, 2).D(44, 10).D(45, 20).D(50, 90);
  e.S(0, "ATTDEF").S(8, "0").P(10, 0, 50, 0).D(40, 1).S(1, "x").S(3, "?").S(2, "TOPTAG").I(70, 0);
  dxftest::Converted r = Convert(File(e, DxfFileSpec{}, blocks));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  std::string all = dxftest::Joined(r.elements);
  // The insert: its line, its constant definition, the visible attribute.
  EXPECT_TRUE(HasLine(r.drawing, 100, 0, 101, 0)) << all;
  EXPECT_NE(all.find("text \"K\""), std::string::npos);
  EXPECT_NE(all.find("text \"SHOWN\""), std::string::npos);
  EXPECT_EQ(all.find("HIDDEN"), std::string::npos);
  // Four copies, along the insert's own turned axes: columns up, rows to the left.
  EXPECT_TRUE(HasLine(r.drawing, 0, 0, 0, 1)) << all;
  EXPECT_TRUE(HasLine(r.drawing, 0, 10, 0, 11)) << all;
  EXPECT_TRUE(HasLine(r.drawing, -20, 0, -20, 1)) << all;
  EXPECT_TRUE(HasLine(r.drawing, -20, 10, -20, 11)) << all;
  EXPECT_NE(all.find("text \"TOPTAG\""), std::string::npos);
}

// Other writers save an array as an INSERT with the array's subclass: the
// counts make it an array, whatever the type's name.
TEST(DxfConvert, AnInsertWithColumnsAndRowsIsAnArray) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "DOT").I(70, 0).P(10, 0, 0, 0);
  blocks.S(0, "LINE").S(8, "0").P(10, 0, 0, 0).P(11, 1, 0, 0).S(0, "ENDBLK");
  DxfDoc e;
  e.S(0, "INSERT").S(8, "0").S(100, "AcDbEntity").S(100, "AcDbMInsertBlock").S(2, "DOT").P(10, 0, 0, 0);
  e.I(70, 3).I(71, 2).D(44, 10).D(45, 5);
  dxftest::Converted r = Convert(File(e, DxfFileSpec{}, blocks));
  ASSERT_EQ(r.code, kDxfDone) << r.report.error;
  ASSERT_EQ(r.elements.size(), 6u) << dxftest::Joined(r.elements);
  for (double x : {0, 10, 20})
    for (double y : {0, 5}) EXPECT_TRUE(HasLine(r.drawing, x, y, x + 1, y)) << x << "," << y;
}

TEST(DxfConvert, LimitsOfLayersAndAttributes) {
  DxfFileSpec spec;
  DxfDoc e;
  for (int i = 0; i < 1001; ++i) e.Entity("LINE", "L" + std::to_string(i)).P(10, 0, i, 0).P(11, 1, i, 0);
  dxftest::Converted r = Convert(File(e, spec));
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_TRUE(Warned(r, "more than 999 layers"));
  EXPECT_EQ(r.elements.back().rfind("kind 2 (line) layer 999 ", 0), 0u) << r.elements.back();
  DxfDoc t;
  for (int i = 0; i < 10050; ++i) t.Entity("TEXT").P(10, 0, i, 0).D(40, 1 + i * 0.01).S(1, "A");
  r = Convert(File(t, spec));
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_EQ(r.drawing.attrs.size(), 9999u);
  EXPECT_TRUE(Warned(r, "51 elements take the nearest attribute"));
  // Lines of one style after the table is full: each one takes the attribute
  // of the wider line ahead of the texts and is counted.
  DxfDoc u;
  u.Entity("LINE").I(370, 50).P(10, 0, -1, 0).P(11, 1, -1, 0);
  for (int i = 0; i < 9998; ++i) u.Entity("TEXT").P(10, 0, i, 0).D(40, 1 + i * 0.01).S(1, "A");
  for (int i = 0; i < 3; ++i) u.Entity("LINE").P(10, 0, i, 0).P(11, 1, i, 0);
  r = Convert(File(u, spec));
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_TRUE(Warned(r, "3 elements take the nearest attribute")) << dxftest::Joined(r.report.warnings);
}

TEST(DxfConvert, SmallFileHabits) {
  // A complete file lacking only EOF converts, warned.
  DxfDoc e;
  e.Entity("LINE").P(10, 0, 0, 0).P(11, 1, 0, 0);
  dxftest::Converted r = Convert(File(e, DxfFileSpec{}, DxfDoc(), false));
  EXPECT_EQ(r.code, kDxfDone);
  EXPECT_TRUE(Warned(r, "no EOF"));
  // Nothing to draw.
  r = Convert(File(DxfDoc()));
  EXPECT_EQ(r.code, kDxfNothing);
  // Units: inches to millimetres; an unknown unit is warned and taken as mm.
  DxfFileSpec inches;
  inches.insunits = 1;
  r = Convert(File(e, inches));
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_EQ(r.elements[0], "kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 25.4 0");
  DxfFileSpec odd;
  odd.insunits = 13;
  r = Convert(File(e, odd));
  EXPECT_TRUE(Warned(r, "$INSUNITS"));
  // Survey coordinates: a text along x comes out along y, read from the other
  // side, glyphs upright; off angle 0 every character takes a full pitch.
  DxfDoc t;
  t.Entity("TEXT").P(10, 100, 10, 0).D(40, 10).S(1, "AB");
  DxfConvertOptions survey;
  survey.survey = true;
  r = Convert(File(t), survey);
  ASSERT_EQ(r.code, kDxfDone);
  EXPECT_EQ(r.elements[0], "kind 7 (text) layer 1 coord 1 attr 1: base 10 120 10 100 angle 0 text \"AB\"");
}

}  // namespace
