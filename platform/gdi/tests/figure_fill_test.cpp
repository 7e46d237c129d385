// Fills inside their one-pixel outlines: the outline is the outermost ring
// of every figure, the fill meets it with no gap, and a hollow pen leaves
// the fill where it would have been under the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/tests/gdi_test_util.h"

namespace {

const COLORREF kPen = RGB(0, 0, 255);
const COLORREF kFill = RGB(255, 0, 0);
constexpr int kSide = 120;

enum class Shape { Ellipse, Chord, Pie, RoundRect, Polygon, PolyPolygon };

const char* Name(Shape s) {
  switch (s) {
    case Shape::Ellipse: return "ellipse";
    case Shape::Chord: return "chord";
    case Shape::Pie: return "pie";
    case Shape::RoundRect: return "roundrect";
    case Shape::Polygon: return "polygon";
    default: return "polypolygon";
  }
}

// A box w x h at (x, y) in logical units; arcs run from the right edge's
// middle to the top-left corner.
void Draw(HDC dc, Shape s, int x, int y, int w, int h) {
  int r = x + w, b = y + h;
  switch (s) {
    case Shape::Ellipse: Ellipse(dc, x, y, r, b); break;
    case Shape::Chord: Chord(dc, x, y, r, b, r, y + h / 2, x, y); break;
    case Shape::Pie: Pie(dc, x, y, r, b, r, y + h / 2, x, y); break;
    case Shape::RoundRect: RoundRect(dc, x, y, r, b, w / 2, h / 3); break;
    case Shape::Polygon: {
      // Slanted edges of every steepness, one of them concave.
      POINT pts[] = {{x, y + h / 3}, {x + w / 2, y}, {r, y + h / 5}, {x + w * 2 / 3, y + h / 2},
                     {r - 1, b}, {x + w / 7, b - h / 9}};
      Polygon(dc, pts, 6);
      break;
    }
    default: {
      // A frame with a slanted hole and a triangle apart from it.
      POINT pts[] = {{x, y}, {x + w * 2 / 3, y + 2}, {x + w * 2 / 3, b}, {x + 1, b - 3},
                     {x + w / 6, y + h / 4}, {x + w / 2, y + h / 5}, {x + w / 2 - 2, b - h / 4},
                     {x + w / 5, b - h / 5}, {x + w * 3 / 4, y}, {r, y + h / 2}, {x + w * 3 / 4 + 2, b}};
      INT counts[] = {4, 4, 3};
      PolyPolygon(dc, pts, counts, 3);
      break;
    }
  }
}

struct Slant {
  const char* name;
  XFORM xf;
};

// Each figure is drawn into a fresh surface; a world transform turns or
// shears it about the surface's middle.
std::vector<COLORREF> Paint(Shape s, int w, int h, const Slant& slant, bool hollow) {
  TestDib d(kSide, kSide, 24, true);
  SetGraphicsMode(d.dc, GM_ADVANCED);
  SetWorldTransform(d.dc, &slant.xf);
  HPEN pen = CreatePen(PS_SOLID, 0, kPen);
  HBRUSH brush = CreateSolidBrush(kFill);
  HGDIOBJ op = SelectObject(d.dc, hollow ? GetStockObject(NULL_PEN) : pen);
  HGDIOBJ ob = SelectObject(d.dc, brush);
  Draw(d.dc, s, -w / 2, -h / 2, w, h);
  ModifyWorldTransform(d.dc, nullptr, MWT_IDENTITY);
  std::vector<COLORREF> px;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) px.push_back(GetPixel(d.dc, x, y));
  SelectObject(d.dc, op);
  SelectObject(d.dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
  return px;
}

XFORM Turn(double degrees) {
  double a = degrees * M_PI / 180;
  return XFORM{static_cast<FLOAT>(std::cos(a)), static_cast<FLOAT>(std::sin(a)),
               static_cast<FLOAT>(-std::sin(a)), static_cast<FLOAT>(std::cos(a)), kSide / 2, kSide / 2};
}

}  // namespace

