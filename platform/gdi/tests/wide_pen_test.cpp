// Geometric pens of ExtCreatePen: dashes in units of the pen width (user
// styles in logical units), the pattern running on along a polyline, caps
// on every dash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/tests/gdi_test_util.h"

namespace {

const COLORREF kInk = RGB(0, 0, 200);

// The inked pixels of row y as a string of '#' and '.'.
std::string Row(const TestDib& d, int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x < x1; ++x) s.push_back(GetPixel(d.dc, x, y) == kInk ? '#' : '.');
  return s;
}

// The pattern (on, off, ... pixels) laid from x0 to x1.
std::string Expected(const std::vector<int>& runs, int n) {
  std::string s;
  for (size_t i = 0; static_cast<int>(s.size()) < n; i = (i + 1) % runs.size())
    s.append(static_cast<size_t>(runs[i]), i % 2 ? '.' : '#');
  s.resize(static_cast<size_t>(n));
  return s;
}

HPEN Geometric(DWORD style, DWORD width, DWORD count = 0, const DWORD* user = nullptr) {
  LOGBRUSH lb{BS_SOLID, kInk, 0};
  return ExtCreatePen(PS_GEOMETRIC | style, width, &lb, count, user);
}

void DrawZigless(HDC dc) {
  // Vertices inside dashes: the pattern must run on across them.
  POINT pts[] = {{0, 10}, {7, 10}, {50, 10}, {51, 10}, {120, 10}};
  Polyline(dc, pts, 5);
}

}  // namespace

TEST(WidePen, PredefinedDashesScaleWithTheWidthAlongAPolyline) {
  struct Case {
    DWORD style;
    std::vector<int> runs;  // for width 4
  } cases[] = {
      {PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, {12, 4}},
      {PS_DOT | PS_ENDCAP_FLAT | PS_JOIN_MITER, {4, 4}},
      {PS_DASHDOT | PS_ENDCAP_FLAT | PS_JOIN_MITER, {12, 4, 4, 4}},
      {PS_DASHDOTDOT | PS_ENDCAP_FLAT | PS_JOIN_MITER, {12, 4, 4, 4, 4, 4}},
      {PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, {120, 0}},
      // Round caps grow every dot by half the width at each end, so dots
      // touch; the last dot [112, 116) reaches 118.
      {PS_DOT | PS_ENDCAP_ROUND | PS_JOIN_MITER, {118, 2}},
  };
  for (const Case& c : cases) {
    TestDib d(130, 20, 24, true);
    HPEN pen = Geometric(c.style, 4);
    ASSERT_NE(pen, 0u);
    HGDIOBJ old = SelectObject(d.dc, pen);
    DrawZigless(d.dc);
    EXPECT_EQ(Row(d, 10, 0, 120), Expected(c.runs, 120)) << std::hex << c.style;
    SelectObject(d.dc, old);
    DeleteObject(pen);
  }
}

TEST(WidePen, UserStyleIsInLogicalUnitsAndCreatePenDashesDrawSolid) {
  TestDib d(130, 40, 24, true);
  const DWORD user[] = {5, 3};
  HPEN pen = Geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, 3, 2, user);
  ASSERT_NE(pen, 0u);
  HGDIOBJ old = SelectObject(d.dc, pen);
  SetMapMode(d.dc, MM_ANISOTROPIC);
  SetWindowExtEx(d.dc, 1, 1, nullptr);
  SetViewportExtEx(d.dc, 2, 2, nullptr);
  MoveToEx(d.dc, 0, 5, nullptr);
  LineTo(d.dc, 60, 5);
  SetMapMode(d.dc, MM_TEXT);
  EXPECT_EQ(Row(d, 10, 0, 120), Expected({10, 6}, 120));
  SelectObject(d.dc, old);
  DeleteObject(pen);

  // CreatePen's dashed styles wider than a pixel draw solid, as on NT.
  HPEN wide = CreatePen(PS_DASH, 4, kInk);
  old = SelectObject(d.dc, wide);
  MoveToEx(d.dc, 0, 30, nullptr);
  LineTo(d.dc, 120, 30);
  EXPECT_EQ(Row(d, 30, 2, 118), std::string(116, '#'));
  SelectObject(d.dc, old);
  DeleteObject(wide);

  // PS_ALTERNATE is for cosmetic pens only.
  EXPECT_EQ(Geometric(PS_ALTERNATE, 4), 0u);
}

TEST(WidePen, FarOffDashedLineDrawsOnlyItsVisiblePart) {
  TestDib d(100, 20, 24, true);
  HPEN pen = Geometric(PS_DASH | PS_ENDCAP_FLAT, 4);
  HGDIOBJ old = SelectObject(d.dc, pen);
  // Half a billion dashes long; only 100 pixels of it are on the DIB.
  MoveToEx(d.dc, -2000000000, 10, nullptr);
  LineTo(d.dc, 2000000000, 10);
  std::string row = Row(d, 10, 0, 100);
  // The phase at x = 0 is 2000000000 mod 16 = 0.
  EXPECT_EQ(row, Expected({12, 4}, 100));
  SelectObject(d.dc, old);
  DeleteObject(pen);
}
