// Element blocks and their geometry: the mean scale, the transform of every
// kind, the drawable-area checks and the name lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/devdef/device_def.h"
#include "exprn/manual/manual_checks.h"
#include "exprn/manual/manual_element.h"
#include "exprn/manual/manual_names.h"
#include "exprn/manual/tests/box_log.h"

namespace {

// Takes the angle in degrees and turns it into radians for Mtx_Compose.
Mtx Placement(double tx, double ty, double degrees, double sx, double sy) {
  Mtx m;
  Mtx_Compose(&m, tx, ty, degrees * M_PI / 180, sx, sy);
  return m;
}

// The result is the given length times the mean of the two axis scales. Identity keeps 7. Scales 2
// and 1 give 4 × 1.5 = 6. With scale 2 on both axes, offset and rotation change nothing: 3 × 2 =
// 6.
TEST(ManualElement, MeanScale) {
  Mtx identity;
  Mtx_Identity(&identity);
  EXPECT_DOUBLE_EQ(Mtx_MeanScale(&identity, 7), 7);
  Mtx stretched = Placement(0, 0, 0, 2, 1);
  EXPECT_DOUBLE_EQ(Mtx_MeanScale(&stretched, 4), 6);
  Mtx turned = Placement(100, 50, 30, 2, 2);
  EXPECT_NEAR(Mtx_MeanScale(&turned, 3), 6, 1e-12);
}

TEST(ManualElement, TransformMapsThePointsOfEachKind) {
  Mtx m = Placement(100, 50, 30, 2, 2);
  auto mapped = [&](double x, double y) {
    Mtx_ApplyPoint(&m, &x, &y);
    return std::pair{x, y};
  };
  auto expect_at = [](const ManualElement& e, size_t offset, std::pair<double, double> want, int kind) {
    double p[2];
    std::memcpy(p, reinterpret_cast<const unsigned char*>(&e) + offset, sizeof p);
    EXPECT_NEAR(p[0], want.first, 1e-9) << "kind " << kind << " at " << offset;
    EXPECT_NEAR(p[1], want.second, 1e-9) << "kind " << kind << " at " << offset;
  };
  // Copied into v, these six doubles are three points at bytes 8, 24 and 40 of the element.
  const double a[6] = {1, 2, 3, 4, 5, 6};
  for (int kind : {1, 2, 3, 4, 5, 7, 9}) {
    ManualElement e{};
    e.kind = static_cast<int16_t>(kind);
    std::memcpy(e.v, a, sizeof a);  // 8..55: three points
    ManualElement before = e;
    Manual_TransformElement(&m, &e);
    // Kinds differ in how many points are mapped. Kinds 1 and 9 map only the first point. Kinds 2
    // and 7 map the first two. Kind 3 maps all three. Kind 4 maps its centre and scales the radius
    // v[2] by the mean scale (3 becomes 6) while v[3] is left alone. Kind 5 is left byte for byte
    // as it was.
    switch (kind) {
      case 1:
      case 9:
        expect_at(e, 8, mapped(1, 2), kind);
        expect_at(e, 24, {3, 4}, kind);
        break;
      case 2:
      case 7:
        expect_at(e, 8, mapped(1, 2), kind);
        expect_at(e, 24, mapped(3, 4), kind);
        expect_at(e, 40, {5, 6}, kind);
        break;
      case 3:
        expect_at(e, 8, mapped(1, 2), kind);
        expect_at(e, 24, mapped(3, 4), kind);
        expect_at(e, 40, mapped(5, 6), kind);
        break;
      case 4:
        expect_at(e, 8, mapped(1, 2), kind);
        EXPECT_NEAR(+e.v[2], 6, 1e-12);  // radius 3 at scale 2
        EXPECT_EQ(+e.v[3], 4);
        break;
      default:
        EXPECT_EQ(std::memcmp(&e, &before, sizeof e), 0) << kind;
    }
  }
  // Polylines: only the first point of the list beside the element, whose
  // doubles sit at bytes 1 and 9.
  for (int kind : {6, 16}) {
    ManualElement e{};
    e.kind = static_cast<int16_t>(kind);
    // One leading byte, then four doubles. After the call the first pair is mapped and the second
    // pair (3, 4) is unchanged.
    unsigned char side[33] = {};
    std::memcpy(side + 1, a, 32);
    Manual_TransformElement(&m, &e, side);
    double p[4];
    std::memcpy(p, side + 1, sizeof p);
    auto want = mapped(1, 2);
    EXPECT_NEAR(p[0], want.first, 1e-9);
    EXPECT_NEAR(p[1], want.second, 1e-9);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 4);
  }
}

// Record sizes by kind: 40 bytes for kind 2, 32 for kind 4, 50 for kind 7 and 24 for kind 9; kind
// 1 gives 0.
TEST(ManualElement, SizesWrittenIntoADrawing) {
  EXPECT_EQ(ManualElement_Size(2), 40);
  EXPECT_EQ(ManualElement_Size(4), 32);
  EXPECT_EQ(ManualElement_Size(7), 50);
  EXPECT_EQ(ManualElement_Size(9), 24);
  EXPECT_EQ(ManualElement_Size(1), 0);
}

// Only the drawable width and height are set; every other field of the definition stays zero.
VekDeviceDef Device(float w, float h) {
  VekDeviceDef def{};
  def.prm.width_mm = w;
  def.prm.height_mm = h;
  return def;
}