TEST(FigureFill, FillStaysInsideItsOutlineWithNoGapAtEverySizeAndSlant) {
  const Slant slants[] = {
      {"upright", XFORM{1, 0, 0, 1, kSide / 2, kSide / 2}},
      {"turned 17", Turn(17)},
      {"turned 45", Turn(45)},
      {"turned 71", Turn(71)},
      {"turned 200", Turn(200)},
      {"sheared", XFORM{1, 0.35f, -0.4f, 1, kSide / 2, kSide / 2}},
      {"mirrored", XFORM{-1, 0, 0, 1, kSide / 2, kSide / 2}},
  };
  const SIZE sizes[] = {{7, 5}, {12, 12}, {23, 16}, {40, 41}, {80, 33}, {31, 76}};
  for (Shape s : {Shape::Ellipse, Shape::Chord, Shape::Pie, Shape::RoundRect, Shape::Polygon, Shape::PolyPolygon})
    for (const SIZE& sz : sizes)
      for (const Slant& slant : slants) {
        std::string what = std::string(Name(s)) + " " + std::to_string(sz.cx) + "x" + std::to_string(sz.cy) + " " +
                           slant.name;
        std::vector<COLORREF> lined = Paint(s, sz.cx, sz.cy, slant, false);
        std::vector<COLORREF> hollow = Paint(s, sz.cx, sz.cy, slant, true);
        auto at = [&](const std::vector<COLORREF>& px, int x, int y) {
          return (x < 0 || y < 0 || x >= kSide || y >= kSide) ? 0u : px[static_cast<size_t>(y) * kSide + x];
        };
        int filled = 0, outlined = 0;
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) {
            COLORREF c = at(lined, x, y);
            outlined += c == kPen;
            if (c != kFill) continue;
            ++filled;
            // A fill pixel touching the background lies outside the outline
            // or leaves a gap before it.
            const int near[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& n : near) {
              ASSERT_NE(at(lined, x + n[0], y + n[1]), 0u)
                  << what << ": fill at " << x << "," << y << " touches the background at " << x + n[0] << ","
                  << y + n[1];
            }
          }
        ASSERT_GT(outlined, 0) << what;
        if (sz.cx >= 12 && sz.cy >= 12) {
          ASSERT_GT(filled, 0) << what;
        }
        // Without a pen the fill is the same fill, never past the outline.
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) {
            COLORREF was = at(lined, x, y), now = at(hollow, x, y);
            if (was == kFill) {
              ASSERT_EQ(now, kFill) << what << ": hollow pen lost fill at " << x << "," << y;
            }
            if (was == 0) {
              ASSERT_EQ(now, 0u) << what << ": hollow pen fills past the outline at " << x << "," << y;
            }
          }
      }
}

// The one-pixel outline of an upright figure reaches exactly the box's
// outermost pixels on all four sides; the fill under a hollow pen keeps to
// GDI's rule of leaving out the right column and the bottom row.
TEST(FigureFill, UprightFiguresSpanTheirBoxAndHollowPenKeepsTopLeft) {
  for (Shape s : {Shape::Ellipse, Shape::RoundRect}) {
    TestDib d(40, 40, 24, true), n(40, 40, 24, true);
    HPEN pen = CreatePen(PS_SOLID, 0, kPen);
    HBRUSH brush = CreateSolidBrush(kFill);
    SelectObject(d.dc, pen);
    SelectObject(d.dc, brush);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, brush);
    Draw(d.dc, s, 5, 7, 25, 19);
    Draw(n.dc, s, 5, 7, 25, 19);
    int l = 40, t = 40, r = -1, b = -1, nl = 40, nt = 40, nr = -1, nb = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (GetPixel(d.dc, x, y) != 0) { l = std::min(l, x); t = std::min(t, y); r = std::max(r, x); b = std::max(b, y); }
        if (GetPixel(n.dc, x, y) != 0) { nl = std::min(nl, x); nt = std::min(nt, y); nr = std::max(nr, x); nb = std::max(nb, y); }
      }
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{5, 7, 29, 25})) << Name(s);
    EXPECT_EQ((std::vector<int>{nl, nr, nb}), (std::vector<int>{5, 28, 24})) << Name(s);
    EXPECT_GE(nt, 7) << Name(s);
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
  }
}
