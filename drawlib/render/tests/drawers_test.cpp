/*
 * Tests Render_Element's drawers through a RecordingSink, which logs each primitive call with its
 * numbers and text. Records are built with Rec and wrapped with View. Attributes, arrows, group
 * sources and symbol tables are attached to the view or set globally before drawing. The sink's
 * mutable detail switches the choices under test: clothoid stepping, spline pieces, line-symbol
 * order and band. Tests that install symbol tables reset them to null before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drawlib/geometry/curves.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/recording_sink.h"
#include "drawlib/render/record_fields.h"
#include "drawlib/render/tests/element_fixture.h"
#include "drawlib/symbol_writer.h"
#include "toolframe/tests/temp_root.h"

using namespace rendertest;

namespace {

// True when any recorded number is NaN or infinite.
bool AnyNaN(const RecordingSink& sink) {
  for (const RecordedCall& c : sink.calls())
    for (double v : c.v)
      if (!std::isfinite(v)) return true;
  return false;
}

// A record exactly as long as its kind needs: Render_FixedLength bytes in all. Kinds 6 and 10 have
// no fixed length and take a leading 1 and two points instead.
DrawDbBytes Full(int kind) {
  switch (kind) {
    case 6: case 10: return Rec(kind).I16(1).F64(0).F64(0).F64(10).F64(0).Bytes();
    default: {
      DrawDbRecordBuilder b = Rec(kind);
      b.Zeros(Render_FixedLength(kind) - 8);
      return b.Bytes();
    }
  }
}

}  // namespace

TEST(Drawers, RecordsShorterThanTheirKindsFieldsAreNotDrawn) {
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20}) {
    DrawDbBytes whole = Full(kind);
    RecordingSink sink;
    Render_Element(View(whole), sink);
    EXPECT_FALSE(sink.calls().empty()) << kind;
    // One byte short of its kind's fields, the record must send nothing to the sink.
    DrawDbBytes cut(whole.begin(), whole.end() - 1);
    sink.Clear();
    Render_Element(View(cut), sink);
    EXPECT_TRUE(sink.calls().empty()) << kind;
  }
  // These kinds draw nothing on their own here, even with 100 bytes of room; this includes the
  // negated -2 and the group kind 13.
  for (int kind : {-2, 0, 13, 14, 15, 21}) {
    DrawDbBytes r = Rec(kind).Zeros(100).Bytes();
    RecordingSink sink;
    Render_Element(View(r), sink);
    EXPECT_TRUE(sink.calls().empty()) << kind;
  }
}

TEST(Drawers, PlainKindsGiveTheirPrimitives) {
  RecordingSink sink;
  DrawDbBytes line = Rec(2).F64(1).F64(2).F64(3).F64(4).Bytes();
  DrawDbBytes arc = Rec(3).F64(0).F64(0).F64(1).F64(1).F64(2).F64(0).Bytes();
  DrawDbBytes circle = Rec(5).I16(7).F64(5).F64(6).F64(2.5).Bytes();
  DrawDbBytes poly = Rec(6).I16(7).F64(0).F64(0).F64(1).F64(0).F64(1).F64(1).Bytes();
  DrawDbBytes image = Rec(20).Zeros(327 - 8).Bytes();
  for (const DrawDbBytes* r : {&line, &arc, &circle, &poly, &image}) Render_Element(View(*r), sink);
  // Each element sits between begin and end, with the record kind as begin's second number. Lines
  // and polylines are logged as poly with the role line. The image is logged with its record
  // length, 327.
  EXPECT_EQ(sink.Text(),
            "begin 1.0000 2.0000 1.0000 0.0000\n"
            "poly 1.0000 2.0000 3.0000 4.0000 line\n"
            "end\n"
            "begin 1.0000 3.0000 1.0000 0.0000\n"
            "arc3 0.0000 0.0000 1.0000 1.0000 2.0000 0.0000\n"
            "end\n"
            "begin 1.0000 5.0000 1.0000 0.0000\n"
            "circle 5.0000 6.0000 2.5000\n"
            "end\n"
            "begin 1.0000 6.0000 1.0000 0.0000\n"
            "poly 0.0000 0.0000 1.0000 0.0000 1.0000 1.0000 line\n"
            "end\n"
            "begin 1.0000 20.0000 1.0000 0.0000\n"
            "image 327.0000 0.0000\n"
            "end\n");
}

TEST(Drawers, LineSymbolWithoutItsTableIsAPlainLine) {
  // Clears both global tables so kind -4 finds no pattern and falls back to a plain line.
  Render_SetSymbolTables(nullptr, nullptr);
  DrawDbBytes line = Rec(2).F64(0).F64(0).F64(30).F64(0).Bytes();
  RenderAttr attr;
  attr.kind = kRenderAttrLine;
  attr.line_kind = -4;
  ElementView v = View(line);
  v.attr = &attr;
  RecordingSink sink;
  Render_Element(v, sink);
  ASSERT_EQ(sink.Of("poly").size(), 1u);
  EXPECT_EQ(sink.Of("poly")[0].text, "line");
}

TEST(Drawers, LeaderWithARepeatedFirstPointDrawsWithoutNaN) {
  // The first two points of the leader coincide, so the start head has no direction; every number
  // must still be finite.
  DrawDbBytes leader = Rec(10).I16(2).F64(5).F64(5).F64(5).F64(5).F64(20).F64(5).Bytes();
  RenderAttr arrow = Arrow(4, 3, 10);
  ElementView v = View(leader);
  v.arrow = &arrow;
  RecordingSink sink;
  Render_Element(v, sink);
  EXPECT_FALSE(AnyNaN(sink)) << sink.Text();
  auto polys = sink.Of("poly");
  ASSERT_EQ(polys.size(), 2u);  // the (empty) first segment, then the rest
  // The second poly carries the rest of the leader, from the repeated point on to (20, 5).
  EXPECT_EQ(polys[1].v, (std::vector<double>{5, 5, 20, 5}));
}

TEST(Drawers, ArrowheadsBelowTheThresholdLeaveTheLine) {
  DrawDbBytes rec = Rec(11).I16(2).F64(0).F64(0).F64(100).F64(0).Bytes();
  RenderAttr arrow = Arrow(4, 3, 2);  // 2 units at the default 3-unit threshold
  ElementView v = View(rec);
  v.arrow = &arrow;
  RecordingSink sink;
  Render_Element(v, sink);
  // At size 2 only the line is drawn.
  EXPECT_EQ(sink.Of("poly").size(), 1u);
  arrow.size = 4;
  sink.Clear();
  Render_Element(v, sink);
  EXPECT_EQ(sink.Of("poly").size(), 7u);  // line and three strokes at each end
}

TEST(Drawers, MirrorSwapsOneSidedArrowheads) {
  DrawDbBytes rec = Rec(11).I16(2).F64(0).F64(0).F64(100).F64(0).Bytes();
  struct Case {
    int kind, code;
    // The head stays at its end; mirrored, it shows on the other side.
    bool near_start_plain, near_start_mirror;
    int side_plain, side_mirror;  // sign of y of its first stroke
  } cases[] = {{5, 1, true, true, 1, -1}, {1, 1, true, true, 1, -1}, {7, 2, false, false, 1, -1}};
  for (const Case& c : cases) {
    for (int mirror = 0; mirror < 2; ++mirror) {
      RenderAttr arrow = Arrow(c.kind, c.code, 10);
      ElementView v = View(rec);
      v.arrow = &arrow;
      RecordingSink sink;
      sink.mutableDetail().mirror = mirror;
      Render_Element(v, sink);
      auto polys = sink.Of("poly");
      ASSERT_GE(polys.size(), 2u) << c.kind;
      const RecordedCall& head = polys[1];
      EXPECT_EQ(head.text, "arrow");
      bool near_start = head.v[0] < 50;
      EXPECT_EQ(near_start, mirror ? c.near_start_mirror : c.near_start_plain) << c.kind;
      // The head's stroke end farther from the line decides the side: the sign of its y.
      double y = std::fabs(head.v[1]) > std::fabs(head.v[3]) ? head.v[1] : head.v[3];
      EXPECT_EQ(y > 0 ? 1 : -1, mirror ? c.side_mirror : c.side_plain) << c.kind << " " << mirror;
    }
  }
}

TEST(Drawers, ArcWithArrowheadsDrawsTrimmedArcAndHeadsWithoutLines) {
  DrawDbBytes rec = Rec(12).I16(2).F64(50).F64(0).F64(0).F64(50).F64(-50).F64(0).Bytes();
  // Kind 9 at both ends, size 10, on a half circle of radius 50: the arc is cut to start 5 (as a
  // chord) from (50, 0). Both heads come out as circles, four in all, and no lines.
  RenderAttr arrow = Arrow(9, 3, 10);
  ElementView v = View(rec);
  v.arrow = &arrow;
  RecordingSink sink;
  Render_Element(v, sink);
  auto arcs = sink.Of("arc3");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(std::hypot(arcs[0].v[0] - 50, arcs[0].v[1]), 5, 1e-9);
  EXPECT_EQ(sink.Of("circle").size(), 4u);
  EXPECT_TRUE(sink.Of("poly").empty());
  // Collinear points: the straight line with its heads.
  DrawDbBytes flat = Rec(12).I16(2).F64(0).F64(0).F64(50).F64(0).F64(100).F64(0).Bytes();
  ElementView f = View(flat);
  f.arrow = &arrow;
  sink.Clear();
  Render_Element(f, sink);
  EXPECT_TRUE(sink.Of("arc3").empty());
  // With no circle through the points, the record is drawn as a single poly.
  EXPECT_EQ(sink.Of("poly").size(), 1u);
}

TEST(Drawers, ClothoidWithEqualPositionsIsTheChord) {
  // Equal radii put both ends at the same arc position.
  DrawDbBytes rec =
      Rec(18).F64(30).F64(0).F64(0).F64(50).F64(0).F64(40).F64(10).F64(50).F64(0).Bytes();
  RecordingSink sink;
  Render_Element(View(rec), sink);
  auto polys = sink.Of("poly");
  ASSERT_EQ(polys.size(), 1u);
  // Only the chord from (0, 0) to (40, 10) is drawn.
  EXPECT_EQ(polys[0].v, (std::vector<double>{0, 0, 40, 10}));
}

TEST(Drawers, ClothoidRunsEndToEndWithItsOffsetOnTheLeft) {
  auto build = [](double offset) {
    return Rec(18).F64(40).F64(0).F64(0).F64(0).F64(offset).F64(60).F64(20).F64(80).F64(offset)
        .Bytes();
  };
  DrawDbBytes plain = build(0), shifted = build(2);
  RecordingSink a, b;
  Render_Element(View(plain), a);
  Render_Element(View(shifted), b);
  ASSERT_FALSE(AnyNaN(a));
  ASSERT_FALSE(AnyNaN(b));
  auto pa = a.Of("poly")[0].v, pb = b.Of("poly")[0].v;
  ASSERT_EQ(pa.size(), pb.size());
  ASSERT_GT(pa.size(), 20u);
  EXPECT_NEAR(pa[0], 0, 1e-6);
  EXPECT_NEAR(pa[1], 0, 1e-6);
  EXPECT_NEAR(pa[pa.size() - 2], 60, 1e-6);
  EXPECT_NEAR(pa[pa.size() - 1], 20, 1e-6);
  // Each point of the shifted curve lies 2 from its unshifted match. Its cross product with the
  // travel direction is positive, so the shift is to the left.
  for (size_t i = 2; i + 1 < pa.size(); i += 2) {
    double dx = pa[i] - pa[i - 2], dy = pa[i + 1] - pa[i - 1];
    double ox = pb[i] - pa[i], oy = pb[i + 1] - pa[i + 1];
    EXPECT_NEAR(std::hypot(ox, oy), 2, 1e-6);
    EXPECT_GT(dx * oy - dy * ox, 0) << i;  // left of the direction of travel
  }
}

namespace {

// A clothoid 2.5 long (A 10, from radius 0 to radius 40) drawn in steps of
// 1.14, from its start or not: its one polyline, and its end point in *end.
std::vector<double> ClothoidOfLength2_5(int from_start, MathPt* end) {
  // Math_Clothoid gives the point 2.5 along a clothoid of A 10; writing it as the record's end
  // makes the curve exactly 2.5 long.
  double t = 0;
  Math_Clothoid(10, 0, 2.5, &end->x, &end->y, &t);
  DrawDbBytes rec = Rec(18).F64(10).F64(0).F64(0).F64(0).F64(0).F64(end->x).F64(end->y).F64(40).F64(0).Bytes();
  RecordingSink sink;
  sink.mutableDetail().clothoid_step = 1.14;
  sink.mutableDetail().clothoid_from_start = from_start;
  Render_Element(View(rec), sink);
  auto polys = sink.Of("poly");
  // An empty vector when the drawer gives other than one polyline, so the size checks fail.
  return polys.size() == 1 ? polys[0].v : std::vector<double>{};
}

}  // namespace

// From the start in whole steps of 1.14 that do not pass the end: the
// points at 0, 1.14 and 2.28, 0.22 short of the end.
TEST(Drawers, ClothoidFromItsStartInWholeStepsWhenTheSinkAsksForIt) {
  MathPt end{};
  const std::vector<double> p = ClothoidOfLength2_5(1, &end);
  ASSERT_EQ(p.size(), 6u);
  // Summed over chords, which on so gentle a curve stay within 1e-3 of the arc length.
  double length = 0;
  for (size_t i = 2; i + 1 < p.size(); i += 2) length += std::hypot(p[i] - p[i - 2], p[i + 1] - p[i - 1]);
  EXPECT_NEAR(length, 2.28, 1e-3);
  EXPECT_NEAR(std::hypot(end.x - p[4], end.y - p[5]), 0.22, 1e-3);
}

// The monitor's way: equal steps of at most 1.14 (three of 0.833) that end
// on the end point, so the curve meets the element drawn after it.
TEST(Drawers, ClothoidInEqualStepsThatEndOnItsEnd) {
  MathPt end{};
  const std::vector<double> p = ClothoidOfLength2_5(0, &end);
  // Four points: 2.5 / 1.14 rounds up to three equal steps of about 0.833, and the last point is
  // the end itself.
  ASSERT_EQ(p.size(), 8u);
  EXPECT_NEAR(p[6], end.x, 1e-9);
  EXPECT_NEAR(p[7], end.y, 1e-9);
  for (size_t i = 2; i + 1 < p.size(); i += 2)
    EXPECT_NEAR(std::hypot(p[i] - p[i - 2], p[i + 1] - p[i - 1]), 2.5 / 3, 1e-3) << i;
}

// A segment from (0, 0) to (1, 0) that bulges far out: by its extent it
// takes many pieces, by its end-to-end span three when the sink asks for it.
TEST(Drawers, SplinePiecesByTheEndToEndSpanWhenTheSinkAsksForIt) {
  DrawDbBytes rec = Rec(17)
                        .F64(0).F64(0).F64(M_PI / 2).F32(20).F32(20)
                        .F64(1).F64(0).F64(-M_PI / 2).F32(20).F32(20)
                        .Bytes();
  for (int end_span : {0, 1}) {
    RecordingSink sink;
    sink.mutableDetail().spline_piece = 1.0 / 3;
    sink.mutableDetail().spline_end_span = end_span;
    Render_Element(View(rec), sink);
    const auto v = sink.Of("poly")[0].v;
    if (end_span) {
      // Pieces of 1/3 over an end-to-end span of 1 give three pieces, so four points.
      EXPECT_EQ(v.size(), 2u * 4);
    } else {
      // By its extent the same curve takes more than ten pieces.
      EXPECT_GT(v.size(), 2u * 10);
    }
  }
}

TEST(Drawers, SplineStepsFollowThePieceLength) {
  DrawDbBytes rec = Rec(17)
                        .F64(0).F64(0).F64(0).F32(10).F32(10)
                        .F64(100).F64(0).F64(0).F32(10).F32(10)
                        .Bytes();
  RecordingSink sink;
  sink.mutableDetail().spline_piece = 5;
  Render_Element(View(rec), sink);
  auto v = sink.Of("poly")[0].v;
  // 100 along at piece length 5 gives 20 pieces and 21 points, the last on (100, 0).
  EXPECT_EQ(v.size(), 2u * 21);
  EXPECT_DOUBLE_EQ(v.back() , 0);
  EXPECT_NEAR(v[v.size() - 2], 100, 1e-9);
}

TEST(Drawers, MarksAndSymbolsBelowTheThresholdAreCircles) {
  DrawDbBytes mark = Rec(9).F64(10).F64(20).Bytes();
  RenderAttr attr;
  attr.kind = kRenderAttrMark;
  attr.value = 6;
  // At size 3 mark 6 is logged only as a circle of radius 3.
  attr.size = 3;
  ElementView v = View(mark);
  v.attr = &attr;
  RecordingSink sink;
  Render_Element(v, sink);
  EXPECT_EQ(sink.Text(), "begin 1.0000 9.0000 1.0000 0.0000\ncircle 10.0000 20.0000 3.0000\nend\n");
  attr.size = 4;  // circle with a cross: circle, two lines
  sink.Clear();
  Render_Element(v, sink);
  EXPECT_EQ(sink.Of("circle").size(), 1u);
  EXPECT_EQ(sink.Of("poly").size(), 2u);

  Render_SetSymbolTables(nullptr, nullptr);
  // Symbol 3 with no symbol table becomes a circle at (1, 2), radius 5 for text size 10.
  DrawDbBytes symbol = Rec(19).I16(3).F64(1).F64(2).F64(0).Bytes();
  RenderAttr sattr;
  sattr.kind = kRenderAttrText;
  sattr.size = 10;
  ElementView s = View(symbol);
  s.attr = &sattr;
  sink.Clear();
  Render_Element(s, sink);
  EXPECT_EQ(sink.Of("circle")[0].v, (std::vector<double>{1, 2, 5}));
}

TEST(Drawers, LineSymbolStrokesAreKeptInsideTheBand) {
  // Strokes are cut to x 0..10 along the line from a to b and dropped (0) when wholly outside; for
  // example 8..14 becomes 8..10.
  const MathPt a{0, 0}, b{10, 0};
  struct Case {
    PlaneStroke in;
    int keep;
    double x1, x2;
  } cases[] = {
      {{kStrokeLine, 2, 1, 8, 1, 0, 0}, 1, 2, 8},
      {{kStrokeLine, -3, 1, -1, -1, 0, 0}, 0, 0, 0},
      {{kStrokeLine, 12, 0, 15, 2, 0, 0}, 0, 0, 0},
      {{kStrokeLine, 8, 0, 14, 3, 0, 0}, 1, 8, 10},
      {{kStrokeLine, -2, 0, 4, 0, 0, 0}, 1, 0, 4},
      {{kStrokePoint, 11, 0, 0, 0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PlaneStroke s = c.in;
    EXPECT_EQ(MonDraw_LSymClipLine(&s, &a, &b), c.keep) << +c.in.x1;
    if (c.keep && s.kind == kStrokeLine) {
      EXPECT_NEAR(+s.x1, c.x1, 1e-9);
      EXPECT_NEAR(+s.x2, c.x2, 1e-9);
    }
  }
  // A half circle from (8, 0) over (10, 2) to (12, 0) is cut at x = 10.
  PlaneStroke arc{kStrokeArc, 8, 0, 10, 2, 12, 0};
  ASSERT_EQ(MonDraw_LSymClipLine(&arc, &a, &b), 1);
  // The arc's far end moves to the cut at (10, 2), and its middle point is recomputed on the same
  // circle before the cut.
  EXPECT_NEAR(+arc.x3, 10, 1e-7);
  EXPECT_NEAR(+arc.y3, 2, 1e-7);
  EXPECT_NEAR(std::hypot(arc.x2 - 10, arc.y2), 2, 1e-9);  // on the circle, between
  EXPECT_LT(+arc.x2, 10);
}

TEST(Drawers, LineSymbolCirclesAreCutAtTheBand) {
  const MathPt a{0, 0}, b{10, 0};
  struct Case {
    PlaneStroke circle;
    int pieces;
    double min_x, max_x;  // of the pieces' ends and middles
  } cases[] = {
      {{kStrokeCircle, 5, 0, 2, 0, 0, 0}, 1, 3, 7},     // inside: the circle itself
      {{kStrokeCircle, -3, 0, 2, 0, 0, 0}, 0, 0, 0},    // beyond the start
      {{kStrokeCircle, 13, 1, 2, 0, 0, 0}, 0, 0, 0},    // beyond the end
      {{kStrokeCircle, 0, 0, 2, 0, 0, 0}, 1, 0, 2},     // on the start: the half towards the end
      {{kStrokeCircle, 9, 0, 2, 0, 0, 0}, 1, 7, 10},    // across the end
      {{kStrokeCircle, 5, 0, 6, 0, 0, 0}, 2, 0, 10},    // wider than the line: above and below
  };
  for (const Case& c : cases) {
    // Up to two arc pieces come back, or the circle itself when it lies wholly inside.
    PlaneStroke pieces[2];
    ASSERT_EQ(MonDraw_LSymClipCircle(&c.circle, &a, &b, pieces), c.pieces) << +c.circle.x1;
    for (int i = 0; i < c.pieces; ++i) {
      const PlaneStroke& p = pieces[i];
      if (p.kind == kStrokeCircle) {
        // For a whole circle x2 is the radius, so x1 - x2 and x1 + x2 are its least and greatest
        // x.
        EXPECT_NEAR(p.x1 - p.x2, c.min_x, 1e-9);
        EXPECT_NEAR(p.x1 + p.x2, c.max_x, 1e-9);
        continue;
      }
      ASSERT_EQ(+p.kind, kStrokeArc);
      for (double x : {p.x1, p.x2, p.x3}) {
        EXPECT_GE(x, c.min_x - 1e-9) << +c.circle.x1;
        EXPECT_LE(x, c.max_x + 1e-9) << +c.circle.x1;
      }
      // The strokes are packed: their fields are read as values (+), as a
      // reference to one (a pair's constructor, gtest's <<) may be misaligned.
      for (auto [x, y] : {std::pair{+p.x1, +p.y1}, {+p.x2, +p.y2}, {+p.x3, +p.y3}})
        EXPECT_NEAR(std::hypot(x - c.circle.x1, y - c.circle.y1), c.circle.x2, 1e-9);
    }
    // LSymClipLine keeps a circle exactly when LSymClipCircle returns any piece.
    PlaneStroke single = c.circle;
    EXPECT_EQ(MonDraw_LSymClipLine(&single, &a, &b), c.pieces > 0 ? 1 : 0);
  }
  // The piece across the end runs from (10, -sqrt(3)) over (7, 0) to (10, sqrt(3)).
  PlaneStroke pieces[2];
  PlaneStroke end_circle{kStrokeCircle, 9, 0, 2, 0, 0, 0};
  ASSERT_EQ(MonDraw_LSymClipCircle(&end_circle, &a, &b, pieces), 1);
  // The circle about (9, 0) of radius 2 meets x = 10 where y squared is 4 - 1 = 3.
  EXPECT_NEAR(+pieces[0].x1, 10, 1e-9);
  EXPECT_NEAR(+pieces[0].x2, 7, 1e-9);
  EXPECT_NEAR(+pieces[0].x3, 10, 1e-9);
  EXPECT_NEAR(std::fabs(pieces[0].y1), std::sqrt(3.0), 1e-9);
}

TEST(Drawers, FilledAreasOfSegmentsAndGroupsWithHoles) {
  // Mode 4: one line is not an outline; one circle is.
  DrawDbBytes one_line = Rec(16).I16(5).I16(4).Zeros(48).Bytes();
  auto seg = Segment(2, 0, 0, 10, 0);
  one_line.insert(one_line.end(), seg.begin(), seg.end());
  RecordingSink sink;
  Render_Element(View(one_line), sink);
  EXPECT_TRUE(sink.Of("fill").empty());
  DrawDbBytes one_circle = Rec(16).I16(5).I16(4).Zeros(48).Bytes();
  auto circ = Segment(4, 5, 5, 3, 0);
  one_circle.insert(one_circle.end(), circ.begin(), circ.end());
  MemorySource source;
  // Both holes are stored under 1; the second is two lines rather than a circle.
  source.Hole(1, {Segment(4, 5, 5, 1, 0)});
  source.Hole(1, {Segment(2, 4, 4, 6, 4), Segment(2, 6, 4, 5, 6)});
  ElementView v = View(one_circle);
  v.source = &source;
  sink.Clear();
  Render_Element(v, sink);
  // Each outline and each hole closes with figure, and holes sit between hole and holeend inside
  // fill and fillend.
  EXPECT_EQ(sink.Text(),
            "begin 1.0000 16.0000 1.0000 0.0000\n"
            "fill 1.0000 -1.0000 -1.0000\n"
            "fcircle 5.0000 5.0000 3.0000\n"
            "figure\n"
            "hole\nfcircle 5.0000 5.0000 1.0000\nfigure\nholeend\n"
            "hole\nfline 4.0000 4.0000 6.0000 4.0000\nfline 6.0000 4.0000 5.0000 6.0000\n"
            "figure\nholeend\n"
            "fillend\nend\n");

  // Mode -4: the first group's members are the outline (a negated member too),
  // the second group a hole.
  MemorySource groups;
  // Record 10 has the negated kind -2, yet it is drawn as a line among group 20's members.
  groups.Put(10, Rec(-2).F64(0).F64(0).F64(10).F64(0).Bytes());
  groups.Put(11, Rec(3).F64(10).F64(0).F64(5).F64(5).F64(0).F64(0).Bytes());
  groups.Put(12, Rec(4).F64(5).F64(2).F64(1).Bytes());
  // A group lists its member record numbers after 52 zero bytes; the fill lists its groups after
  // its 48.
  groups.Put(20, Rec(13).Zeros(52).I32(10).I32(11).Bytes());
  groups.Put(21, Rec(13).Zeros(52).I32(12).Bytes());
  DrawDbBytes fill = Rec(16).I16(5).I16(-4).Zeros(48).I32(20).I32(21).Bytes();
  ElementView g = View(fill);
  g.source = &groups;
  sink.Clear();
  Render_Element(g, sink);
  EXPECT_EQ(sink.Text(),
            "begin 1.0000 16.0000 1.0000 0.0000\n"
            "fill 1.0000 -1.0000 -1.0000\n"
            "fline 0.0000 0.0000 10.0000 0.0000\n"
            "farc3 10.0000 0.0000 5.0000 5.0000 0.0000 0.0000\n"
            "figure\n"
            "hole\nfcircle 5.0000 2.0000 1.0000\nfigure\nholeend\n"
            "fillend\nend\n");
}

// A line symbol of a tick and a dot laid twice along a line: repetition by
// repetition for the monitor, stroke by stroke over every repetition when
// the sink asks for it (the raster stage's order); the same strokes either way.
TEST(Drawers, LineSymbolsStrokeByStrokeWhenTheSinkAsksForIt) {
  TempRoot root;
  const SymbStroke tick{kStrokeLine, 0, 0, 0, 1, 0, 0}, dot{kStrokePoint, 1, 0, 0, 0, 0, 0};
  const std::string table = root.dir() + "/LSYMSEAT";
  // A one-entry table for line kind 4 holding a tick at x 0 and a dot at x 1; the x values 0 and 5
  // below show the pattern repeating every 5.
  ASSERT_TRUE(SymbWrite_Table(table.c_str(), {SymbSource{4, "TICKDOT", 5, 2, {tick, dot}}}, 0));
  SymbTable symbols;
  ASSERT_EQ(Symb_Open(&symbols, table.c_str()), 0);
  // Installed as the second table, where line kind -4 finds TICKDOT.
  Render_SetSymbolTables(nullptr, &symbols);
  RenderAttr attr;
  attr.kind = kRenderAttrLine;
  attr.line_kind = -4;
  DrawDbBytes line = Rec(2).F64(0).F64(0).F64(8).F64(0).Bytes();
  ElementView view = View(line);
  view.attr = &attr;
  std::string order[2];
  for (int by_stroke : {0, 1}) {
    RecordingSink sink;
    sink.mutableDetail().lsym_band_below = 0;
    sink.mutableDetail().lsym_by_stroke = by_stroke;
    Render_Element(view, sink);
    for (const RecordedCall& c : sink.calls())
      if (c.op == "poly" || c.op == "point") order[by_stroke] += c.op + "@" + std::to_string(int(c.v[0])) + " ";
  }
  // Clears the global table before the local SymbTable closes, so no later test can reach it.
  Render_SetSymbolTables(nullptr, nullptr);
  Symb_Close(&symbols);
  EXPECT_EQ(order[0], "poly@0 point@1 poly@5 point@6 ");
  EXPECT_EQ(order[1], "poly@0 poly@5 point@1 point@6 ");
}
