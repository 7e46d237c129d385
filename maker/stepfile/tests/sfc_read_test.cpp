/*
 * Tests Sfc_Read, which takes the SXF feature comments out of ISO 10303-21 text and fills an
 * SfcDrawing with a paper size, a list of drawable figures and counts of skipped and hidden
 * features. It also tests Sfc_ReadPaper, which reads only the sheet. Files come either from
 * SfcWriter or are written by hand in the forms other writers use. Each refusal case must fail
 * with a message containing given words and leave no figures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maker/stepfile/sfc_drawing.h"
#include "maker/stepfile/sfc_writer.h"

namespace {

// Sets up the definitions that figures refer to by number: layer 1 visible, layer 2 switched off,
// user colour 17 as (10, 20, 30), user width 10 as 0.3 mm and text font 1. They must come before
// the figures that use them.
SfcWriter Defined() {
  SfcWriter w;
  w.Layer("A").Layer("HIDDEN", false).UserColour(10, 20, 30).Width(0.3).TextFont("ＭＳ 明朝");
  return w;
}

TEST(SfcRead, ReadsTheDrawnFeaturesInOrderAndCountsTheRest) {
  SfcWriter w = Defined();
  // Nine features: the point marker and the sfig_org feature count as skipped, the arc on layer 2
  // counts as hidden, and five figures are left in file order.
  w.Line(1, 2, 1, 1, 2, 3, 4)
      .Feature("point_marker_feature", {"1", "1", "1", "5", "5", "0", "1"})
      .Polyline(1, 17, 10, {0, 10, 20}, {0, 5, 0})
      .Circle(1, 1, 9, 50, 60, 7)
      .Arc(2, 1, 1, 0, 0, 5, false, 0, 90)
      .Arc(1, 1, 1, 0, 0, 5, true, 0, 90)
      .Text(1, 1, 1, "表示", 5, 6, 3.5, 7, 30, 5)
      .Feature("sfig_org_feature", {"\\'F\\'", "2"})
      .Sheet(3, 1);
  SfcDrawing d;
  std::string error;
  ASSERT_TRUE(Sfc_Read(w.Bytes(), &d, &error)) << error;
  EXPECT_EQ(d.paperWidth, 420);
  EXPECT_EQ(d.paperHeight, 297);
  EXPECT_EQ(d.skipped, 2);
  EXPECT_EQ(d.hidden, 1);  // the arc on the switched-off layer
  ASSERT_EQ(d.figures.size(), 5u);

  const auto& line = std::get<SfcLine>(d.figures[0]);
  // Standard colour code 2 reads as pure red, and standard width code 1 as 0.13 mm.
  EXPECT_EQ(line.pen.colour, RGB(255, 0, 0));
  EXPECT_DOUBLE_EQ(line.pen.widthMm, 0.13);
  EXPECT_EQ(line.to.x, 3);
  EXPECT_EQ(line.to.y, 4);

  const auto& poly = std::get<SfcPolyline>(d.figures[1]);
  EXPECT_EQ(poly.pen.colour, RGB(10, 20, 30));  // the first own colour is code 17
  EXPECT_DOUBLE_EQ(poly.pen.widthMm, 0.3);      // the first own width is code 10
  ASSERT_EQ(poly.points.size(), 3u);
  EXPECT_EQ(poly.points[1].x, 10);
  EXPECT_EQ(poly.points[1].y, 5);

  const auto& circle = std::get<SfcCircle>(d.figures[2]);
  // Standard width code 9 reads as 2.0 mm.
  EXPECT_DOUBLE_EQ(circle.pen.widthMm, 2.0);
  EXPECT_EQ(circle.radius, 7);

  // A clockwise arc keeps its start and stores a negative sweep. Going clockwise from 0 down
  // through 270 to 90 covers 270 degrees, so the sweep is -270.
  const auto& cw = std::get<SfcArc>(d.figures[3]);
  EXPECT_EQ(cw.startDeg, 0);
  EXPECT_EQ(cw.sweepDeg, -270);  // clockwise from 0 round to 90

  const auto& text = std::get<SfcText>(d.figures[4]);
  EXPECT_EQ(text.text, "表示");  // "表" ends in 0x5C, which must not close the string
  EXPECT_EQ(text.font, "ＭＳ 明朝");
  // The base point and the angle are the last two values but one of the Text call; the final
  // argument is the base point code.
  EXPECT_EQ(text.basePoint, 5);
  EXPECT_EQ(text.angleDeg, 30);
  EXPECT_FALSE(text.vertical);
}

// Kinds 0 to 4 are fixed paper sizes that orientation 1 swaps: kind 0 gives 841 × 1189 or 1189 ×
// 841. Kind 9 is free paper and uses the given width and height as they are, whatever the
// orientation.
TEST(SfcRead, PapersOfTheSheetFeature) {
  struct Case {
    int kind, orient;
    double w, h, wantW, wantH;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 841, 1189}, {0, 1, 0, 0, 1189, 841}, {2, 1, 0, 0, 594, 420},
      {4, 0, 0, 0, 210, 297},  {9, 0, 123.5, 45, 123.5, 45}, {9, 1, 100, 300, 100, 300},
  };
  for (const Case& c : cases) {
    SfcWriter w;
    w.Sheet(c.kind, c.orient, c.w, c.h);
    SfcDrawing d;
    double fw = 0, fh = 0;
    std::string error;
    ASSERT_TRUE(Sfc_Read(w.Bytes(), &d, &error)) << c.kind << ": " << error;
    EXPECT_EQ(d.paperWidth, c.wantW) << c.kind << "/" << c.orient;
    EXPECT_EQ(d.paperHeight, c.wantH) << c.kind << "/" << c.orient;
    // The fast reader must agree with the full reader for each kind.
    ASSERT_TRUE(Sfc_ReadPaper(w.Bytes(), &fw, &fh, &error)) << error;
    EXPECT_EQ(fw, c.wantW);
    EXPECT_EQ(fh, c.wantH);
  }
}

// What other writers put out: bare values and lists, several instances in
// one comment, lines broken inside a list, LF line ends, '' for a quote,
// and the entity instances of a .P21 around the comments.
TEST(SfcRead, ReadsTheFormsOtherWritersUse) {
  // Leading blank space before the header, an entity instance outside the comments, two features
  // in one comment, a feature with no semicolon, a bare-number list broken as "10\n.5", '' inside
  // a string and an uppercase feature name.
  const std::string file =
      "\n  ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.));\n"
      "/*SXF\n#10 = layer_feature('L1',1);\n#20 = text_font_feature('x')\nSXF*/\n"
      "/*SXF\n#30 = polyline_feature(1,1,1,1,3,(0.0,10\n.5,20.0),\n(1,2,3))\nSXF*/\n"
      "/*SXF\n#40 = text_string_feature('1','1','1','it''s','0','0','2','0','0','0','0','1','2')\nSXF*/\n"
      "/*SXF\n#50 = DRAWING_SHEET_FEATURE('s','9','0','30','40')\nSXF*/\nENDSEC;\nEND-ISO-10303-21;\n";
  SfcDrawing d;
  std::string error;
  ASSERT_TRUE(Sfc_Read(file, &d, &error)) << error;
  // Layers, fonts and the sheet are definitions rather than figures, so only the polyline and the
  // text remain.
  ASSERT_EQ(d.figures.size(), 2u);
  const auto& poly = std::get<SfcPolyline>(d.figures[0]);
  // The two halves of the broken number join to 10.5.
  EXPECT_EQ(poly.points[1].x, 10.5);
  EXPECT_EQ(poly.points[2].y, 3);
  const auto& text = std::get<SfcText>(d.figures[1]);
  EXPECT_EQ(text.text, "it's");
  // The last text value, 2, is the direction that marks the text as vertical.
  EXPECT_TRUE(text.vertical);
  EXPECT_EQ(d.paperWidth, 30);
}

