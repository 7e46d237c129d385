/*
 * Tests the arrowhead builder and the attribute cache. Arrow_Build leaves its results behind for
 * later calls: Arrow_OutlineMask, Arrow_NextStroke, Arrow_Slot, Arrow_IsFilled and the fill
 * iterator all read them. So each test sets the angles first and builds before it reads. Angles
 * come from Arrow_SetAngles or from a drawing's head through Arrow_LoadAngles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "drawlib/render/arrow.h"
#include "drawlib/render/att_cache.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/drawdb_fixture.h"

namespace {

// The angle every kind reports after blank or zero head bytes; the barb tests compare offsets with
// its tangent.
constexpr double kFifteen = 0.2617993877991494;

// A mask with bit s set for each slot s; for example {1, 2} gives 6.
int Bits(std::initializer_list<int> slots) {
  int m = 0;
  for (int s : slots) m |= 1 << s;
  return m;
}

// Blank head bytes put every kind back on the default angle, so no test depends on angles another
// test left set.
void DefaultAngles() {
  const uint8_t blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  Arrow_SetAngles(0, nullptr, blanks);
}

// Fails the test when the last build did not set this slot, and still returns the zeroed stroke.
ArrowStroke SlotOf(int slot) {
  ArrowStroke s{};
  EXPECT_TRUE(Arrow_Slot(slot, &s)) << slot;
  return s;
}

}  // namespace

// The slots each kind uses at each end and how far it trims its line.
TEST(Arrow, SlotsAndTrimsOfEveryKindByEndCode) {
  DefaultAngles();
  struct Row {
    int kind;
    std::initializer_list<int> start, end;
    double trim;  // in sizes
  };
  // Each row gives the slots drawn at the start and at the end and the line's cut in sizes. For
  // example, kind 10 at size 4 starts its line at x 4 and ends it at 96.
  const Row rows[] = {
      {1, {1}, {6}, 0},          {2, {1}, {5}, 0.5},         {3, {1, 2}, {5, 6}, 0},
      {4, {1, 2, 3}, {5, 6, 7}, 0}, {5, {1}, {5}, 0},        {6, {1, 3}, {5, 7}, 0},
      {7, {1, 2, 3}, {5, 6, 7}, 0}, {8, {1, 2, 3, 4}, {5, 6, 7, 8}, 0},
      {9, {1, 2}, {5, 6}, 0.5},  {10, {1, 2, 3}, {5, 6, 7}, 1},
      {11, {1, 2, 3, 4}, {5, 6, 7, 8}, 0.5}, {12, {1}, {5}, 0},
      {13, {1, 2, 3, 4}, {5, 6, 7, 8}, 0.5}, {14, {1, 2, 3}, {5, 6, 7}, 1},
      {15, {1}, {5}, 0.5},       {16, {1, 2}, {5, 6}, 0},     {17, {1}, {5}, 0},
      {20, {2}, {5}, 0},         {21, {1, 2}, {5, 6}, 0},     {22, {1}, {5}, 0},
  };
  const MathPt p0{0, 0}, p1{100, 0};
  const double size = 4;
  for (const Row& r : rows) {
    for (int code = 1; code <= 3; ++code) {
      Arrow_Build(code, r.kind, size, &p0, &p1);
      // Bit 0, the line itself, is always set; code 1 adds only the start slots, code 2 only the
      // end slots, code 3 both.
      int expect = 1;
      if (code != 2) expect |= Bits(r.start);
      if (code != 1) expect |= Bits(r.end);
      EXPECT_EQ(Arrow_OutlineMask(), expect) << "kind " << r.kind << " code " << code;
      ArrowStroke line{};
      ASSERT_TRUE(Arrow_NextStroke(&line));
      EXPECT_EQ(+line.kind, kStrokeLine);
      EXPECT_NEAR(+line.x1, code != 2 ? r.trim * size : 0, 1e-9) << r.kind << "/" << code;
      EXPECT_NEAR(+line.x2, code != 1 ? 100 - r.trim * size : 100, 1e-9) << r.kind << "/" << code;
      bool filled = r.kind == 13 || r.kind == 14 || r.kind == 15;
      EXPECT_EQ(Arrow_IsFilled(), filled ? 1 : 0) << r.kind;
    }
  }
  // Kinds outside the table, zero and negatives among them, leave only the line bit.
  for (int kind : {0, 18, 19, 23, -1}) {
    Arrow_Build(3, kind, size, &p0, &p1);
    EXPECT_EQ(Arrow_OutlineMask(), 1) << kind;
  }
}

TEST(Arrow, BarbGeometryAndEndMirroring) {
  DefaultAngles();
  const MathPt p0{10, 0}, p1{10, 50};  // pointing up: u = (0, 1), n = (-1, 0)
  Arrow_Build(3, 4, 8, &p0, &p1);
  // Sideways reach of a barb: tan of the default angle times size 8; the head runs 8 along the
  // line.
  double t = std::tan(kFifteen) * 8;
  ArrowStroke s1 = SlotOf(1), s3 = SlotOf(3), s5 = SlotOf(5);
  EXPECT_NEAR(+s1.x1, 10 - t, 1e-9);  // A1 = P0 + s u + t n
  EXPECT_NEAR(+s1.y1, 8, 1e-9);
  EXPECT_NEAR(+s1.x2, 10, 1e-9);
  EXPECT_NEAR(+s1.y2, 0, 1e-9);
  EXPECT_NEAR(+s3.x1, 10 + t, 1e-9);  // A2 -> A1
  EXPECT_NEAR(+s3.x2, 10 - t, 1e-9);
  EXPECT_NEAR(+s5.x1, 10 - t, 1e-9);  // B1 = P1 - s u + t n
  EXPECT_NEAR(+s5.y1, 42, 1e-9);
  EXPECT_NEAR(+s5.y2, 50, 1e-9);
}

TEST(Arrow, FilledBoxAtTheEndOnlyIsCentredOnP1) {
  DefaultAngles();
  const MathPt p0{0, 0}, p1{100, 0};
  // Kind 13 at the end only with size 10: the line is cut by half the size and stops at 95. Its
  // filled box is one figure of four strokes spanning x 95 to 105.
  Arrow_Build(2, 13, 10, &p0, &p1);
  ArrowStroke line{};
  ASSERT_TRUE(Arrow_NextStroke(&line));
  EXPECT_NEAR(+line.x1, 0, 1e-9);
  EXPECT_NEAR(+line.x2, 95, 1e-9);
  ASSERT_TRUE(Arrow_IsFilled());
  std::vector<double> xs;
  int closes = 0, figures = 0, strokes = 0;
  ArrowStroke s{};
  while (Arrow_NextFillStroke(&s, &closes)) {
    ++strokes;
    figures += closes;
    xs.push_back(+s.x1);
    xs.push_back(+s.x2);
  }
  EXPECT_EQ(strokes, 4);
  EXPECT_EQ(figures, 1);
  EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 95, 1e-9);
  EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 105, 1e-9);
}

TEST(Arrow, RepeatedPointGivesTheLineOnlyWithoutNaN) {
  DefaultAngles();
  const MathPt p{5, 5};
  // Both ends at one point give no direction, so only the line is built, and it must stay finite.
  Arrow_Build(3, 4, 10, &p, &p);
  EXPECT_EQ(Arrow_OutlineMask(), 1);
  ArrowStroke s{};
  ASSERT_TRUE(Arrow_NextStroke(&s));
  EXPECT_FALSE(std::isnan(s.x1) || std::isnan(s.x2));
  EXPECT_FALSE(Arrow_NextStroke(&s));
}

TEST(Arrow, AnglesFromBlanksZerosValueAndStepTable) {
  const uint8_t zeros[8] = {};
  Arrow_SetAngles(0, nullptr, zeros);
  for (int k = 0; k < kArrowKinds; ++k) EXPECT_DOUBLE_EQ(Arrow_Angle(k), kFifteen) << k;
  double thirty = M_PI / 6;
  uint8_t raw[8];
  // The eight bytes hold a raw double; here kinds 7 and 22 both take it.
  std::memcpy(raw, &thirty, 8);
  Arrow_SetAngles(0, nullptr, raw);
  EXPECT_DOUBLE_EQ(Arrow_Angle(7), thirty);
  EXPECT_DOUBLE_EQ(Arrow_Angle(22), thirty);
  double step[20];
  for (int i = 0; i < 20; ++i) step[i] = 0.01 * (i + 1);
  // With flag 1 the 20-entry table is read: kind 5 gets entry 5 (0.06), kind 20 entry 1 (0.02),
  // kinds 21 and 22 entries 16 and 17.
  Arrow_SetAngles(1, step, nullptr);
  EXPECT_DOUBLE_EQ(Arrow_Angle(5), 0.06);
  EXPECT_DOUBLE_EQ(Arrow_Angle(20), 0.02);
  EXPECT_DOUBLE_EQ(Arrow_Angle(21), 0.17);
  EXPECT_DOUBLE_EQ(Arrow_Angle(22), 0.18);
}

TEST(Arrow, LoadAnglesReadsTheDrawingHead) {
  DrawDbTempDir dir;
  std::string error;
  ASSERT_TRUE(DrawDb_WriteSamples(dir.path, &error)) << error;
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("STEP.DRW").c_str()), 0);
  Arrow_LoadAngles(&cb);
  ODB_CLOSE(&cb);
  EXPECT_DOUBLE_EQ(Arrow_Angle(0), 0.1);
  EXPECT_DOUBLE_EQ(Arrow_Angle(19), 2.0);
  EXPECT_DOUBLE_EQ(Arrow_Angle(21), Arrow_Angle(16));

  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  // Eight blank bytes at head offsets 896 to 903 leave every kind on the default angle, as the
  // loop below checks.
  DrawDb_SetHeaderI32(&d, 896, 0x20202020);
  DrawDb_SetHeaderI32(&d, 900, 0x20202020);
  ASSERT_TRUE(DrawDb_Save(dir.File("BLANK.DRW"), d, &error)) << error;
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("BLANK.DRW").c_str()), 0);
  Arrow_LoadAngles(&cb);
  ODB_CLOSE(&cb);
  for (int k = 0; k < kArrowKinds; ++k) EXPECT_DOUBLE_EQ(Arrow_Angle(k), kFifteen) << k;
}

TEST(Arrow, OnArcTrimsCircleKindsToTheArrowheadCircle) {
  DefaultAngles();
  // A half circle of radius 50 about the origin, counter-clockwise.
  const MathPt s{50, 0}, m{0, 50}, e{-50, 0};
  ArrowOnArc on{};
  // Kind 2 at both ends with size 10 on a half circle of radius 50. The trimmed arc starts 5 (as a
  // chord) from s and stays on the circle. start_back lies 10 up the start tangent.
  ASSERT_EQ(Arrow_BuildOnArc(3, 2, 10, &s, &m, &e, &on), 1);
  EXPECT_NEAR(std::hypot(on.arc_start.x - s.x, on.arc_start.y - s.y), 5, 1e-9);
  EXPECT_NEAR(std::hypot(on.arc_start.x, on.arc_start.y), 50, 1e-9);
  EXPECT_GT(on.arc_start.y, 0);  // on the arc's side
  EXPECT_GT(on.arc_end.y, 0);
  EXPECT_NEAR(on.start_back.x, 50, 1e-9);  // tangent at the start points up
  EXPECT_NEAR(on.start_back.y, 10, 1e-9);
  EXPECT_GT(on.arc_middle.y, 49.9);
  const MathPt c1{0, 0}, c2{1, 1}, c3{2, 2};
  // Collinear points define no circle, so the on-arc builder returns 0.
  EXPECT_EQ(Arrow_BuildOnArc(3, 2, 10, &c1, &c2, &c3, &on), 0);
}

TEST(AttCache, NumberSlotsAndBlocksMadeOnTheWay) {
  int block = 0, entry = 0;
  // Numbers fall in blocks of 1000: 1234 is entry 234 of block 2; a negative number gives block
  // -1.
  AttCache_Slot(1234, &block, &entry);
  EXPECT_EQ(block, 2);
  EXPECT_EQ(entry, 234);
  AttCache_Slot(-3, &block, &entry);
  EXPECT_EQ(block, -1);

  DrawDbTempDir dir;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir.File("E.DRW"), d, &error)) << error;
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("E.DRW").c_str()), 0);
  AttCache_Init();
  EXPECT_EQ(AttCache_Blocks(), 0);
  AttRequest req;
  req.cls = kAttClassPoint;
  req.number = 1234;
  // A miss in an empty drawing still makes blocks 0 to 2, up to the number's block; AttCache_Free
  // then releases all of them.
  EXPECT_EQ(AttCache_Get(&cb, &req), 0);
  EXPECT_EQ(req.values.found, 0);
  EXPECT_EQ(AttCache_Blocks(), 3);
  AttCache_Free();
  EXPECT_EQ(AttCache_Blocks(), 0);
  ODB_CLOSE(&cb);
}
