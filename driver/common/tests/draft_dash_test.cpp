#include "driver/common/draft_dash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driver/common/draft_curves.h"

namespace {

// Pieces along the x axis as (from, to) pairs.
struct Collect {
  std::vector<DraftSeg> pieces;
  static void Add(const DraftSeg* p, void* user) { static_cast<Collect*>(user)->pieces.push_back(*p); }
  std::vector<std::pair<double, double>> X() const {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : pieces) out.emplace_back(p.p1.x, p.p2.x);
    return out;
  }
};

void ExpectSpans(const std::vector<std::pair<double, double>>& got,
                 const std::vector<std::pair<double, double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
}

DraftSeg AlongX(double x1, double x2) { return DraftSeg{{x1, 0}, {x2, 0}}; }

TEST(DraftDash, CentredKindTwoLine) {
  Collect c;
  DraftSeg s = AlongX(0, 10);
  DraftRast_DashSegment(&s, 2, 2, 1, 0, Collect::Add, &c);
  ExpectSpans(c.X(), {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}});
}

TEST(DraftDash, ShortLineCutFromItsStart) {
  // Under twice its gap: no centred gap; a dash of length a first.
  Collect c;
  DraftSeg s = AlongX(0, 1.8);
  DraftRast_DashSegment(&s, 2, 1.5, 1, 0, Collect::Add, &c);
  ExpectSpans(c.X(), {{0, 1.5}});
}

TEST(DraftDash, CentredDashDotGaps) {
  // Kind 3, a 4, b 1, c 1: period 7; length 14 is two whole periods.
  DraftDashIter it;
  DraftSeg s = AlongX(0, 14);
  DraftRast_DashIterInit(&it, &s, 3, 4, 1, 1);
  std::vector<std::pair<double, double>> gaps;
  DraftSeg gap, rest;
  while (DraftRast_DashIterNext(&it, &gap, &rest)) gaps.emplace_back(gap.p1.x, gap.p2.x);
  ExpectSpans(gaps, {{2, 3}, {4, 5}, {9, 10}, {11, 12}});
  EXPECT_NEAR(rest.p1.x, 12, 1e-9);
  EXPECT_NEAR(rest.p2.x, 14, 1e-9);
}

TEST(DraftDash, ContinuousAcrossSegments) {
  // Dotted two-segment polyline: the pattern runs on across the vertex.
  DraftDash d;
  DraftRast_DashSet(&d, 1, 0.5, 0.5, 0);
  Collect c;
  DraftSeg first = AlongX(0, 1.25), second = AlongX(1.25, 2.6);
  DraftRast_DashLine(&d, &first, Collect::Add, &c);
  DraftRast_DashLine(&d, &second, Collect::Add, &c);
  ExpectSpans(c.X(), {{0, 0.5}, {1.0, 1.25}, {1.25, 1.5}, {2.0, 2.5}});
}

TEST(DraftDash, PhaseCentresThePattern) {
  DraftDash d;
  // Figure shorter than the pattern: the first dash grows by half the difference.
  DraftRast_DashSet(&d, 2, 4, 2, 0);
  DraftRast_DashPhase(&d, 5);
  EXPECT_NEAR(d.left, 3.5, 1e-12);
  DraftRast_DashPhase(&d, -0.5);  // the length's sign does not count
  EXPECT_NEAR(d.left, 1.25, 1e-12);
  // Longer: reduced by whole (S - f), then f trimmed by half its excess.
  DraftRast_DashPhase(&d, 13);
  EXPECT_NEAR(d.left, 2.5, 1e-12);
  // So short that the first dash would vanish: the pattern is reloaded.
  DraftRast_DashSet(&d, 2, 1, 5, 0);
  DraftRast_DashPhase(&d, 0.5);
  EXPECT_NEAR(d.left, 1, 1e-12);
  DraftRast_DashSet(&d, 9, 1, 1, 1);
  EXPECT_EQ(d.count, 0);
  Collect c;
  DraftSeg s = AlongX(0, 3);
  DraftRast_DashLine(&d, &s, Collect::Add, &c);  // solid: the whole segment
  ExpectSpans(c.X(), {{0, 3}});
  DraftRast_DashSet(&d, 2, 0, 0, 0);  // no length: solid, never a loop
  EXPECT_EQ(d.count, 0);
}

