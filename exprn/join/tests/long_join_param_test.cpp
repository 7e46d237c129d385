// The joining's block, its computation from the two marks and the write of
// the result into the sheet record.
#include "exprn/join/long_join_param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "toolframe/printsheet/sheet_record.h"

namespace {

LongJoinInput Marks(double px, double py, double qx, double qy, bool vertical) {
  return {kLongJoinAllPoints, 10, px, py, qx, qy, vertical, 2, 0.5};
}

// The expected values trace P moved by the distance 10 toward Q: from (100,200) toward (100,300)
// gives (100,210), and from (0,0) toward (-3,-4) gives 10 times (-0.6,-0.8), which is (-6,-8).
// Rotation is atan2 of Q minus P. A vertical case takes pi/2 off it, so (0,100) gives 0, and
// (50,0) gives -pi/2 and is not wrapped. A negative angle in a non-vertical case has 2*pi added.
TEST(LongJoinSolve, OriginAndRotationFromTheTwoMarks) {
  struct Case {
    LongJoinInput in;
    double x, y, rotation;
  } cases[] = {
      {Marks(100, 200, 100, 300, true), 100, 210, 0},
      {Marks(100, 200, 100, 300, false), 100, 210, M_PI / 2},
      // A direction under 90 degrees keeps its negative rotation.
      {Marks(0, 0, 50, 0, true), 10, 0, -M_PI / 2},
      {Marks(0, 0, -3, -4, false), -6, -8, std::atan2(-4.0, -3.0) + 2 * M_PI},
  };
  for (const Case& c : cases) {
    // The matrix must equal, entry by entry across all 16, what Mtx_Compose builds from the same
    // origin, rotation and the scales 2 and 0.5.
    LongJoinResult r{};
    ASSERT_EQ(LongJoin_Solve(c.in, &r), kLongJoinComputed);
    EXPECT_NEAR(r.origin_x, c.x, 1e-9);
    EXPECT_NEAR(r.origin_y, c.y, 1e-9);
    EXPECT_NEAR(r.rotation, c.rotation, 1e-12);
    Mtx want;
    ASSERT_EQ(Mtx_Compose(&want, c.x, c.y, c.rotation, 2, 0.5), 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(r.matrix.m[i], want.m[i], 1e-9) << i;
  }
}

// Nothing is computed (and the result left as it was) for a missing
// field, a value that is not finite, or two marks in one place.
TEST(LongJoinSolve, IncompleteNonFiniteAndCoincidingMarksComputeNothing) {
  struct Case {
    LongJoinInput in;
    int outcome;
  } cases[] = {
      {{0x3, 10, 100, 200, 100, 300, true, 1, 1}, kLongJoinNotComputed},
      {{0x0, 10, 100, 200, 100, 300, true, 1, 1}, kLongJoinNotComputed},
      {{0xf, NAN, 100, 200, 100, 300, true, 1, 1}, kLongJoinNotComputed},
      {{0xf, 10, INFINITY, 200, 100, 300, true, 1, 1}, kLongJoinNotComputed},
      {{0xf, 10, 100, 200, 100, NAN, true, 1, 1}, kLongJoinNotComputed},
      {{0xf, 10, 100, 200, 100, 300, true, NAN, 1}, kLongJoinNotComputed},
      {{0xf, 1e308, 1e308, 0, 1.5e308, 0, true, 1, 1}, kLongJoinNotComputed},  // the origin overflows
      {{0xf, 10, 100, 200, 100.000001, 200.000001, true, 1, 1}, kLongJoinSamePoint},
  };
  // Setting origin_x to 7 beforehand marks the result as untouched: it must still read 7 after
  // every failing outcome, the same-point one included.
  for (const Case& c : cases) {
    LongJoinResult r{};
    r.origin_x = 7;
    // The mask, distance and px are streamed so that a failure shows which case it was.
    EXPECT_EQ(LongJoin_Solve(c.in, &r), c.outcome) << c.in.mask << " " << c.in.distance << " " << c.in.px;
    EXPECT_EQ(r.origin_x, 7);
  }
}

// After the fixed message text, the mask shows in hex with a 0x prefix (3 gives 0x3, 15 gives
// 0xf), except that 0 shows as a bare 0.
TEST(LongJoinSolve, TheMissingFieldsTextShowsTheMaskInHexWithoutAPrefixForZero) {
  char text[64];
  LongJoin_MissingText(0, text, sizeof text);
  EXPECT_STREQ(text, "未入力項目があります [0]");
  LongJoin_MissingText(3, text, sizeof text);
  EXPECT_STREQ(text, "未入力項目があります [0x3]");
  LongJoin_MissingText(15, text, sizeof text);
  EXPECT_STREQ(text, "未入力項目があります [0xf]");
}

// Every byte is filled with i*7+3 (truncated to a byte), so any byte a later write touches can be
// compared against a known value. The print fields and a transform of 0.5 to 15.5 are then set
// through the record's own accessors.
std::unique_ptr<VekSheetRecord> PatternSheet() {
  auto r = std::make_unique<VekSheetRecord>();
  auto* bytes = reinterpret_cast<unsigned char*>(r.get());
  for (size_t i = 0; i < sizeof *r; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  r->print.x_offset = 11;
  r->print.y_offset = 22;
  r->print.angle = 0.25;
  r->print.x_scale = 2;
  r->print.y_scale = 0.5;
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = i + 0.5;
  VekPrn_SetTransform(&r->print, m);
  return r;
}

// The value is read through memcpy because offsets such as 1185 are not aligned for a double.
double DoubleAt(const VekSheetRecord* r, size_t offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(r) + offset, sizeof v);
  return v;
}

// The block copies the record's offsets, angle, scales and transform, holds a pointer to the
// record and starts unconfirmed. A null record yields 0, and FreeParam is called with 0 as well.
TEST(LongJoinParam, TheBlockIsBuiltFromTheRecordAndNoneWithoutOne) {
  auto sheet = PatternSheet();
  const LPARAM param = LongJoin_MakeParam(sheet.get());
  ASSERT_NE(param, 0);
  const auto* p = reinterpret_cast<const LongJoinParam*>(param);
  EXPECT_EQ(p->sheet, sheet.get());
  EXPECT_EQ(p->origin_x, 11);
  EXPECT_EQ(p->origin_y, 22);
  EXPECT_EQ(p->rotation, 0.25);
  EXPECT_EQ(p->scale_x, 2);
  EXPECT_EQ(p->scale_y, 0.5);
  Mtx matrix = p->matrix;
  EXPECT_EQ(matrix.m[0], 0.5);
  EXPECT_EQ(matrix.m[15], 15.5);
  EXPECT_EQ(p->confirmed, 0);
  LongJoin_FreeParam(param);

  EXPECT_EQ(LongJoin_MakeParam(nullptr), 0);
  LongJoin_FreeParam(0);
}

// 設定 must not go through the placement commit, which copies 602 and 604
// too: only the joining's fields may differ from the record as read.
TEST(LongJoinParam, ConfirmingChangesExactlyTheJoiningFields) {
  auto sheet = PatternSheet();
  const VekSheetRecord before = *sheet;
  const LPARAM param = LongJoin_MakeParam(sheet.get());
  auto* p = reinterpret_cast<LongJoinParam*>(param);
  LongJoinResult r{};
  ASSERT_EQ(LongJoin_Solve(Marks(100, 200, 100, 300, false), &r), kLongJoinComputed);
  LongJoin_Confirm(p, r);

  EXPECT_EQ(p->confirmed, 1);
  EXPECT_EQ(p->origin_y, r.origin_y);
  struct Span {
    size_t from, to;
  } const allowed[] = {{1185, 1225}, {1227, 1357}, {1720, 1760}, {1763, 1891}};
  const auto* a = reinterpret_cast<const unsigned char*>(&before);
  const auto* b = reinterpret_cast<const unsigned char*>(sheet.get());
  for (size_t i = 0; i < sizeof before; ++i) {
    bool inside = false;
    for (const Span& s : allowed) inside = inside || (i >= s.from && i < s.to);
    if (!inside) {
      ASSERT_EQ(a[i], b[i]) << "byte " << i;
    }
  }
  // Both copies use the same layout: origin x, origin y, rotation, then the scales 2 and 0.5.
  for (size_t base : {size_t{1720}, size_t{1185}}) {
    EXPECT_EQ(DoubleAt(sheet.get(), base), r.origin_x) << base;
    EXPECT_EQ(DoubleAt(sheet.get(), base + 8), r.origin_y) << base;
    EXPECT_EQ(DoubleAt(sheet.get(), base + 16), r.rotation) << base;
    EXPECT_EQ(DoubleAt(sheet.get(), base + 24), 2) << base;
    EXPECT_EQ(DoubleAt(sheet.get(), base + 32), 0.5) << base;
  }
  for (size_t base : {size_t{1763}, size_t{1227}})
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(sheet.get()) + base, r.matrix.m, 128), 0) << base;
  // A 16-bit value sits just after the matrix that starts at 1227, and Confirm must set it to 5.
  int16_t kind;
  std::memcpy(&kind, b + 1355, 2);
  EXPECT_EQ(kind, 5);
  LongJoin_FreeParam(param);
}

}  // namespace
