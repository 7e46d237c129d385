// Plot marks: the primitives of every kind against the mark table and the
// drawing library's point marks, the triangles' geometry and the slot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawlib/symbols.h"
#include "exprn/manual/mark_shape.h"
#include "exprn/manual/tests/box_log.h"

namespace {

// Every primitive of one mark at once; kinds without a mark give an empty list.
std::vector<MarkPrimitive> Develop(int kind, double size, double x, double y) {
  return MarkDevelopAll(kind, size, x, y);
}

// The mark table as written down for the plot: primitive codes by kind.
const std::vector<std::vector<int>> kMarks = {
    {},
    {1},
    {2},
    {1, 2},
    {2, 4},
    {2, 5},
    {2, 4, 5},
    {1, 2, 3},
    {1, 6, 12, 7},
    {1, 10, 8, 9},
    {1, 10, 11, 12, 13},
    {10, 11, 12, 13, 4, 5},
    {10, 11, 12, 13, 14, 15},
    {16, 17, 18, 19, 1},
    {16, 17, 18, 19, 5, 4},
    {4, 5},
};

// The geometry of each code for a square mark of size 6 about (0, 0):
// L = B = -3, R = T = 3.
MarkPrimitive Expected(int code) {
  // Half the size each way: size 6 gives edges at ±3, and a circle (type 4) keeps its radius 3 in
  // v[2].
  const double L = -3, R = 3, T = 3, B = -3;
  switch (code) {
    case 1: return {1, {0, 0, 0, 0}};
    case 2: return {4, {0, 0, 3, 0}};
    case 4: return {2, {L, 0, R, 0}};
    case 5: return {2, {0, T, 0, B}};
    case 10: return {2, {L, T, R, T}};
    case 11: return {2, {R, T, R, B}};
    case 12: return {2, {R, B, L, B}};
    case 13: return {2, {L, B, L, T}};
    case 14: return {2, {L, T, R, B}};
    case 15: return {2, {L, B, R, T}};
    case 16: return {2, {0, T, L, 0}};
    case 17: return {2, {L, 0, 0, B}};
    case 18: return {2, {0, B, R, 0}};
    case 19: return {2, {R, 0, 0, T}};
    // Codes 3 and 6 to 9 fall here as type 0; they belong only to kinds 7 to 9, whose table check
    // is skipped below.
    default: return {0, {0, 0, 0, 0}};
  }
}

void ExpectSame(const MarkPrimitive& got, const MarkPrimitive& want, const std::string& where) {
  EXPECT_EQ(got.type, want.type) << where;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got.v[i], want.v[i], 1e-9) << where << " value " << i;
}

TEST(MarkShape, EveryKindFollowsTheTableAndDrawsLikeThePointMarks) {
  for (int kind = 1; kind <= 15; ++kind) {
    auto prims = Develop(kind, 6, 0, 0);
    ASSERT_EQ(prims.size(), kMarks[kind].size()) << "kind " << kind;
    // The drawing library's point mark for the same kind, size and centre must give one stroke per
    // primitive, in the same order.
    Mark_Begin(kind, 6, 0, 0);
    for (size_t i = 0; i < prims.size(); ++i) {
      std::string where = "kind " + std::to_string(kind) + " primitive " + std::to_string(i);
      int code = kMarks[kind][i];
      // Kinds 7, 8 and 9 change the frame; their codes are checked below.
      if (kind < 7 || kind > 9) ExpectSame(prims[i], Expected(code), where);
      MarkStroke s;
      ASSERT_EQ(Mark_NextStroke(&s), 1) << where;
      // y2 is kept only for a line (kind 2); points and circles carry 0 in v[3].
      MarkPrimitive drawn{s.kind, {s.x1, s.y1, s.x2, s.kind == 2 ? s.y2 : 0}};
      ExpectSame(prims[i], drawn, where);
    }
    // One call past the last primitive must answer 0.
    EXPECT_EQ(Mark_NextStroke(nullptr), 0) << kind;
  }
}