TEST(DraftDash, WholeRepeatsAndTheRest) {
  DraftDashRepeat it;
  DraftSeg s = AlongX(0, 10);
  DraftRast_DashRepeatInit(&it, &s, 3, 2, 1, 0.5);  // period 4.5: two repeats
  std::vector<std::pair<double, double>> dashes;
  std::vector<int> kinds;
  DraftSeg piece;
  int pattern = -1;
  while (DraftRast_DashRepeatNext(&it, &piece, &pattern)) {
    dashes.emplace_back(piece.p1.x, piece.p2.x);
    kinds.push_back(pattern);
  }
  ExpectSpans(dashes, {{0, 2}, {3, 3.5}, {4.5, 6.5}, {7.5, 8}});
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_NEAR(piece.p1.x, 9, 1e-9);
  EXPECT_NEAR(piece.p2.x, 10, 1e-9);
  // A remainder within 0.00001 of the period is one more repeat.
  s = AlongX(0, 8.999995);
  DraftRast_DashRepeatInit(&it, &s, 3, 2, 1, 0.5);
  int count = 0;
  while (DraftRast_DashRepeatNext(&it, &piece, &pattern)) ++count;
  EXPECT_EQ(count, 4);
  EXPECT_LE(piece.p1.x, 8.999995);
  // Other kinds: no dash, the whole piece back.
  DraftRast_DashRepeatInit(&it, &s, 1, 2, 1, 0.5);
  EXPECT_EQ(DraftRast_DashRepeatNext(&it, &piece, &pattern), 0);
  EXPECT_EQ(piece.p1.x, 0);
}

TEST(DraftCurves, ArcLengthAndChords) {
  const MathPt a{10, 0}, m{0, 10}, e{-10, 0};
  EXPECT_NEAR(DraftRast_ArcLength(&a, &m, &e), M_PI * 10, 1e-9);
  const MathPt c1{0, 0}, c2{1, 1}, c3{3, 3};
  EXPECT_NEAR(DraftRast_ArcLength(&c1, &c2, &c3), std::sqrt(18.0), 1e-12);
  Collect c;
  ASSERT_EQ(DraftRast_ArcDash(&a, &m, &e, 1.0, Collect::Add, &c), 0);
  ASSERT_EQ(c.pieces.size(), 32u);  // 31 whole steps, then the last chord
  EXPECT_GT(c.pieces[0].p2.y, 0);   // counter-clockwise, through the middle
  EXPECT_EQ(c.pieces.back().p2.x, -10);
  EXPECT_EQ(c.pieces.back().p2.y, 0);
  for (size_t i = 1; i < c.pieces.size(); ++i) EXPECT_EQ(c.pieces[i].p1.x, c.pieces[i - 1].p2.x);
  Collect line;
  ASSERT_EQ(DraftRast_ArcDash(&c1, &c2, &c3, 1.0, Collect::Add, &line), 0);
  ASSERT_EQ(line.pieces.size(), 1u);
  EXPECT_EQ(line.pieces[0].p2.x, 3);
  const MathPt cw{0, -10};
  Collect back;
  ASSERT_EQ(DraftRast_ArcDash(&a, &cw, &e, 1.0, Collect::Add, &back), 0);
  EXPECT_LT(back.pieces[0].p2.y, 0);  // clockwise through (0, -10)
}

TEST(DraftCurves, StepErrors) {
  const MathPt a{10, 0}, m{0, 10}, e{-10, 0};
  Collect c;
  EXPECT_EQ(DraftRast_ArcDash(&a, &m, &e, 0.00001, Collect::Add, &c), kDraftErrArcStep);
  EXPECT_EQ(DraftRast_ArcDash(&a, &m, &e, NAN, Collect::Add, &c), kDraftErrArcStep);
  DraftSeg s = AlongX(0, 2.5);
  EXPECT_EQ(DraftRast_SegmentSteps(&s, 0, Collect::Add, &c), kDraftErrSegmentStep);
  EXPECT_TRUE(c.pieces.empty());
  // A radius so large that the walk would never end.
  const MathPt f1{-1e12, 0}, f2{0, 1e12}, f3{1e12, 0};
  EXPECT_EQ(DraftRast_ArcDash(&f1, &f2, &f3, 1e-4, Collect::Add, &c), kDraftErrArcSweep);
  EXPECT_TRUE(c.pieces.empty());
  ASSERT_EQ(DraftRast_SegmentSteps(&s, 1.0, Collect::Add, &c), 0);
  ExpectSpans(c.X(), {{0, 1}, {1, 2}, {2, 2.5}});
}

TEST(DraftCurves, HermitePiecesByTheSpan) {
  Collect c;
  const MathPt p{0, 0}, q{2, 1};
  DraftRast_HermitePieces(&p, 0, &q, 0, 1, 1, Collect::Add, &c);
  ASSERT_EQ(c.pieces.size(), 6u);  // trunc(3 x 2)
  EXPECT_EQ(c.pieces.front().p1.x, 0);
  EXPECT_NEAR(c.pieces.back().p2.x, 2, 1e-12);
  EXPECT_NEAR(c.pieces.back().p2.y, 1, 1e-12);
  Collect tiny;
  const MathPt r{0.0001, 0.0002};
  DraftRast_HermitePieces(&p, 0, &r, 0, 0, 0, Collect::Add, &tiny);
  EXPECT_TRUE(tiny.pieces.empty());  // one piece, under 0.001 both ways
}

}  // namespace
