/*
 * Drives the placement calculation on a fixture sheet and checks the placement fields, the
 * transform read back through VekPrn_GetTransform, the committed copy and the trace. In these
 * tests selection -3 fits the drawing, turning it a quarter if needed, -2 keeps 1:1 and centres
 * it, a positive selection sets a fixed scale, and 0 with placement_state 0 leaves the record
 * alone. Sheets whose output code is not class 1, degenerate drawings or paper, and a null sheet
 * are skipped or refused with the record byte-for-byte unchanged. The expected numbers are worked
 * from A4's 210 x 297 less the default 15 mm margins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/print/page_caps.h"
#include "platform/print/testing/fake_page_caps.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/placement/layout.h"
#include "toolframe/placement/tests/placement_fixture.h"

namespace {

constexpr double kEps = 1e-9;

using LayoutCalc = PlacementTest;

// Usable area 180 x 267 at (15, 15); turned a quarter, the 1000 runs along y: r = min(267/1000,
// 180/500) = 0.267, so the drawing covers 133.5 x 267.
TEST_F(LayoutCalc, FitsWideDrawingOnA4PortraitByQuarterTurn) {
  Drawing(1000, 500, -3);
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);

  EXPECT_EQ(sheet_.placement_state, 2);
  EXPECT_EQ(sheet_.alignment, 2);
  EXPECT_EQ(sheet_.enlarge, 2);
  EXPECT_EQ(sheet_.shrink, 2);
  EXPECT_EQ(double{sheet_.margin_x}, 15.0);
  EXPECT_EQ(double{sheet_.margin_y}, 15.0);
  EXPECT_DOUBLE_EQ(sheet_.angle, 1.5707963267948966);
  EXPECT_NEAR(sheet_.x_scale, 0.267, kEps);
  EXPECT_NEAR(sheet_.y_scale, 0.267, kEps);
  // Centred along x: 15 + (180 - 133.5) / 2 = 38.25 for one edge; the quarter turn puts the
  // drawing's origin at the far edge, 38.25 + 133.5 = 171.75.
  EXPECT_NEAR(sheet_.x_offset, 171.75, kEps);
  EXPECT_NEAR(sheet_.y_offset, 15.0, kEps);

  Mtx m = Transform();
  double x = 0, y = 0;
  ASSERT_EQ(Mtx_ApplyPoint(&m, &x, &y), 0);
  EXPECT_NEAR(x, 171.75, kEps);
  EXPECT_NEAR(y, 15.0, kEps);
  x = 1000, y = 500;
  ASSERT_EQ(Mtx_ApplyPoint(&m, &x, &y), 0);
  EXPECT_NEAR(x, 38.25, kEps);
  // The far corner lands at the opposite corner: x 38.25 and y 15 + 267 = 282.
  EXPECT_NEAR(y, 282.0, kEps);

  // The automatic placement is committed as it stands.
  EXPECT_EQ(double{sheet_.committed_x_offset}, double{sheet_.x_offset});
  EXPECT_EQ(double{sheet_.committed_y_offset}, double{sheet_.y_offset});
  EXPECT_EQ(double{sheet_.committed_angle}, double{sheet_.angle});
  EXPECT_EQ(double{sheet_.committed_x_scale}, double{sheet_.x_scale});
  EXPECT_EQ(double{sheet_.committed_y_scale}, double{sheet_.y_scale});
  // 128 bytes are the 16 doubles of each transform.
  EXPECT_EQ(std::memcmp(sheet_.committed_transform, sheet_.transform, 128), 0);

  ASSERT_FALSE(trace_.empty());
  // The first trace line carries the scale selection and the printer name, which is empty when
  // none is given.
  EXPECT_EQ(trace_[0], "VEKPRINT.LIB ﾏﾄﾘｯｸｽ計算 ScaleID[-3] PrnName[]\n");
}

TEST_F(LayoutCalc, TallDrawingOnLandscapeTurnsThreeQuarters) {
  VekPaper_SetSeries(&sheet_.paper, 2, 2, 4);  // A4 landscape: 297 x 210
  Drawing(500, 1000, -3);
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  // A three-quarter turn rather than the quarter turn of the portrait case.
  EXPECT_DOUBLE_EQ(sheet_.angle, 4.71238898038469);
  // Usable 267 x 180; the drawing's 1000 lies along x: r = 0.267.
  EXPECT_NEAR(sheet_.x_scale, 0.267, kEps);
  Mtx m = Transform();
  double x = 0, y = 0;
  Mtx_ApplyPoint(&m, &x, &y);
  double x2 = 500, y2 = 1000;
  Mtx_ApplyPoint(&m, &x2, &y2);
  // The drawing's corners land on the usable area's corners along x.
  EXPECT_NEAR(std::fmin(x, x2), 15.0, kEps);
  EXPECT_NEAR(std::fmax(x, x2), 282.0, kEps);
}

TEST_F(LayoutCalc, FixedScalesComposeWithoutCommitting) {
  // Here selection 150 gives scale 1.5.
  Drawing(1000, 500, 150);
  // The preset offset shows that a fixed scale places from 0 and does not keep the earlier offset.
  sheet_.x_offset = 7;
  VekPrintCondition before = sheet_;
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  EXPECT_EQ(sheet_.placement_state, 1);
  EXPECT_DOUBLE_EQ(sheet_.x_scale, 1.5);
  EXPECT_DOUBLE_EQ(sheet_.y_scale, 1.5);
  EXPECT_EQ(double{sheet_.x_offset}, 0.0);
  EXPECT_EQ(double{sheet_.angle}, 0.0);
  Mtx expected;
  Mtx_Scale(&expected, 1.5, 1.5, 1);
  Mtx m = Transform();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected.m[i], kEps) << i;
  // Nothing of the committed copy (27..216, 217) moved.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&sheet_) + 27,
                        reinterpret_cast<const char*>(&before) + 27, 218 - 27),
            0);

  // Selection -1 gives 1:1 with an identity transform.
  sheet_.scale_selection = -1;
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  EXPECT_EQ(double{sheet_.x_scale}, 1.0);
  EXPECT_EQ(double{sheet_.y_scale}, 1.0);
  m = Transform();
  Mtx identity;
  Mtx_Identity(&identity);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], identity.m[i], kEps) << i;
}

TEST_F(LayoutCalc, SelectionZeroKeepsThePlacement) {
  Drawing(1000, 500, 0);
  // placement_state 0 together with an unusual x_scale shows that nothing at all is recomputed.
  sheet_.placement_state = 0;
  sheet_.x_scale = 3;
  VekPrintCondition before = sheet_;
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  EXPECT_EQ(std::memcmp(&sheet_, &before, sizeof sheet_), 0);
}

TEST_F(LayoutCalc, SheetsOutsideClassOneAreLeftAlone) {
  // Codes 4, 2 and 12 are class 2; 0 and 13 come back unchanged from VekPrn_OutputClass, and
  // Layout returns that class without touching the sheet.
  for (int code : {4, 2, 12, 0, 13}) {
    Drawing(1000, 500, -3);
    sheet_.output_code = static_cast<uint16_t>(code);
    VekPrintCondition before = sheet_;
    EXPECT_EQ(VekPrn_Layout(&sheet_), VekPrn_OutputClass(code)) << code;
    EXPECT_EQ(std::memcmp(&sheet_, &before, sizeof sheet_), 0) << code;
  }
  // Pins one class by value, so the loop is not checked only against the function it calls.
  EXPECT_EQ(VekPrn_OutputClass(4), 2);
}

// Custom roll 600 x 900: along y the drawing is centred, 15 + (870 - 500) / 2 = 200; the 2000
// along x is longer than the paper and starts at the 15 mm margin, unscaled and unturned.
TEST_F(LayoutCalc, RollPaperShorterThanTheDrawingGrowsAlongX) {
  sheet_.paper.feed_kind = kVekFeedKindRoll;
  sheet_.paper.paper_kind = kVekPaperKindCustom;
  VekPaper_SetCustom(&sheet_.paper, 600, 900);
  Drawing(2000, 500, -2);
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  EXPECT_NEAR(sheet_.x_offset, 15.0, kEps);
  EXPECT_NEAR(sheet_.y_offset, 200.0, kEps);
  EXPECT_EQ(double{sheet_.angle}, 0.0);
  EXPECT_EQ(double{sheet_.x_scale}, 1.0);
  EXPECT_EQ(double{sheet_.y_scale}, 1.0);
}

// The 100 x 200 drawing centres at (55, 48.5); the 20 mm binding margin moves the centre by 10:
// along x to 65 on side 1, along y to 38.5 on sides 2 and 0.
TEST_F(LayoutCalc, BindingMarginByItsSide) {
  struct Case {
    int side;
    double x;
    double y;
  } cases[] = {{1, 65, 48.5}, {2, 55, 38.5}, {0, 55, 38.5}};
  for (const Case& c : cases) {
    SetUp();
    Drawing(100, 200, -2);
    sheet_.binding_side = static_cast<uint8_t>(c.side);
    sheet_.binding_margin_mm = 20;
    ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
    EXPECT_NEAR(sheet_.x_offset, c.x, kEps) << c.side;
    EXPECT_NEAR(sheet_.y_offset, c.y, kEps) << c.side;
    EXPECT_EQ(double{sheet_.x_scale}, 1.0);
  }
}

TEST_F(LayoutCalc, OriginCornerAlignment) {
  Drawing(100, 200, -2);
  // ScaleSetup first fills the 15 mm margins that the corner alignment then uses.
  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, nullptr), 0);
  // The scale selection centres; a sheet kept on selection 0 may hold 1.
  sheet_.alignment = 1;
  sheet_.scale_selection = 0;
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  EXPECT_NEAR(sheet_.x_offset, 15.0, kEps);
  EXPECT_NEAR(sheet_.y_offset, 15.0, kEps);
}

// Non-positive, tiny, NaN or infinite extents are refused as a bad drawing; an unknown paper kind,
// a paper whose 30 mm width the two 15 mm margins fill, and NaN or infinite paper as a bad area.
TEST_F(LayoutCalc, DegenerateInputIsRefusedWithoutTouchingTheSheet) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double width;
    double height;
    int paper_kind;  // 0: keep A4
    float paper_w;
    float paper_h;
    int expected;
  } cases[] = {
      {"zero width", 0, 500, 0, 0, 0, kVekPrnLayoutBadDrawing},
      {"tiny height", 100, 0.000001, 0, 0, 0, kVekPrnLayoutBadDrawing},
      {"NaN width", nan, 500, 0, 0, 0, kVekPrnLayoutBadDrawing},
      {"infinite height", 100, inf, 0, 0, 0, kVekPrnLayoutBadDrawing},
      {"unknown paper", 1000, 500, 7, 0, 0, kVekPrnLayoutBadArea},
      {"margins fill the paper", 1000, 500, 1, 30, 300, kVekPrnLayoutBadArea},
      {"NaN paper", 1000, 500, 1, static_cast<float>(nan), 300, kVekPrnLayoutBadArea},
      {"infinite paper", 1000, 500, 1, static_cast<float>(inf), 300, kVekPrnLayoutBadArea},
  };
  for (const Case& c : cases) {
    // A fresh sheet and an empty trace for each case, so the before-copy and the trace count
    // belong to that case only.
    SetUp();
    Drawing(c.width, c.height, -3);
    if (c.paper_kind == kVekPaperKindCustom) {
      VekPaper_SetCustom(&sheet_.paper, c.paper_w, c.paper_h);
    } else if (c.paper_kind != 0) {
      sheet_.paper.paper_kind = static_cast<int16_t>(c.paper_kind);
    }
    VekPrintCondition before = sheet_;
    // Called directly with flag 0 and no printer, the way Layout's refusals would reach it.
    EXPECT_EQ(VekPrn_LayoutCalc(&sheet_, 0, nullptr), c.expected) << c.what;
    EXPECT_EQ(std::memcmp(&sheet_, &before, sizeof sheet_), 0) << c.what;
    EXPECT_FALSE(PlacementHasNaN()) << c.what;
    // The selection's line and the refusal's line.
    EXPECT_EQ(trace_.size(), 2u) << c.what;
  }
}

// At a fixed scale a zero width is accepted, unlike the automatic fit, and must still leave no
// NaN.
TEST_F(LayoutCalc, ZeroWidthDrawingAtFixedScaleStaysFinite) {
  Drawing(0, 500, 100);
  ASSERT_EQ(VekPrn_Layout(&sheet_), 1);
  EXPECT_FALSE(PlacementHasNaN());
}

TEST_F(LayoutCalc, NullSheet) {
  // Both entry points answer a null sheet with the same code.
  EXPECT_EQ(VekPrn_LayoutCalc(nullptr, 0, nullptr), kVekPrnLayoutNoSheet);
  EXPECT_EQ(VekPrn_ScaleSetup(nullptr, nullptr), kVekPrnLayoutNoSheet);
}

}  // namespace
