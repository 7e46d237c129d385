#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawlib/geometry/dash_split.h"

namespace {

using Dash = std::vector<MathPt>;

void Collect(const MathPt* points, int count, void* user) {
  static_cast<std::vector<Dash>*>(user)->emplace_back(points, points + count);
}

std::vector<Dash> Split(const std::vector<MathPt>& line, const std::vector<DashPair>& pattern,
                        double phase, int* rc = nullptr) {
  std::vector<Dash> dashes;
  int r = Dash_Split(line.data(), static_cast<int>(line.size()),
                     pattern.empty() ? nullptr : pattern.data(), static_cast<int>(pattern.size()),
                     phase, Collect, &dashes);
  if (rc) *rc = r;
  return dashes;
}

void ExpectPoint(const MathPt& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(DashSplit, TooFewPointsCallNothing) {
  std::vector<Dash> dashes;
  MathPt one{1, 1};
  DashPair pat{1, 1};
  EXPECT_EQ(Dash_Split(&one, 1, &pat, 1, 0, Collect, &dashes), kDashErrNoPoints);
  EXPECT_EQ(Dash_Split(nullptr, 2, &pat, 1, 0, Collect, &dashes), kDashErrNoPoints);
  EXPECT_EQ(Dash_SplitCentred(&one, 1, &pat, 1, 1, Collect, &dashes), kDashErrNoPoints);
  EXPECT_TRUE(dashes.empty());
}

// Patterns that cannot be walked draw the polyline whole, once.
TEST(DashSplit, UnusablePatternsDrawTheWholeLine) {
  std::vector<MathPt> line{{0, 0}, {10, 0}, {10, 10}};
  const std::vector<std::vector<DashPair>> patterns = {
      {},                          // none
      {{5, 0}},                    // zero gaps
      {{0, 3}, {0, 2}},            // zero dashes
      {{5, 1e-11}},                // gaps within 1e-10
      {{5, -2}, {3, 4}},           // a negative length
      {{5, NAN}},                  // not finite
      {{INFINITY, 1}},
  };
  for (const auto& p : patterns) {
    int rc = -1;
    auto dashes = Split(line, p, 0, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(dashes.size(), 1u);
    ASSERT_EQ(dashes[0].size(), 3u);
    ExpectPoint(dashes[0][2], 10, 10);
  }
}

// A pattern too fine to show is drawn solid in one callback, whatever the
// length: the work of a call stays bounded (cut, a dash and gap of 1e-9 on
// a short line would make ten million dashes, and a segment of 1e17 units
// with a period of 1 would never end). A fine pattern that can still be
// seen is cut.
TEST(DashSplit, PatternsTooFineToShowDrawTheLineSolid) {
  const struct {
    std::vector<MathPt> line;
    std::vector<DashPair> pattern;
  } solid[] = {
      {{{0, 0}, {10, 0}}, {{1e-9, 1e-9}}},
      {{{0, 0}, {10, 0}}, {{1e-4, 1e-4}}},
      {{{0, 0}, {600, 0}, {600, 400}}, {{0.05, 0.05}}},
      {{{0, 0}, {0.5, 0}}, {{1e-6, 1e-6}}},
      {{{0, 0}, {1e17, 0}}, {{0.5, 0.5}}},
      {{{0, 0}, {1e7, 0}}, {{1, 1}}},  // five million dashes
  };
  for (const auto& c : solid) {
    int rc = -1;
    auto dashes = Split(c.line, c.pattern, 0.3, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(dashes.size(), 1u) << c.line.back().x << " " << c.pattern[0].dash;
    ASSERT_EQ(dashes[0].size(), c.line.size());
    ExpectPoint(dashes[0].back(), c.line.back().x, c.line.back().y);
  }
  EXPECT_EQ(Split({{0, 0}, {100, 0}}, {{0.25, 0.25}}, 0).size(), 200u);
  EXPECT_EQ(Split({{0, 0}, {1e6, 0}}, {{1, 1}}, 0).size(), 500000u);
}

TEST(DashSplit, DashAcrossAVertexIsOneCallbackWithThreePoints) {
  auto dashes = Split({{0, 0}, {10, 0}, {10, 10}}, {{15, 5}}, 0);
  ASSERT_EQ(dashes.size(), 1u);  // the line ends inside the gap
  ASSERT_EQ(dashes[0].size(), 3u);
  ExpectPoint(dashes[0][0], 0, 0);
  ExpectPoint(dashes[0][1], 10, 0);
  ExpectPoint(dashes[0][2], 10, 5);
}

TEST(DashSplit, EndingInsideAGapMakesNoFinalCallback) {
  auto dashes = Split({{0, 0}, {12, 0}}, {{4, 3}}, 0);
  ASSERT_EQ(dashes.size(), 2u);  // 0-4, 7-11, then the gap from 11
  ExpectPoint(dashes[1][0], 7, 0);
  ExpectPoint(dashes[1][1], 11, 0);
  auto ending_in_dash = Split({{0, 0}, {13, 0}}, {{4, 3}}, 0);
  ASSERT_EQ(ending_in_dash.size(), 2u);
  auto into_dash = Split({{0, 0}, {15, 0}}, {{4, 3}}, 0);
  ASSERT_EQ(into_dash.size(), 3u);  // 14-15 is a dash in progress
  ExpectPoint(into_dash[2][0], 14, 0);
  ExpectPoint(into_dash[2][1], 15, 0);
}

TEST(DashSplit, PhasesPositiveNegativeAndHuge) {
  struct Case {
    double phase;
    double first_start, first_end;
  } cases[] = {
      {0, 0, 4},
      {2, 0, 2},      // two of the first dash are used
      {5, 2, 6},      // inside the gap: the first dash begins after its rest
      {-1, 1, 5},     // one back from the end of the last gap
      {-8, 1, 5},     // a period and one more back
      {-10, 3, 7},    // back to the start of the gap: the next dash comes whole
      {7e12, 0, 4},   // a multiple of the period, reduced at once
      {7e12 + 2, 0, 2},
  };
  for (const auto& c : cases) {
    auto dashes = Split({{0, 0}, {20, 0}}, {{4, 3}}, c.phase);
    ASSERT_FALSE(dashes.empty()) << c.phase;
    ExpectPoint(dashes[0].front(), c.first_start, 0);
    ExpectPoint(dashes[0].back(), c.first_end, 0);
  }
}

TEST(DashSplit, RepeatedVertexUnderADotPatternGivesNoNaN) {
  std::vector<MathPt> line{{0, 0}, {3, 0}, {3, 0}, {3, 0}, {6, 0}};
  // A dot (a dash of length 0), a gap of 1, a dash of 2, a gap of 1.
  auto dashes = Split(line, {{0, 1}, {2, 1}}, 0);
  const double expect[][2] = {{0, 0}, {1, 3}, {4, 4}, {5, 6}};
  ASSERT_EQ(dashes.size(), 4u);
  for (size_t i = 0; i < dashes.size(); ++i) {
    for (const auto& p : dashes[i]) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
    ExpectPoint(dashes[i].front(), expect[i][0], 0);
    ExpectPoint(dashes[i].back(), expect[i][1], 0);
  }
  // A polyline of one repeated point draws nothing and fails nothing.
  int rc = -1;
  EXPECT_TRUE(Split({{2, 2}, {2, 2}}, {{0, 1}, {2, 1}}, 0, &rc).empty());
  EXPECT_EQ(rc, 0);
}

TEST(DashSplit, LongDashGrowsItsPointList) {
  std::vector<MathPt> line;
  for (int i = 0; i < 1500; ++i) line.push_back(MathPt{static_cast<double>(i), (i % 2) * 1.0});
  auto dashes = Split(line, {{1e9, 1}}, 0);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0].size(), 1500u);
}

TEST(DashSplitCentred, BothEndsShowTheSameDashPart) {
  std::vector<MathPt> line{{0, 0}, {100, 0}};
  DashPair pattern{10, 5};
  std::vector<Dash> dashes;
  ASSERT_EQ(Dash_SplitCentred(line.data(), 2, &pattern, 1, 1, Collect, &dashes), 0);
  // L 100, P 15, c 10: d = (10 + 15 x 7 - 100) / 2 = 7.5.
  ASSERT_EQ(dashes.size(), 8u);
  ExpectPoint(dashes.front()[0], 0, 0);
  ExpectPoint(dashes.front()[1], 2.5, 0);
  ExpectPoint(dashes.back()[0], 97.5, 0);
  ExpectPoint(dashes.back()[1], 100, 0);
  dashes.clear();
  ASSERT_EQ(Dash_SplitCentred(line.data(), 2, &pattern, 1, 0, Collect, &dashes), 0);
  ExpectPoint(dashes.front()[1], 10, 0);
  // d not below the first dash: phase 0.
  std::vector<MathPt> short_line{{0, 0}, {12, 0}};
  DashPair sparse{10, 30};  // d = (10 + 40 - 12) / 2 = 19
  dashes.clear();
  ASSERT_EQ(Dash_SplitCentred(short_line.data(), 2, &sparse, 1, 1, Collect, &dashes), 0);
  ASSERT_EQ(dashes.size(), 1u);
  ExpectPoint(dashes[0][0], 0, 0);
  ExpectPoint(dashes[0][1], 10, 0);
}

}  // namespace
