// Each fixture through vekdxf, `vekdb check` and `vekdb dump`, the elements
// compared line by line with values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "outside/xchgcad/tests/dxf_fixture.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {


// If conversion fails, check, dump and elements keep their defaults, because RunVekdxf returns
// early.
struct Result {
  progrun::Outcome conv, check, dump;
  std::vector<std::string> elements;
};

// The input and output are named after `name` in the test directory, so a later call with the same
// name overwrites the earlier files. The command line is "-f", then the extra args, then the
// input, then the output.
Result RunVekdxf(const std::string& name, const std::string& bytes, std::vector<std::string> args = {}) {
  const std::string in = dxftest::Dir() + "/" + name + ".dxf", out = dxftest::Dir() + "/" + name + ".DRW";
  dxftest::WriteFile(in, bytes);
  Result r;
  args.insert(args.begin(), "-f");
  args.push_back(in);
  args.push_back(out);
  r.conv = dxftest::Run("vekdxf", args);
  // The check and dump steps are skipped once conversion fails, so they never run on an output
  // that was not written.
  if (r.conv.code != 0) return r;
  r.check = dxftest::Run("vekdb", {"check", out});
  r.dump = dxftest::Run("vekdb", {"dump", out});
  r.elements = dxftest::ElementLines(r.dump.out);
  return r;
}


// Words compared exactly, numbers within 1e-6.
void ExpectLine(const std::string& got, const std::string& want) {
  // Both lines are split on whitespace and compared token by token.
  std::istringstream g(got), w(want);
  std::string a, b;
  while (true) {
    bool ga = static_cast<bool>(g >> a), wb = static_cast<bool>(w >> b);
    // Once either stream runs out, the line passes only if both ran out together, so a missing or
    // extra word fails.
    if (!ga || !wb) {
      EXPECT_EQ(ga, wb) << "got: " << got << "\nwant: " << want;
      return;
    }
    char* ea = nullptr;
    char* eb = nullptr;
    std::string na = a, nb = b;
    // Leading '(' and trailing ')' or ':' are stripped from copies only, so "(10" and "0)" compare
    // as numbers while a word mismatch still reports the untouched tokens.
    for (std::string* s : {&na, &nb}) {
      while (!s->empty() && (s->front() == '(')) s->erase(0, 1);
      while (!s->empty() && (s->back() == ')' || s->back() == ':')) s->pop_back();
    }
    double x = std::strtod(na.c_str(), &ea), y = std::strtod(nb.c_str(), &eb);
    // Tokens count as numbers only if strtod consumes the whole of both; "kind" stops strtod at
    // its first letter and is compared as a word. A token left empty by stripping, such as ":", is
    // also compared as a word.
    if (!na.empty() && !nb.empty() && *ea == 0 && *eb == 0) {
      EXPECT_NEAR(x, y, 1e-6) << "got: " << got << "\nwant: " << want;
    } else if (a != b) {
      // The first differing word ends the check of this line, so one failure is reported per line.
      ADD_FAILURE() << "got: " << got << "\nwant: " << want;
      return;
    }
  }
}

// A failed conversion or a count mismatch stops the test, since lines compared at the wrong index
// would give misleading failures. A failing `vekdb check` is reported but does not stop the test.
void ExpectElements(const Result& r, const std::vector<std::string>& want) {
  ASSERT_EQ(r.conv.code, 0) << r.conv.err;
  EXPECT_EQ(r.check.code, 0) << r.check.out << r.check.err;
  ASSERT_EQ(r.elements.size(), want.size()) << dxftest::Joined(r.elements);
  for (size_t i = 0; i < want.size(); ++i) ExpectLine(r.elements[i], want[i]);
}