TEST(MarkShape, TrianglesAndTheDoubleCircle) {
  // Half the base of an equilateral triangle 6 high; apex at y 4 and base at y −2 put its centroid
  // on (0, 0).
  const double h = 6 / std::sqrt(3.0);  // 3.4641
  auto up = Develop(8, 6, 0, 0);
  ASSERT_EQ(up.size(), 4u);
  ExpectSame(up[0], {1, {0, 0, 0, 0}}, "centre");
  ExpectSame(up[1], {2, {0, 4, -h, -2}}, "left side");
  ExpectSame(up[2], {2, {h, -2, -h, -2}}, "base");
  ExpectSame(up[3], {2, {h, -2, 0, 4}}, "right side");
  EXPECT_NEAR(h, 3.4641, 1e-4);

  // Kind 9 is kind 8 turned over: flat side at y 2, apex at y −4.
  auto down = Develop(9, 6, 0, 0);
  ASSERT_EQ(down.size(), 4u);
  ExpectSame(down[1], {2, {-h, 2, h, 2}}, "top side");
  ExpectSame(down[3], {2, {0, -4, -h, 2}}, "apex down");

  // Size 8 about (1, 1): outer radius 4, half the size, inner radius 2.
  auto circles = Develop(7, 8, 1, 1);
  ASSERT_EQ(circles.size(), 3u);
  ExpectSame(circles[0], {1, {1, 1, 0, 0}}, "centre");
  ExpectSame(circles[1], {4, {1, 1, 4, 0}}, "outer");
  ExpectSame(circles[2], {4, {1, 1, 2, 0}}, "inner");
}

TEST(MarkShape, CrossOrderOfDiamondAndSquare) {
  // Kind 14 ends with codes 5, 4 and kind 11 with 4, 5; equal x ends mean a vertical stroke, equal
  // y ends a horizontal one.
  auto diamond = Develop(14, 6, 0, 0);
  ASSERT_EQ(diamond.size(), 6u);
  EXPECT_EQ(diamond[4].v[0], diamond[4].v[2]);  // vertical stroke first
  EXPECT_EQ(diamond[5].v[1], diamond[5].v[3]);
  auto square = Develop(11, 6, 0, 0);
  ASSERT_EQ(square.size(), 6u);
  EXPECT_EQ(square[4].v[1], square[4].v[3]);  // horizontal stroke first
  EXPECT_EQ(square[5].v[0], square[5].v[2]);
}

TEST(MarkShape, EndAndKindsWithoutMarkAndTheHeldSlot) {
  BoxLog log;
  MarkPrimitive p;
  EXPECT_EQ(MarkDevelopNext(&p), 0);  // nothing developed

  // Kind 15 is codes 4 and 5: two lines, then 0 on each later call, with the type left 0.
  MarkDevelopDef(15, 6, 0, 0);
  EXPECT_EQ(MarkDevelopNext(&p), 1);
  EXPECT_EQ(MarkDevelopNext(&p), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MarkDevelopNext(&p), 0);
  EXPECT_EQ(p.type, 0);
  const MarkShape* held = MarkDevelop_Held();

  // A second mark while one is held: reported, the same slot reused.
  MarkDevelopDef(2, 4, 10, 20);
  // A second definition without MarkDevelopRelease shows one box and reuses the slot; its kind 2
  // of size 4 at (10, 20) is one circle of radius 2.
  ASSERT_EQ(log.boxes().size(), 1u);
  EXPECT_EQ(log.boxes()[0].text, "メモリを解放しとらん!(MarkDevelopDef)");
  EXPECT_EQ(log.boxes()[0].caption, "印刷 エラー");
  EXPECT_EQ(MarkDevelop_Held(), held);
  ASSERT_EQ(MarkDevelopNext(&p), 1);
  ExpectSame(p, {4, {10, 20, 2, 0}}, "new mark");
  MarkDevelopRelease();

  for (int kind : {0, 16, -1}) EXPECT_TRUE(Develop(kind, 6, 0, 0).empty()) << kind;
  EXPECT_EQ(log.boxes().size(), 1u);

  MarkDevelopDef(10, 6, 0, 0);
  // MarkDevelopPrim builds one code of the defined mark on demand; an unknown code gives type 0.
  MarkDevelopPrim(20, &p);
  EXPECT_EQ(p.type, 0);
  MarkDevelopPrim(11, &p);
  ExpectSame(p, Expected(11), "code 11 on demand");
  MarkDevelopRelease();
}

}  // namespace
