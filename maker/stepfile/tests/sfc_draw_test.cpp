#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "maker/stepfile/sfc_drawing.h"
#include "maker/stepfile/sfc_render.h"
#include "maker/stepfile/sfc_writer.h"
#include "maker/stepfile/tests/stepfile_test_util.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

SfcDrawing Read(const SfcWriter& w) {
  SfcDrawing d;
  std::string error;
  EXPECT_TRUE(Sfc_Read(w.Bytes(), &d, &error)) << error;
  return d;
}

// A 100 × 50 mm sheet drawn at 2 units a millimetre with its corner at
// (20, 120) on a 240 × 140 page: the sheet covers x 20..220, y 20..120.
SfcPlacement AtCorner() {
  SfcPlacement p;
  p.scale = 2;
  p.cornerX = 20 / p.scale;
  p.cornerY = 120 / p.scale;
  return p;
}

void Draw(const StepPage& page, const SfcDrawing& d, const SfcPlacement& p) {
  std::string error;
  ASSERT_TRUE(Sfc_Draw(page.dc(), d, p, &error)) << error;
}

// Looking at a page: VEK_STEPFILE_SNAPSHOT=<folder> keeps it as a PNG.
void Keep(const StepPage& page, const char* name) {
  if (const char* dir = std::getenv("VEK_STEPFILE_SNAPSHOT")) {
    EXPECT_TRUE(page.Save(std::string(dir) + "/" + name + ".png"));
  }
}

TEST(SfcDraw, MillimetresTimesScaleFromTheCornerYUp) {
  SfcWriter w;
  w.Layer("A").Sheet(9, 0, 100, 50).Line(1, 1, 1, 10, 10, 90, 10).Line(1, 1, 1, -50, 25, 150, 25);
  StepPage page(240, 140);
  Draw(page, Read(w), AtCorner());
  Keep(page, "corner");
  EXPECT_EQ(page.At(120, 100), kBlack);  // y 10 mm is 20 units above the sheet's bottom at 120
  EXPECT_EQ(page.At(40, 100), kBlack);
  EXPECT_EQ(page.At(120, 40), kWhite);
  EXPECT_EQ(page.At(30, 70), kBlack);    // the long line is drawn where it is on the sheet...
  EXPECT_EQ(page.CountNot(kWhite, 0, 0, 19, 140), 0);  // ...and nowhere beside it
  EXPECT_EQ(page.CountNot(kWhite, 222, 0, 240, 140), 0);
}

TEST(SfcDraw, TurnedAboutTheOriginWithTheCornerMovedByTheExtent) {
  SfcWriter w;
  w.Layer("A").Sheet(9, 0, 100, 50).Line(1, 1, 9, 10, 10, 30, 10);  // 2 mm: 4 units wide
  const SfcDrawing d = Read(w);
  // The target rectangle's lower left corner is (20, 280) on a 300 × 300
  // page; the turned sheet is 200 × 100 units, or 100 × 200.
  struct Case {
    int angle;
    double cx, cy;     // the corner in units
    RECT target;       // where the turned sheet lies
    int x1, y1, x2, y2;  // where the line lies
  } cases[] = {
      {0, 20, 280, {20, 180, 220, 280}, 40, 260, 80, 260},
      {90, 120, 280, {20, 80, 120, 280}, 100, 220, 100, 260},
      {180, 220, 180, {20, 180, 220, 280}, 160, 200, 200, 200},
      {270, 20, 80, {20, 80, 120, 280}, 40, 100, 40, 140},
  };
  for (const Case& c : cases) {
    StepPage page(300, 300);
    SfcPlacement p;
    p.angleDeg = c.angle;
    p.scale = 2;
    p.cornerX = c.cx / p.scale;
    p.cornerY = c.cy / p.scale;
    Draw(page, d, p);
    const int mx = (c.x1 + c.x2) / 2, my = (c.y1 + c.y2) / 2;
    EXPECT_EQ(page.At(mx, my), kBlack) << c.angle;
    EXPECT_EQ(page.At(c.x1, c.y1), kBlack) << c.angle;
    EXPECT_EQ(page.At(c.x2, c.y2), kBlack) << c.angle;
    const int all = page.CountNot(kWhite);
    EXPECT_GT(all, 60) << c.angle;
    EXPECT_EQ(page.CountNot(kWhite, c.target.left, c.target.top, c.target.right, c.target.bottom), all) << c.angle;
  }
}

TEST(SfcDraw, CirclesAndArcsInTheirDirection) {
  SfcWriter w;
  w.Layer("A").Sheet(9, 0, 100, 50).Circle(1, 1, 9, 50, 25, 20);
  StepPage circle(240, 140);
  Draw(circle, Read(w), AtCorner());
  EXPECT_EQ(circle.At(160, 70), kBlack);  // centre (120, 70), radius 40 units
  EXPECT_EQ(circle.At(120, 30), kBlack);
  EXPECT_EQ(circle.At(120, 70), kWhite);

  for (bool clockwise : {false, true}) {
    SfcWriter a;
    a.Layer("A").Sheet(9, 0, 100, 50).Arc(1, 1, 9, 50, 25, 20, clockwise, 0, 90);
    StepPage page(240, 140);
    Draw(page, Read(a), AtCorner());
    Keep(page, clockwise ? "arc-cw" : "arc-ccw");
    // 45 degrees lies on the counterclockwise arc, 225 on the clockwise one.
    EXPECT_EQ(page.At(148, 42), clockwise ? kWhite : kBlack) << clockwise;
    EXPECT_EQ(page.At(92, 98), clockwise ? kBlack : kWhite) << clockwise;
    EXPECT_EQ(page.At(160, 70), kBlack) << clockwise;  // both start at 0 degrees
  }
}