// One refusal case: a label, the file text and a part that the error message must contain.
struct Refusal {
  const char* what;
  std::string file;
  const char* words;
};

// Adds only the framing lines the reader requires around the given feature comments.
std::string Framed(const std::string& features) {
  return "ISO-10303-21;\nDATA;\n" + features + "ENDSEC;\n";
}
// Surrounds one feature with layer 1, font 1 and a kind-4 sheet, so a refusal can only come from
// that feature.
std::string One(const std::string& feature) {
  return Framed("/*SXF\n#1 = layer_feature('A','1')\nSXF*/\n/*SXF\n#2 = text_font_feature('f')\nSXF*/\n"
                "/*SXF\n" + feature + "\nSXF*/\n/*SXF\n#9 = drawing_sheet_feature('s','4','0','0','0')\nSXF*/\n");
}

// n comma-separated ones: Ones(3) is "1,1,1".
std::string Ones(int n) {
  std::string s = "1";
  for (int i = 1; i < n; ++i) s += ",1";
  return s;
}

TEST(SfcRead, RefusesFaultyFilesSayingWhy) {
  // One byte more than the 1024-byte limit that the "long text" message names.
  const std::string big(1025, 'x');
  // Most cases break one rule of one feature. "no layer" uses layer 2, which One leaves undefined.
  // Code 17 and code 10 have no user definition there. 2000000 is beyond the coordinate range.
  // "count too big" gives 3 for two-point lists. Paper kind 5 is unknown. Free paper of width 0 is
  // refused.
  const Refusal cases[] = {
      {"no framing", "/*SXF\n#9 = drawing_sheet_feature('s','4','0','0','0')\nSXF*/\n", "not an ISO 10303-21"},
      {"no sheet", Framed(""), "no sheet feature"},
      {"two sheets", One("#3 = drawing_sheet_feature('s','3','0','0','0')"), "second sheet"},
      {"open comment", Framed("/*SXF\n#9 = drawing_sheet_feature('s','4','0','0','0')\n"), "not closed"},
      {"open string", One("#3 = layer_feature('A','1)"), "not closed"},
      {"open list", One("#3 = polyline_feature(1,1,1,1,2,(0,1,(0,1))"), "nest"},
      {"cut list", One("#3 = polyline_feature('1','1','1','1','2','(0,1','(0,1)')"), "coordinate lists"},
      {"nested list", One("#3 = polyline_feature(1,1,1,1,2,((0,1)),(0,1))"), "nest"},
      {"no number", One("line_feature('1','1','1','1','0','0','1','1')"), "'#'"},
      {"no brackets", One("#3 = line_feature"), "'('"},
      {"wrong arity", One("#3 = line_feature('1','1','1','1','0','0','1')"), "8 parameters"},
      {"no layer", One("#3 = line_feature('2','1','1','1','0','0','1','1')"), "layer"},
      {"layer 0", One("#3 = line_feature('0','1','1','1','0','0','1','1')"), "layer"},
      {"own colour undefined", One("#3 = line_feature('1','17','1','1','0','0','1','1')"), "colour"},
      {"own width undefined", One("#3 = line_feature('1','1','1','10','0','0','1','1')"), "width"},
      {"own line type undefined", One("#3 = line_feature('1','1','17','1','0','0','1','1')"), "line type"},
      {"NaN", One("#3 = line_feature('1','1','1','1','nan','0','1','1')"), "coordinate"},
      {"infinity", One("#3 = line_feature('1','1','1','1','0','1e400','1','1')"), "coordinate"},
      {"far away", One("#3 = line_feature('1','1','1','1','0','0','2000000','1')"), "coordinate"},
      {"trailing junk", One("#3 = line_feature('1','1','1','1','0','0','1x','1')"), "coordinate"},
      {"count too big", One("#3 = polyline_feature('1','1','1','1','3','(0,1)','(0,1)')"), "point count"},
      {"count huge", One("#3 = polyline_feature('1','1','1','1','999999','(0,1)','(0,1)')"), "point count"},
      {"count too small", One("#3 = polyline_feature('1','1','1','1','1','(0)','(0)')"), "point count"},
      {"radius 0", One("#3 = circle_feature('1','1','1','1','0','0','0')"), "radius"},
      {"arc direction", One("#3 = arc_feature('1','1','1','1','0','0','1','2','0','90')"), "direction"},
      {"base point", One("#3 = text_string_feature('1','1','1','t','0','0','2','0','0','0','0','10','1')"), "base point"},
      {"font 0", One("#3 = text_string_feature('1','1','0','t','0','0','2','0','0','0','0','1','1')"), "font"},
      {"text height 0", One("#3 = text_string_feature('1','1','1','t','0','0','0','0','0','0','0','1','1')"), "height"},
      {"long text", One("#3 = text_string_feature('1','1','1','" + big + "','0','0','2','0','0','0','0','1','1')"),
       "1024 bytes"},
      {"paper kind", Framed("/*SXF\n#9 = drawing_sheet_feature('s','5','0','0','0')\nSXF*/\n"), "paper kind"},
      {"free paper 0", Framed("/*SXF\n#9 = drawing_sheet_feature('s','9','0','0','10')\nSXF*/\n"), "free paper"},
      {"colour part", One("#3 = user_defined_colour_feature('1','256','0')"), "0..255"},
      {"unknown colour", One("#3 = pre_defined_colour_feature('ochre')"), "standard colour"},
      {"too many params", One("#3 = point_marker_feature(" + Ones(65) + ")"),
       "parameter"},
  };
  // A refused file must leave the figure list empty, not half filled.
  for (const Refusal& c : cases) {
    SfcDrawing d;
    std::string error;
    EXPECT_FALSE(Sfc_Read(c.file, &d, &error)) << c.what;
    EXPECT_NE(error.find(c.words), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(d.figures.empty()) << c.what;
  }
}

// The fast reader checks the sheet as the full reader does, and it refuses a file with no sheet,
// bytes that are not ISO 10303-21 and a 1e9-wide free paper.
TEST(SfcRead, FastPaperReadRefusesWhatTheReaderRefusesOfTheSheet) {
  double w = 1, h = 2;
  std::string error;
  EXPECT_FALSE(Sfc_ReadPaper(Framed(""), &w, &h, &error));
  EXPECT_FALSE(Sfc_ReadPaper("PK\x03\x04 not a drawing", &w, &h, &error));
  EXPECT_FALSE(Sfc_ReadPaper(Framed("/*SXF\n#9 = drawing_sheet_feature('s','9','0','1e9','10')\nSXF*/\n"), &w,
                             &h, &error));
  // None of the three refusals wrote an output.
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 2);
  // A drawn feature that the full reader would refuse does not stop it.
  ASSERT_TRUE(Sfc_ReadPaper(One("#3 = line_feature('7','1','1','1','0','0','1','1')"), &w, &h, &error)) << error;
  EXPECT_EQ(w, 210);
  EXPECT_EQ(h, 297);
}

}  // namespace