TEST(DxfMappingIntegration, EveryRowOfTheTable) {
  struct Row {
    const char* name;
    DxfDoc entities;
    std::vector<std::string> want;
  };
  std::vector<Row> rows;
  // The returned reference points into `rows`, and a later push_back may reallocate the vector.
  // Each chain or block must therefore finish with its DxfDoc before `row` is called again.
  auto row = [&](const char* name, std::vector<std::string> want) -> DxfDoc& {
    rows.push_back({name, DxfDoc(), std::move(want)});
    rows.back().entities.SetHandles(true);
    return rows.back().entities;
  };
  row("line", {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 5"}).Entity("LINE").P(10, 0, 0, 0).P(11, 10, 5, 0);
  // An arc of radius 10 from 0° to 180°: its start (10, 0), its middle (0, 10) and its end (-10,
  // 0).
  row("arc", {"kind 3 (arc) layer 1 coord 1 attr 1: through 10 0 0 10 -10 0"})
      .Entity("ARC").P(10, 0, 0, 0).D(40, 10).D(50, 0).D(51, 180);
  // The extrusion (0, 0, -1) negates x. The centre (50, 50) becomes (-50, 50), and the start, 45°
  // middle and end points (70, 50), (64.1421, 64.1421) and (50, 70) become (-70, 50), (-64.1421,
  // 64.1421) and (-50, 70).
  row("arc -Z", {"kind 3 (arc) layer 1 coord 1 attr 1: through -70 50 -64.1421 64.1421 -50 70"})
      .Entity("ARC").P(10, 50, 50, 0).D(40, 20).D(50, 0).D(51, 90).P(210, 0, 0, -1);
  // From 30° to 390° is a full turn, so the arc is written as a circle.
  row("full arc", {"kind 4 (circle) layer 1 coord 1 attr 1: centre 1 2 radius 3"})
      .Entity("ARC").P(10, 1, 2, 0).D(40, 3).D(50, 30).D(51, 390);
  row("circle", {"kind 4 (circle) layer 1 coord 1 attr 1: centre 5 5 radius 2"}).Entity("CIRCLE").P(10, 5, 5, 0).D(40, 2);
  // A full ellipse from 0 to 2π, major axis 100 and ratio 0.5, is expected as a 9-node spline.
  row("ellipse", {"kind 17 (spline) layer 1 coord 1 attr 1: 9 nodes"})
      .Entity("ELLIPSE").P(10, 0, 0, 0).P(11, 100, 0, 0).D(40, 0.5).D(41, 0).D(42, 6.283185307179586);
  // The polyline is closed (70 = 1), and bulge 1 on the second vertex makes a half circle from
  // (10, 0) to (20, 0) about (15, 0) with radius 5. It passes through (15, -5), and the straight
  // runs on either side become separate polylines.
  row("lwpolyline", {"kind 6 (face polyline) layer 1 coord 1 attr 1: face 0 points (0 0) (10 0)",
                     "kind 3 (arc) layer 1 coord 1 attr 1: through 10 0 15 -5 20 0",
                     "kind 6 (face polyline) layer 1 coord 1 attr 1: face 0 points (20 0) (20 10) (0 0)"})
      .Entity("LWPOLYLINE").I(90, 4).I(70, 1).D(10, 0).D(20, 0).D(10, 10).D(20, 0).D(42, 1).D(10, 20).D(20, 0).D(10, 20).D(20, 10);
  // Degree 3, four control points and clamped knots 0 0 0 0 1 1 1 1 form one cubic span, which is
  // expected as 2 nodes.
  row("spline", {"kind 17 (spline) layer 1 coord 1 attr 1: 2 nodes"})
      .Entity("SPLINE").I(70, 8).I(71, 3).I(72, 8).I(73, 4).D(40, 0).D(40, 0).D(40, 0).D(40, 0).D(40, 1).D(40, 1).D(40, 1).D(40, 1)
      .P(10, 0, 0, 0).P(10, 10, 10, 0).P(10, 20, 10, 0).P(10, 30, 0, 0);
  row("point", {"kind 1 (point) layer 1 coord 1 attr 1: at 3 4"}).Entity("POINT").P(10, 3, 4, 0);
  // SOLID corners are given in Z order (third and fourth swapped against the outline), and the
  // result is one filled area of 4 segments.
  row("solid", {"kind 16 (filled area) layer 1 coord 1 attr 1: face 2 mode 4 4 segments"})
      .Entity("SOLID").P(10, 0, 0, 0).P(11, 10, 0, 0).P(12, 0, 10, 0).P(13, 10, 10, 0);
  // Flag 2 hides the second edge, (10, 0) to (10, 10), so only the other three edges come out as
  // lines.
  row("3dface", {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 0", "kind 2 (line) layer 1 coord 1 attr 1: from 10 10 to 0 10",
                 "kind 2 (line) layer 1 coord 1 attr 1: from 0 10 to 0 0"})
      .Entity("3DFACE").P(10, 0, 0, 0).P(11, 10, 0, 0).P(12, 10, 10, 0).P(13, 0, 10, 0).I(70, 2);
  // The base line runs 25 long, 5 characters at half the height of 10 each; the MTEXT and 表 cases
  // count a wide character as a full height.
  row("text", {"kind 7 (text) layer 1 coord 1 attr 1: base 10 20 35 20 angle 0 text \"HELLO\""})
      .Entity("TEXT").P(10, 10, 20, 0).D(40, 10).S(1, "HELLO");
  // With 71 = 1 the leader keeps its arrow, and all three vertices are kept.
  row("leader", {"kind 10 (leader) layer 1 coord 1 attr 1: arrow 2 points (0 0) (10 10) (20 10)"})
      .Entity("LEADER").S(3, "STANDARD").I(71, 1).I(76, 3).P(10, 0, 0, 0).P(10, 10, 10, 0).P(10, 20, 10, 0);
  // With 71 = 0 there is no arrow, so the leader becomes a plain polyline.
  row("leader without arrow", {"kind 6 (face polyline) layer 1 coord 1 attr 1: face 0 points (0 0) (10 10)"})
      .Entity("LEADER").I(71, 0).I(76, 2).P(10, 0, 0, 0).P(10, 10, 10, 0);
  {
    // The leader line (0, 0), (10, 10) is joined to its landing point (20, 10). The text location
    // (22, 12.5) is its top, and the base lies one text height of 2.5 lower at y 10.
    DxfDoc& e = row("multileader", {"kind 10 (leader) layer 1 coord 1 attr 1: arrow 2 points (0 0) (10 10) (20 10)",
                                    "kind 7 (text) layer 1 coord 1 attr 3: base 22 10 32 10 angle 0 text \"NOTE\""});
    e.Entity("MULTILEADER").S(100, "AcDbMLeader").I(270, 2).S(300, "CONTEXT_DATA{").D(40, 1).P(10, 22, 12.5, 0);
    e.D(41, 5).D(140, 2.5).D(145, 1).I(174, 1).I(175, 1).I(176, 0).I(177, 0).I(290, 1).S(304, "NOTE");
    e.P(11, 1, 0, 0).S(340, "11").D(42, 0).D(43, 0).D(44, 0).D(45, 1).I(170, 1).I(90, 0).I(171, 1).I(172, 5);
    e.P(12, 22, 15, 0).P(13, 1, 0, 0).D(46, 0).I(291, 0).I(292, 0).I(173, 0).I(293, 0).D(141, 0).D(142, 0).D(143, 0).I(295, 0);
    e.I(296, 0).P(110, 0, 0, 0).P(111, 1, 0, 0).P(112, 0, 1, 0).I(297, 0);
    e.S(302, "LEADER{").I(290, 1).I(291, 1).P(10, 20, 10, 0).P(11, 1, 0, 0).I(90, 0).D(40, 2);
    e.S(304, "LEADER_LINE{").P(10, 0, 0, 0).P(10, 10, 10, 0).I(91, 0).S(305, "}").I(271, 0).S(303, "}").I(272, 9).I(273, 9);
    e.S(301, "}").I(340, 0).I(90, 0).I(170, 1).I(91, 0).I(171, 0).I(290, 0);
  }
  // The face record 1, 2, -3, 4 hides the edge that starts at the negative index 3, so three edges
  // remain: 1–2, 2–3 and 4–1.
  row("polyface", {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 0", "kind 2 (line) layer 1 coord 1 attr 1: from 10 0 to 10 10",
                   "kind 2 (line) layer 1 coord 1 attr 1: from 0 10 to 0 0"})
      .Entity("POLYLINE").I(66, 1).P(10, 0, 0, 0).I(70, 64).I(71, 3).I(72, 1)
      .Entity("VERTEX").P(10, 0, 0, 0).I(70, 192).Entity("VERTEX").P(10, 10, 0, 0).I(70, 192)
      .Entity("VERTEX").P(10, 10, 10, 0).I(70, 192).Entity("VERTEX").P(10, 0, 10, 0).I(70, 192)
      .Entity("VERTEX").P(10, 0, 0, 0).I(70, 128).I(71, 1).I(72, 2).I(73, -3).I(74, 4)
      .Entity("SEQEND");
  // Bulge 1 on the first vertex makes a half circle from (0, 0) to (10, 0) through (5, -5). The
  // rest of the closed outline returns to (0, 0) as one polyline.
  row("2d polyline", {"kind 3 (arc) layer 1 coord 1 attr 1: through 0 0 5 -5 10 0",
                      "kind 6 (face polyline) layer 1 coord 1 attr 1: face 0 points (10 0) (10 10) (0 0)"})
      .Entity("POLYLINE").I(66, 1).P(10, 0, 0, 0).I(70, 1)
      .Entity("VERTEX").P(10, 0, 0, 0).D(42, 1).Entity("VERTEX").P(10, 10, 0, 0).Entity("VERTEX").P(10, 10, 10, 0)
      .Entity("SEQEND");
  // A 2 x 2 mesh (flag 16, M = 2, N = 2) with vertices in row order. The expected lines are the
  // two edges along each row, (0, 0)–(0, 10) and (10, 0)–(10, 10), and the two edges across, (0,
  // 0)–(10, 0) and (0, 10)–(10, 10).
  row("polygon mesh", {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 0 10", "kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 0",
                       "kind 2 (line) layer 1 coord 1 attr 1: from 0 10 to 10 10", "kind 2 (line) layer 1 coord 1 attr 1: from 10 0 to 10 10"})
      .Entity("POLYLINE").I(66, 1).P(10, 0, 0, 0).I(70, 16).I(71, 2).I(72, 2)
      .Entity("VERTEX").P(10, 0, 0, 0).I(70, 64).Entity("VERTEX").P(10, 0, 10, 0).I(70, 64)
      .Entity("VERTEX").P(10, 10, 0, 0).I(70, 64).Entity("VERTEX").P(10, 10, 10, 0).I(70, 64)
      .Entity("SEQEND");
  // A TRACE, like a SOLID, is expected as one filled area of 4 segments.
  row("trace", {"kind 16 (filled area) layer 1 coord 1 attr 1: face 2 mode 4 4 segments"})
      .Entity("TRACE").P(10, 0, 0, 0).P(11, 10, 0, 0).P(12, 0, 1, 0).P(13, 10, 1, 0);
  {
    // The bounded line spans x 0..10. The infinite XLINE through (3, 0) is cut to that range, and
    // the RAY from (4, 0) runs up to x 10.
    DxfDoc& e = row("xline", {"kind 2 (line) layer 1 coord 1 attr 1: from 0 -5 to 10 5", "kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 10 0",
                              "kind 2 (line) layer 1 coord 1 attr 1: from 4 0 to 10 0"});
    e.Entity("LINE").P(10, 0, -5, 0).P(11, 10, 5, 0);
    e.Entity("XLINE").P(10, 3, 0, 0).P(11, 1, 0, 0);
    e.Entity("RAY").P(10, 4, 0, 0).P(11, 1, 0, 0);
  }
  // Each row is converted as its own file under the shared name "row", and SCOPED_TRACE names the
  // row that fails.
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectElements(RunVekdxf("row", DxfFileText(r.entities)), r.want);
  }
}

// The mode and size go into the header as $PDMODE and $PDSIZE. Mode 1 yields nothing, mode 3 draws
// a cross of half-size 1, and mode 35 adds a circle of radius 1.
TEST(DxfMappingIntegration, PointModesAndSizes) {
  // A point at (50, 50) beside a line spanning 100 high; the mark's size is
  // the attribute's fourth value.
  struct Case {
    int mode;
    double size;
    std::vector<std::string> want;  // the point's elements
    const char* attribute;
  } cases[] = {
      {0, 2, {"kind 1 (point) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 point 1 0 0 0 0"},
      {1, 2, {}, nullptr},
      {2, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 15 2 0 0"},
      {33, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 2 2 0 0"},
      {32, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 3 2 0 0"},
      {34, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 6 2 0 0"},
      {64, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 10 2 0 0"},
      {66, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 11 2 0 0"},
      {67, 2, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 12 2 0 0"},
      {2, 0, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 15 5 0 0"},     // 5 % of 100
      {2, -10, {"kind 9 (mark) layer 1 coord 1 attr 2: at 50 50"}, "attribute 2 mark 1 15 10 0 0"},  // 10 % of 100
      {3, 2, {"kind 2 (line) layer 1 coord 1 attr 1: from 49 49 to 51 51", "kind 2 (line) layer 1 coord 1 attr 1: from 49 51 to 51 49"},
       nullptr},
      {35, 2, {"kind 2 (line) layer 1 coord 1 attr 1: from 49 49 to 51 51", "kind 2 (line) layer 1 coord 1 attr 1: from 49 51 to 51 49",
               "kind 4 (circle) layer 1 coord 1 attr 1: centre 50 50 radius 1"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DxfFileSpec spec;
    spec.vars = {{"$PDMODE", c.mode}, {"$PDSIZE", c.size}};
    DxfDoc e;
    e.SetHandles(true);
    e.Entity("LINE").P(10, 0, 0, 0).P(11, 100, 100, 0);
    e.Entity("POINT").P(10, 50, 50, 0);
    // The line always comes first, and the point's elements, if any, follow it.
    std::vector<std::string> want = {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 100 100"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    Result r = RunVekdxf("point", DxfFileText(e, DxfDoc(), spec));
    ExpectElements(r, want);
    // The dump attribute line is checked only for cases that name one.
    if (c.attribute) {
      EXPECT_EQ(dxftest::LinesStarting(r.dump.out, "attribute 2 "), std::vector<std::string>{c.attribute});
    }
  }
}

// B's line (0, 0)–(1, 0) is inserted at (10, 0), scaled 2 and turned 90°, giving (10, 0)–(10, 2).
// A is then inserted at (100, 100) scaled 3, giving (130, 100)–(130, 106), and only that one line
// is expected.
TEST(DxfMappingIntegration, NestedBlocksAreOneLine) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "B").I(70, 0).P(10, 0, 0, 0);
  blocks.S(0, "LINE").S(8, "0").P(10, 0, 0, 0).P(11, 1, 0, 0).S(0, "ENDBLK");
  blocks.S(0, "BLOCK").S(8, "0").S(2, "A").I(70, 0).P(10, 0, 0, 0);
  blocks.S(0, "INSERT").S(8, "0").S(2, "B").P(10, 10, 0, 0).D(41, 2).D(42, 2).D(43, 2).D(50, 90).S(0, "ENDBLK");
  DxfDoc e;
  e.S(0, "INSERT").S(8, "0").S(2, "A").P(10, 100, 100, 0).D(41, 3).D(42, 3).D(43, 3);
  ExpectElements(RunVekdxf("nested", DxfFileText(e, blocks)), {"kind 2 (line) layer 1 coord 1 attr 1: from 130 100 to 130 106"});
}

// The dimension naming block *D1 draws that block's line. The one without group 2 is skipped with
// a "without its block" message on stderr.
TEST(DxfMappingIntegration, DimensionsExpandTheirBlock) {
  DxfDoc blocks;
  blocks.S(0, "BLOCK").S(8, "0").S(2, "*D1").I(70, 1).P(10, 0, 0, 0);
  blocks.S(0, "LINE").S(8, "0").P(10, 0, 0, 0).P(11, 50, 0, 0).S(0, "ENDBLK");
  DxfDoc e;
  e.S(0, "DIMENSION").S(8, "0").S(2, "*D1").P(10, 50, 0, 0).I(70, 0);
  e.S(0, "DIMENSION").S(8, "0").P(10, 50, 0, 0).I(70, 0);  // no block: skipped
  Result r = RunVekdxf("dim", DxfFileText(e, blocks));
  ExpectElements(r, {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 50 0"});
  EXPECT_NE(r.conv.err.find("without its block"), std::string::npos) << r.conv.err;
}

// The outer boundary is a polyline square of 100, and the inner path is four line edges around
// 40..60. Together they give one filled area with one hole of 4 segments.
TEST(DxfMappingIntegration, SquareHatchWithASquareHole) {
  DxfDoc e;
  e.SetHandles(true);
  e.Entity("HATCH").P(10, 0, 0, 0).P(210, 0, 0, 1).S(2, "SOLID").I(70, 1).I(71, 0).I(91, 2);
  e.I(92, 3).I(72, 0).I(73, 1).I(93, 4).P(10, 0, 0).P(10, 100, 0).P(10, 100, 100).P(10, 0, 100).I(97, 0);
  e.I(92, 16).I(93, 4);
  e.I(72, 1).P(10, 40, 40).P(11, 60, 40).I(72, 1).P(10, 60, 40).P(11, 60, 60);
  e.I(72, 1).P(10, 60, 60).P(11, 40, 60).I(72, 1).P(10, 40, 60).P(11, 40, 40).I(97, 0);
  e.I(75, 0).I(76, 1).I(98, 0);
  Result r = RunVekdxf("hatch", DxfFileText(e));
  ExpectElements(r, {"kind 16 (filled area) layer 1 coord 1 attr 1: face 2 mode 4 4 segments"});
  EXPECT_EQ(dxftest::LinesStarting(r.dump.out, "holes of "), std::vector<std::string>{"holes of 1: hole 1, 4 segments"});
}

// The font group is dropped, \P starts a new text element, \~ becomes a space, and \S1/2; becomes
// "1/2". The second base line is 5/3 × 10 below the first: 90 - 16.6667 = 73.3333.
TEST(DxfMappingIntegration, MtextLines) {
  DxfDoc e;
  e.SetHandles(true);
  e.Entity("MTEXT").P(10, 0, 100, 0).D(40, 10).I(71, 1).S(1, U8(u8"{\\fArial|b1;太字}\\P第2行\\~end \\S1/2;"));
  Result r = RunVekdxf("mtext", DxfFileText(e, DxfDoc(), DxfSpec("AC1032", "ANSI_1252")));
  // Top left at (0, 100): the first base line one height down, the next 5/3 of it lower.
  ExpectElements(r, {"kind 7 (text) layer 1 coord 1 attr 1: base 0 90 20 90 angle 0 text \"" + U8(u8"太字") + "\"",
                     "kind 7 (text) layer 1 coord 1 attr 1: base 0 73.3333 65 73.3333 angle 0 text \"" + U8(u8"第2行 end 1/2") + "\""});
}

// A UTF-8 file (AC1032) and a codepage file (AC1015, ANSI_932) must yield the identical text
// element.
TEST(DxfMappingIntegration, HyoFromUtf8AndAnsi932IsTheSameText) {
  DxfDoc utf8, ansi;
  utf8.SetHandles(true), ansi.SetHandles(true);
  utf8.Entity("TEXT").P(10, 0, 0, 0).D(40, 5).S(1, U8(u8"表"));
  ansi.Entity("TEXT").P(10, 0, 0, 0).D(40, 5).S(1, "\x95\x5C");
  Result a = RunVekdxf("hyo8", DxfFileText(utf8, DxfDoc(), DxfSpec("AC1032", "")));
  Result b = RunVekdxf("hyo932", DxfFileText(ansi, DxfDoc(), DxfSpec("AC1015", "ANSI_932")));
  const std::string want = "kind 7 (text) layer 1 coord 1 attr 1: base 0 0 5 0 angle 0 text \"" + U8(u8"表") + "\"";
  ExpectElements(a, {want});
  ExpectElements(b, {want});
}

// The unknown entity produces no element and is counted on stdout as "skipped: FOOBAR 1".
TEST(DxfMappingIntegration, UnknownEntitiesAreSkippedAndNamed) {
  DxfDoc e;
  e.SetHandles(true);
  e.Entity("FOOBAR").D(10, 1).D(20, 2);
  e.Entity("LINE").P(10, 0, 0, 0).P(11, 1, 1, 0);
  Result r = RunVekdxf("foobar", DxfFileText(e));
  ExpectElements(r, {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 1 1"});
  EXPECT_NE(r.conv.out.find("skipped: FOOBAR 1"), std::string::npos) << r.conv.out;
}

// The lines on FROZEN and Defpoints are dropped, yet all four layers stay defined in the dump;
// --all-layers keeps all four lines.
TEST(DxfMappingIntegration, LayersThatDoNotPlotKeepNoElements) {
  DxfFileSpec spec;
  spec.version = "AC1032";
  spec.codepage = "";
  spec.layers = {{"0"}, {U8(u8"壁")}, {"FROZEN", 7, 1}, {"Defpoints"}};
  DxfDoc e;
  e.SetHandles(true);
  e.Entity("LINE", "0").P(10, 0, 0, 0).P(11, 1, 0, 0);
  e.Entity("LINE", U8(u8"壁")).P(10, 0, 1, 0).P(11, 1, 1, 0);
  e.Entity("LINE", "FROZEN").P(10, 0, 2, 0).P(11, 1, 2, 0);
  e.Entity("LINE", "Defpoints").P(10, 0, 3, 0).P(11, 1, 3, 0);
  Result r = RunVekdxf("layers", DxfFileText(e, DxfDoc(), spec));
  ExpectElements(r, {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 1 0", "kind 2 (line) layer 2 coord 1 attr 1: from 0 1 to 1 1"});
  EXPECT_EQ(dxftest::LinesStarting(r.dump.out, "layer "),
            (std::vector<std::string>{"layer 1 defined \"0\"", "layer 2 defined \"" + U8(u8"壁") + "\"", "layer 3 defined \"FROZEN\"",
                                      "layer 4 defined \"Defpoints\""}));
  Result all = RunVekdxf("layers-all", DxfFileText(e, DxfDoc(), spec), {"--all-layers"});
  EXPECT_EQ(all.elements.size(), 4u);
}

// Pens are expected in order of first use. Colour 1 gives 255 0 0, a lineweight of 50 gives width
// 0.5 against the default 0.25, and true colour 0x123456 overrides colour 5 as 18 52 86.
TEST(DxfMappingIntegration, PensByColourAndWidth) {
  DxfDoc e;
  e.SetHandles(true);
  e.Entity("LINE").I(62, 1).I(370, 50).P(10, 0, 0, 0).P(11, 1, 0, 0);
  e.Entity("LINE").I(62, 1).P(10, 0, 1, 0).P(11, 1, 1, 0);
  e.Entity("LINE").I(62, 5).I(420, 0x123456).P(10, 0, 2, 0).P(11, 1, 2, 0);
  e.Entity("LINE").P(10, 0, 3, 0).P(11, 1, 3, 0);
  Result r = RunVekdxf("pens", DxfFileText(e));
  ASSERT_EQ(r.conv.code, 0) << r.conv.err;
  EXPECT_EQ(dxftest::LinesStarting(r.dump.out, "pen "),
            (std::vector<std::string>{"pen 1 rgb 255 0 0 width 0.25 0 0", "pen 2 rgb 255 0 0 width 0.5 0 0",
                                      "pen 3 rgb 0 0 0 width 0.25 0 0", "pen 4 rgb 18 52 86 width 0.25 0 0"}));
}

TEST(DxfMappingIntegration, PaperScaleAndSurvey) {
  DxfDoc e;
  e.SetHandles(true);
  e.Entity("LINE").P(10, 0, 0, 0).P(11, 100, 50, 0);
  // A4 landscape (297 x 210): the 100 x 50 extents fit at 2.97 and are centred.
  Result r = RunVekdxf("paper", DxfFileText(e), {"--paper", "A4"});
  ExpectElements(r, {"kind 2 (line) layer 1 coord 1 attr 1: from 0 30.75 to 297 179.25"});
  EXPECT_EQ(dxftest::LinesStarting(r.dump.out, "frame "), std::vector<std::string>{"frame 0 0 297 210"});
  EXPECT_EQ(dxftest::LinesStarting(r.dump.out, "paper "), std::vector<std::string>{"paper 0 0 297 210"});
  // Metres at 1:500 (0.002): 1000 mm per metre times 0.002.
  DxfFileSpec metres;
  // With units 6 (metres), 100 m × 1000 × 0.002 = 200 and 50 m gives 100.
  metres.insunits = 6;
  r = RunVekdxf("scale", DxfFileText(e, DxfDoc(), metres), {"--scale", "0.002"});
  ExpectElements(r, {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 200 100"});
  // With --survey, x and y swap, so (100, 50) is expected at (50, 100).
  r = RunVekdxf("survey", DxfFileText(e), {"--survey"});
  ExpectElements(r, {"kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 50 100"});
}

}  // namespace