// Both borders count as inside: (0, 0) and (800, 600) pass with no box. Just past the width, and a
// NaN coordinate, each fail with one box, so two boxes in all; the first box's text and caption
// are checked.
TEST(ManualChecks, BordersAreInsideAndTheFirstFailureShowsOneBox) {
  VekDeviceDef def = Device(800, 600);
  BoxLog log;
  EXPECT_EQ(Manual_CheckPoint(0, &def, 0, 0), 1);
  EXPECT_EQ(Manual_CheckPoint(0, &def, 800, 600), 1);
  EXPECT_TRUE(log.boxes().empty());
  EXPECT_EQ(Manual_CheckPoint(0, &def, 800.001, 10), 0);
  EXPECT_EQ(Manual_CheckPoint(0, &def, NAN, 10), 0);
  ASSERT_EQ(log.boxes().size(), 2u);
  EXPECT_EQ(log.boxes()[0].text, "装置有効作画範囲を越えています");
  EXPECT_EQ(log.boxes()[0].caption, "印刷 エラー");
}

TEST(ManualChecks, LineTextBoxAndMarkStopAtTheFirstFailingPoint) {
  VekDeviceDef def = Device(100, 100);
  struct Case {
    const char* what;
    int (*check)(const VekDeviceDef*);
    int want;
  };
  // For text, the box is the baseline raised by the height. At y 96 with height 5 the top edge
  // reaches 101, past 100; at y 95 it reaches exactly 100, which is inside. Written vertically
  // (angle π/2) from x 4, the box reaches 4 − 5 = −1 on the left.
  const Case cases[] = {
      {"line inside", [](const VekDeviceDef* d) { return Manual_CheckLine(0, d, 0, 0, 100, 100); }, 1},
      {"line both ends out", [](const VekDeviceDef* d) { return Manual_CheckLine(0, d, -1, 0, 101, 0); }, 0},
      // Horizontal text of height 5 at y 96: its top edge passes 100, both corners.
      {"text top out", [](const VekDeviceDef* d) { return Manual_CheckTextBox(0, d, 0, 5, 10, 96, 50, 96); }, 0},
      {"text fits", [](const VekDeviceDef* d) { return Manual_CheckTextBox(0, d, 0, 5, 10, 95, 50, 95); }, 1},
      // Vertical writing: the box grows to the left of the baseline.
      {"vertical text left out",
       [](const VekDeviceDef* d) { return Manual_CheckTextBox(0, d, M_PI / 2, 5, 4, 10, 4, 50); }, 0},
      {"mark half size out", [](const VekDeviceDef* d) { return Manual_CheckMark(0, d, 2, 50, 3, 6); }, 0},
      {"point mark on the border", [](const VekDeviceDef* d) { return Manual_CheckMark(0, d, 0, 50, 1, 6); }, 1},
  };
  // Each case gets its own log. Even a line with both ends outside must show exactly one box,
  // because checking stops at the first failing point.
  for (const Case& c : cases) {
    BoxLog log;
    EXPECT_EQ(c.check(&def), c.want) << c.what;
    EXPECT_EQ(log.boxes().size(), c.want ? 0u : 1u) << c.what;
  }
}

// Each name function either returns 1 and writes a name padded to 8 bytes, or returns 0 and leaves
// an empty string. Line types −1 and −30 share one name.
TEST(ManualNames, TheFiveListsByteForByte) {
  struct Case {
    ManualNameFn fn;
    int number;
    const char* text;  // null: no name
  };
  const Case cases[] = {
      {LineTypeName, 0, "実線    "},   {LineTypeName, 1, "点線    "},     {LineTypeName, 2, "破線    "},
      {LineTypeName, 3, "１点鎖線"},   {LineTypeName, 4, "２点鎖線"},     {LineTypeName, -1, "特種線  "},
      {LineTypeName, -30, "特種線  "}, {LineTypeName, 5, nullptr},        {FontName, 0, "標準体  "},
      {FontName, 1, "明朝体  "},       {FontName, 2, "高品位体"},         {FontName, 99, "ROM     "},
      {FontName, 3, nullptr},          {AlignName, 0, "左寄せ  "},         {AlignName, 1, "右寄せ  "},
      {AlignName, 2, "ｾﾝﾀﾘﾝｸﾞ "},      {AlignName, 3, "均等割  "},         {AlignName, 4, nullptr},
      {DirectionName, 0, "横書き  "},   {DirectionName, 1, "縦書き  "},     {DirectionName, 2, nullptr},
      {SideName, 0, nullptr},          {SideName, 1, "左      "},         {SideName, 2, "右      "},
      {SideName, 3, "下      "},       {SideName, 4, "上      "},         {SideName, 5, nullptr},
  };
  for (const Case& c : cases) {
    char out[kManualNameSize];
    // Filled with 'x' first, so a buffer left unwritten or without its terminator fails the string
    // comparison.
    std::memset(out, 'x', sizeof out);
    int got = c.fn(c.number, out);
    EXPECT_EQ(got, c.text ? 1 : 0) << c.number;
    EXPECT_EQ(std::string(out), c.text ? c.text : "") << c.number;
    if (c.text) { EXPECT_EQ(std::strlen(out), 8u) << c.number; }
  }
}

}  // namespace