TEST(SfcDraw, KeyColourTakesThePageBackground) {
  const COLORREF paper = RGB(200, 220, 240);
  SfcWriter w;
  w.Layer("A").Sheet(9, 0, 100, 50).Line(1, 1, 9, 10, 25, 90, 25).Line(1, 8, 9, 40, 25, 60, 25);
  const SfcDrawing d = Read(w);
  StepPage page(240, 140, paper);
  SfcPlacement p = AtCorner();
  p.key = kWhite;
  p.background = paper;
  Draw(page, d, p);
  Keep(page, "key");
  EXPECT_EQ(page.At(60, 70), kBlack);
  EXPECT_EQ(page.At(120, 70), paper);  // the white line over black shows the page

  StepPage other(240, 140, paper);
  p.key = RGB(1, 2, 3);
  Draw(other, d, p);
  EXPECT_EQ(other.At(120, 70), kWhite);  // white that is not the key stays white
}

TEST(SfcDraw, TextAtItsBasePointFilledToItsWidth) {
  SfcWriter w;
  w.Layer("A").TextFont("ＭＳ ゴシック").Sheet(9, 0, 100, 50)
      .Text(1, 1, 1, "ABC", 10, 10, 10, 0, 0, 1)
      .Text(1, 1, 1, "ABC", 90, 40, 5, 30, 0, 9);  // upper right at (90, 40)
  StepPage page(240, 140);
  Draw(page, Read(w), AtCorner());
  Keep(page, "text");
  // The first: base (40, 100), 20 units high, rising from it.
  EXPECT_GT(page.CountNot(kWhite, 40, 78, 100, 101), 40);
  EXPECT_EQ(page.CountNot(kWhite, 0, 102, 240, 140), 0);  // nothing below its baseline
  EXPECT_EQ(page.CountNot(kWhite, 0, 0, 38, 140), 0);
  // The second ends at x 200 and hangs below y 40, 60 units wide.
  int left = 240, right = 0;
  for (int y = 38; y < 55; ++y)
    for (int x = 100; x < 240; ++x)
      if (page.At(x, y) != kWhite) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR(right, 200, 3);
  EXPECT_NEAR(right - left, 60, 8);
  EXPECT_EQ(page.CountNot(kWhite, 100, 0, 240, 37), 0);
}

// Text turns counterclockwise about its base point as the page shows it.
TEST(SfcDraw, TextTurnsAboutItsBasePoint) {
  struct Case {
    int angle;
    RECT box;  // where the string may lie around its base at (100, 100)
  } cases[] = {
      {0, {100, 75, 150, 101}},
      {90, {75, 50, 101, 101}},
      {180, {50, 99, 101, 125}},
      {270, {99, 99, 125, 150}},
  };
  for (const Case& c : cases) {
    SfcWriter w;
    w.Layer("A").TextFont("ＭＳ ゴシック").Text(1, 1, 1, "ABCD", 50, 50, 10, 0, c.angle, 1).Sheet(9, 0, 100, 100);
    StepPage page(200, 200);
    SfcPlacement p;
    p.scale = 2;
    p.cornerY = 100;
    Draw(page, Read(w), p);
    const int all = page.CountNot(kWhite);
    EXPECT_GT(all, 60) << c.angle;
    EXPECT_EQ(page.CountNot(kWhite, c.box.left, c.box.top, c.box.right, c.box.bottom), all) << c.angle;
  }
}

TEST(SfcDraw, RefusesUnusablePlacementsAndLeavesThePage) {
  SfcWriter w;
  w.Layer("A").Sheet(9, 0, 100, 50).Line(1, 1, 1, 0, 0, 100, 50);
  const SfcDrawing d = Read(w);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double scale, unitX, cornerX, angle;
  } cases[] = {
      {"scale 0", 0, 1, 0, 0},     {"negative scale", -2, 1, 0, 0}, {"NaN scale", nan, 1, 0, 0},
      {"infinite scale", inf, 1, 0, 0}, {"unit 0", 2, 0, 0, 0},    {"NaN corner", 2, 1, nan, 0},
      {"far corner", 2, 1, 1e300, 0},    {"NaN angle", 2, 1, 0, nan}, {"huge scale", 1e12, 1, 0, 0},
  };
  for (const Case& c : cases) {
    StepPage page(50, 50);
    SfcPlacement p;
    p.scale = c.scale;
    p.unitX = c.unitX;
    p.cornerX = c.cornerX;
    p.angleDeg = c.angle;
    std::string error;
    EXPECT_FALSE(Sfc_Draw(page.dc(), d, p, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(page.CountNot(kWhite), 0) << c.what;
  }
}

TEST(SfcDraw, FiguresFarBeyondTheSheetAreClippedNotOverflowed) {
  SfcWriter w;
  w.Layer("A").TextFont("f").Sheet(9, 0, 100, 50)
      .Line(1, 1, 1, -999999, -999999, 999999, 999999)
      .Circle(1, 1, 1, 0, 0, 999999)
      .Arc(1, 1, 1, 999999, 999999, 999999, false, 0, 360)
      .Text(1, 1, 1, "X", 50, 25, 9999, 0, 0, 5);  // taller than any page: left out
  StepPage page(240, 140);
  Draw(page, Read(w), AtCorner());
  EXPECT_EQ(page.At(70, 70), kBlack);  // y = x passes (25, 25) mm
  EXPECT_EQ(page.CountNot(kWhite, 0, 0, 19, 140) + page.CountNot(kWhite, 0, 0, 240, 19), 0);
}

}  // namespace
