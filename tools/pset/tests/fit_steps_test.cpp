// The fitting steps recover known placements, and refuse what gives none
// without touching the fit they were handed.
#include "tools/pset/fit_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "toolframe/dbcal.h"
#include "toolframe/geometry/angles.h"
#include "toolframe/pdbdb.h"
#include "toolframe/tests/db_test_root.h"

namespace {

// Every frame in these tests is 400 by 300.
constexpr double kW = 400, kH = 300;
constexpr double kTol = 1e-9;
// The four quarter turns plus an angle that is no multiple of one, at a reduced, unit and enlarged
// scale.
const double kAngles[] = {0, M_PI / 2, M_PI, 3 * M_PI / 2, 0.7};
const double kScales[] = {0.25, 1, 2.5};
// An origin off the whole numbers with a negative y, so a lost or mixed-up coordinate shows.
const MathPt kOrigin{123.25, -45.5};

// m is const, so only copies of x and y are mapped.
MathPt Map(const Mtx& m, double x, double y) {
  Mtx_ApplyPoint(&m, &x, &y);
  return MathPt{x, y};
}

// The difference of two angles, whole turns taken out.
double AngleGap(double a, double b) { return std::fabs(std::remainder(a - b, 2 * M_PI)); }

// Each of the 16 elements of the 4 × 4 matrix is compared and named on failure.
void ExpectMatrix(const Mtx& got, const Mtx& want, double tol = kTol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tol) << "element " << i;
}

void ExpectPoint(const MathPt& got, const MathPt& want, double tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

// A fit no step may touch when it refuses.
PSetFit Sentinel() {
  // Values no step would produce from the test's inputs; the matrix is composed from those same
  // values.
  PSetFit f;
  f.origin_x = 11;
  f.origin_y = 22;
  f.angle = 0.5;
  f.scale_x = f.scale_y = 3;
  f.d12 = f.d23 = f.inner = 7;
  Mtx_Compose(&f.matrix, 11, 22, 0.5, 3, 3);
  return f;
}

// Compared byte for byte with a fresh sentinel, so any field a refusing step rewrites with another
// value fails.
void ExpectUntouched(const PSetFit& f) {
  const PSetFit s = Sentinel();
  EXPECT_EQ(std::memcmp(&f, &s, sizeof f), 0);
}

// 5 angles × 3 scales = 15 placements. The frame's corners (0, 0) and (kW, kH) mapped through each
// placement serve as the readings, and origin, angle, scales and the full matrix must come back.
TEST(FitSteps, FrameTwoPointsRecoverPlacements) {
  for (double angle : kAngles)
    for (double scale : kScales) {
      SCOPED_TRACE("angle " + std::to_string(angle) + " scale " + std::to_string(scale));
      Mtx placed;
      Mtx_Compose(&placed, kOrigin.x, kOrigin.y, angle, scale, scale);
      PSetFit fit;
      ASSERT_EQ(FitFrame2Pt_Solve(0, 0, kW, kH, Map(placed, 0, 0), Map(placed, kW, kH), &fit), kPSetFitOk);
      EXPECT_NEAR(fit.origin_x, kOrigin.x, kTol);
      EXPECT_NEAR(fit.origin_y, kOrigin.y, kTol);
      EXPECT_LT(AngleGap(fit.angle, angle), kTol);
      EXPECT_NEAR(fit.scale_x, scale, kTol);
      EXPECT_NEAR(fit.scale_y, scale, kTol);
      ExpectMatrix(fit.matrix, placed);
    }
  // A pure shift: corners read at (10, 20) and (410, 320) give angle 0, scale 1 and origin (10,
  // 20).
  PSetFit fit;
  ASSERT_EQ(FitFrame2Pt_Solve(0, 0, kW, kH, MathPt{10, 20}, MathPt{10 + kW, 20 + kH}, &fit), kPSetFitOk);
  EXPECT_NEAR(fit.angle, 0, kTol);
  EXPECT_NEAR(fit.scale_x, 1, kTol);
  ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, MathPt{10, 20});
}

TEST(FitSteps, ArbitraryTwoPointsRecoverPlacements) {
  const MathPt sheet1{15, 25}, sheet2{385, 260};
  // A survey system whose origin lies at (-1000, -2000) of the drawing.
  const auto survey_to_drawing = [](double* x, double* y) {
    *x -= 1000;
    *y -= 2000;
    return true;
  };
  // 2 × 5 × 3 = 30 cases. In survey mode the sheet points are moved by (+1000, +2000) and the
  // converter takes that back off, so both modes must yield the same fit.
  for (bool survey : {false, true})
    for (double angle : kAngles)
      for (double scale : kScales) {
        SCOPED_TRACE(std::string(survey ? "survey " : "drawing ") + std::to_string(angle) + " " + std::to_string(scale));
        Mtx placed;
        Mtx_Compose(&placed, kOrigin.x, kOrigin.y, angle, scale, scale);
        MathPt s1 = sheet1, s2 = sheet2;
        if (survey) {
          s1 = MathPt{sheet1.x + 1000, sheet1.y + 2000};
          s2 = MathPt{sheet2.x + 1000, sheet2.y + 2000};
        }
        PSetFit fit;
        ASSERT_EQ(FitAny2Pt_Solve(Map(placed, sheet1.x, sheet1.y), Map(placed, sheet2.x, sheet2.y), s1, s2,
                                  survey ? PSetPointConvert(survey_to_drawing) : PSetPointConvert(), &fit),
                  kPSetFitOk);
        ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, kOrigin);
        EXPECT_LT(AngleGap(fit.angle, angle), kTol);
        EXPECT_NEAR(fit.scale_x, scale, kTol);
        EXPECT_NEAR(fit.scale_y, scale, kTol);
        ExpectMatrix(fit.matrix, placed);
      }
  // Sheet (0, 0)–(100, 0) runs 100 along x, and device (50, 50)–(50, 150) runs 100 along y. That
  // is a quarter turn at scale 1 with the origin at (50, 50), the device image of sheet (0, 0).
  PSetFit fit;
  ASSERT_EQ(FitAny2Pt_Solve(MathPt{50, 50}, MathPt{50, 150}, MathPt{0, 0}, MathPt{100, 0}, nullptr, &fit), kPSetFitOk);
  EXPECT_NEAR(fit.angle, M_PI / 2, kTol);
  EXPECT_NEAR(fit.scale_x, 1, kTol);
  ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, MathPt{50, 50});
}

// The survey variant as the tool runs it: sheet points in survey metres go
// through the drawing's own system 6 (coordinate kind 2) in the manager. The
// drawing's system 1 differs, so a conversion through the wrong system, or
// none, misses the placement.
TEST(FitSteps, ArbitraryTwoPointsConvertSurveyPointsThroughTheDrawing) {
  // The inner block ends the manager before Dbsv_Destroy runs on the server it was served from.
  DbTestRoot root;
  DbsvServer* server = Dbsv_Create();
  {
    std::unique_ptr<FakeDbMan> manager = DbsvServeInProcess(server);
    ASSERT_TRUE(manager->ok());
    // Survey origin (30, 40) m at drawing (200, 100), 1000 mm per metre, the
    // survey x axis along the drawing's y axis.
    const double ox = 200, oy = 100, rx = 30, ry = 40;
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, kW, kH);
    const double system1[9] = {0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    const double system6[9] = {ox, oy, 1000, 1000, M_PI / 2, 1, 1, rx, ry};
    ASSERT_TRUE(DrawDb_PutCoord(&d, 1, "DRAWING", 0, 0, system1));
    ASSERT_TRUE(DrawDb_PutCoord(&d, 6, "SURVEY", 0, 0, system6));
    const std::string path = root.dir() + "/SURVEY.DRW";
    std::string error;
    ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
    DBCB dbcb{};
    ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
    // Converts through coordinate kind 2 of the opened drawing and succeeds when
    // VekDb_RealToDraftPoint returns 0.
    const PSetPointConvert to_drawing = [&dbcb](double* x, double* y) {
      return VekDb_RealToDraftPoint(&dbcb, 2, x, y) == 0;
    };
    // Survey metres of a drawing point, worked out by hand for this system.
    const auto survey = [&](MathPt p) { return MathPt{rx + (p.y - oy) / 1000, ry + (ox - p.x) / 1000}; };
    // The hand formula takes drawing (200, 100) to survey (30, 40) and drawing (200, 1100) to (31,
    // 40): 1000 drawing units along y make one survey metre along x.
    const MathPt sheet1{15, 25}, sheet2{385, 260};
    for (double angle : kAngles)
      for (double scale : kScales) {
        SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(scale));
        Mtx placed;
        Mtx_Compose(&placed, kOrigin.x, kOrigin.y, angle, scale, scale);
        PSetFit fit;
        ASSERT_EQ(FitAny2Pt_Solve(Map(placed, sheet1.x, sheet1.y), Map(placed, sheet2.x, sheet2.y), survey(sheet1),
                                  survey(sheet2), to_drawing, &fit),
                  kPSetFitOk);
        ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, kOrigin);
        EXPECT_LT(AngleGap(fit.angle, angle), kTol);
        EXPECT_NEAR(fit.scale_x, scale, kTol);
        ExpectMatrix(fit.matrix, placed);
      }
    // Closed inside the block, before the manager serving it ends.
    DB_CLOSE(&dbcb);
  }
  Dbsv_Destroy(server);
}

// The step is handed scales 1.25 and 0.8 and must return them exactly, hence EXPECT_EQ rather than
// a tolerance.
TEST(FitSteps, AngleCorrectionKeepsTheScales) {
  for (bool vertical : {false, true})
    for (const MathPt offset : {MathPt{0, 0}, MathPt{5, 5}})
      for (double angle : kAngles) {
        SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") + std::to_string(angle));
        Mtx placed;
        Mtx_Compose(&placed, kOrigin.x, kOrigin.y, angle, 1.25, 0.8);
        // Both points read the same offset beside the axis.
        MathPt far = vertical ? Map(placed, 0, kH) : Map(placed, kW, 0);
        // The same offset is added to the far point as to the origin reading, and the step takes
        // it back off both.
        far = MathPt{far.x + offset.x, far.y + offset.y};
        PSetFit fit;
        ASSERT_EQ(FitAngle_Solve(offset.x, offset.y, MathPt{kOrigin.x + offset.x, kOrigin.y + offset.y}, far,
                                 vertical, 1.25, 0.8, &fit),
                  kPSetFitOk);
        ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, kOrigin);
        EXPECT_LT(AngleGap(fit.angle, angle), kTol);
        EXPECT_EQ(fit.scale_x, 1.25);
        EXPECT_EQ(fit.scale_y, 0.8);
        ExpectMatrix(fit.matrix, placed);
      }
  struct Case {
    bool vertical;
    MathPt direction;
    double degrees;
  };
  // With origin (100, 50) and offset 5, the origin is always (95, 45). Horizontal toward (200, 50)
  // lies along +x, so 0°; vertical toward (100, 150) lies along +y, so 0°. Vertical toward (200,
  // 50) puts the frame's y axis on device +x, which is sin θ = -1, so 270°.
  const Case cases[] = {{false, {200, 50}, 0}, {true, {100, 150}, 0}, {true, {200, 50}, 270}};
  for (const Case& c : cases) {
    PSetFit fit;
    ASSERT_EQ(FitAngle_Solve(5, 5, MathPt{100, 50}, c.direction, c.vertical, 2, 3, &fit), kPSetFitOk);
    EXPECT_NEAR(Math_RadToDeg(fit.angle), c.degrees, kTol);
    ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, MathPt{95, 45});
    EXPECT_EQ(fit.scale_x, 2);
    EXPECT_EQ(fit.scale_y, 3);
  }
}

// The placement of a calibration: Scale x Shear(cot inner) x Rotate x
// Translate.
Mtx Calibrated(double sx, double sy, double inner, double angle, MathPt origin) {
  // cot(inner) = cos/sin gives no shear at 90°. The translation ends up in elements 12 and 13, as
  // the expected rows at 1037 show.
  Mtx scale, shear, rotate, translate, a, b, out;
  Mtx_Scale(&scale, sx, sy, 1);
  Mtx_Shear(&shear, std::cos(inner) / std::sin(inner));
  Mtx_Rotate(&rotate, angle);
  Mtx_Translate(&translate, origin.x, origin.y, 0);
  Mtx_Multiply(&scale, &shear, &a);
  Mtx_Multiply(&a, &rotate, &b);
  Mtx_Multiply(&b, &translate, &out);
  return out;
}

TEST(FitSteps, CalibrationRecoversShearedPlacements) {
  // Frame corners (drawing) by kind: 1 upper-right, 2 upper-left, 3
  // lower-left, 4 lower-right; the corners each order reads.
  const MathPt corner[5] = {{0, 0}, {kW, kH}, {0, kH}, {0, 0}, {kW, 0}};
  // Order 1 reads lower-right, lower-left, upper-left; order 2 lower-left, upper-left,
  // upper-right; order 3 upper-right, lower-right, lower-left.
  const int reads[3][3] = {{4, 3, 2}, {3, 2, 1}, {1, 4, 3}};
  // 3 orders × 2 offsets × 3 axes × 2 inner angles = 36 cases.
  for (int order = 1; order <= 3; ++order)
    for (const MathPt offset : {MathPt{0, 0}, MathPt{10, 5}})
      for (double axis : {0.0, 0.3, 2.5})
        for (double inner_degrees : {90.0, 80.0}) {
          SCOPED_TRACE("order " + std::to_string(order) + " offset " + std::to_string(offset.x) + " axis " +
                       std::to_string(axis) + " inner " + std::to_string(inner_degrees));
          const double inner = inner_degrees * M_PI / 180;
          const Mtx placed = Calibrated(1.25, 0.8, inner, axis, kOrigin);
          MathPt device[3], read[3];
          for (int i = 0; i < 3; ++i) {
            const int kind = reads[order - 1][i];
            device[i] = Map(placed, corner[kind].x, corner[kind].y);
            // Read the offset inside the corner, along the device's axes.
            const double sx = kind == 1 || kind == 4 ? 1 : -1, sy = kind == 1 || kind == 2 ? 1 : -1;
            double dx = sx * offset.x, dy = sy * offset.y;
            read[i] = MathPt{device[i].x - (dx * std::cos(axis) - dy * std::sin(axis)),
                             device[i].y - (dx * std::sin(axis) + dy * std::cos(axis))};
            ExpectPoint(FitCalib_CornerFromReading(read[i], kind, offset.x, offset.y, axis), device[i]);
          }
          PSetFit fit;
          ASSERT_EQ(FitCalib_Solve(order, offset.x, offset.y, read[0], read[1], read[2], kW, kH, &fit), kPSetFitOk);
          for (int i = 0; i < 3; ++i) {
            const int kind = reads[order - 1][i];
            ExpectPoint(Map(fit.matrix, corner[kind].x, corner[kind].y), device[i]);
          }
          // The horizontal edge is 400 × 1.25 = 500, and the vertical one is 300 × 0.8 /
          // sin(inner): 240 at 90°, about 243.7 at 80°. Only order 1 reads the horizontal edge
          // first, so d12 and d23 swap for orders 2 and 3.
          const double horizontal = kW * 1.25, vertical = kH * 0.8 / std::sin(inner);
          EXPECT_NEAR(fit.d12, order == 1 ? horizontal : vertical, kTol);
          EXPECT_NEAR(fit.d23, order == 1 ? vertical : horizontal, kTol);
          EXPECT_NEAR(fit.inner, inner, kTol);
          EXPECT_NEAR(fit.scale_x, 1.25, kTol);
          EXPECT_NEAR(fit.scale_y, 0.8, kTol);
          EXPECT_LT(AngleGap(fit.angle, axis), kTol);
          ExpectPoint(MathPt{fit.origin_x, fit.origin_y}, kOrigin);
          ExpectMatrix(fit.matrix, placed);
        }
}

TEST(FitSteps, CalibrationOfTheWholeFrame) {
  struct Case {
    MathPt offset, p1, p2, p3;
  };
  // Corners read exactly, or 10 inside each with an offset of 10, both describe the unplaced
  // frame, so the matrix is the identity.
  const Case cases[] = {{{0, 0}, {400, 0}, {0, 0}, {0, 300}}, {{10, 10}, {390, 10}, {10, 10}, {10, 290}}};
  for (const Case& c : cases) {
    PSetFit fit;
    ASSERT_EQ(FitCalib_Solve(1, c.offset.x, c.offset.y, c.p1, c.p2, c.p3, kW, kH, &fit), kPSetFitOk);
    EXPECT_NEAR(fit.angle, 0, kTol);
    EXPECT_NEAR(Math_RadToDeg(fit.inner), 90, kTol);
    EXPECT_NEAR(fit.scale_x, 1, kTol);
    EXPECT_NEAR(fit.scale_y, 1, kTol);
    Mtx identity;
    Mtx_Identity(&identity);
    ExpectMatrix(fit.matrix, identity);
  }
  // Corners read at 45 degrees: half scales and a shear of 1.
  PSetFit fit;
  // Lower-right (300, 50) to lower-left (100, 50) is 200 long, so the x scale is 200 / 400 = 0.5.
  // Lower-left to upper-left is (150, 150): 45°, and a height of 150 / 300 = 0.5. Hence rows (0.5,
  // 0), (0.5, 0.5) and the translation (100, 50).
  ASSERT_EQ(FitCalib_Solve(1, 0, 0, MathPt{300, 50}, MathPt{100, 50}, MathPt{250, 200}, kW, kH, &fit), kPSetFitOk);
  EXPECT_NEAR(Math_RadToDeg(fit.inner), 45, kTol);
  EXPECT_NEAR(fit.scale_x, 0.5, kTol);
  EXPECT_NEAR(fit.scale_y, 0.5, kTol);
  const double rows[16] = {0.5, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(fit.matrix.m[i], rows[i], kTol) << i;
}

TEST(FitSteps, RefusalsLeaveTheFit) {
  const MathPt a{100, 50}, b{300, 200};
  const auto inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int code;
    int (*solve)(PSetFit*);
  };
  // Each case names the refusal code it expects. Corners only 1e-6 apart already count as the same
  // point; zero frames, zero scales, a converter that fails, collinear corners and an order
  // outside 1 to 3 all give kPSetFitCannot.
  const Case cases[] = {
      {"frame: corners coincide", kPSetFitSamePoint,
       [](PSetFit* f) { return FitFrame2Pt_Solve(0, 0, kW, kH, MathPt{5, 5}, MathPt{5.000001, 5}, f); }},
      {"frame: zero frame", kPSetFitCannot,
       [](PSetFit* f) { return FitFrame2Pt_Solve(0, 0, 0, 0, MathPt{5, 5}, MathPt{50, 50}, f); }},
      {"any: device points coincide", kPSetFitSamePoint,
       [](PSetFit* f) { return FitAny2Pt_Solve(MathPt{1, 1}, MathPt{1, 1}, MathPt{0, 0}, MathPt{9, 9}, nullptr, f); }},
      {"any: sheet points coincide", kPSetFitSamePoint,
       [](PSetFit* f) { return FitAny2Pt_Solve(MathPt{1, 1}, MathPt{5, 1}, MathPt{9, 9}, MathPt{9, 9}, nullptr, f); }},
      {"any: no survey conversion", kPSetFitCannot,
       [](PSetFit* f) {
         return FitAny2Pt_Solve(MathPt{1, 1}, MathPt{5, 1}, MathPt{0, 0}, MathPt{9, 9},
                                [](double*, double*) { return false; }, f);
       }},
      {"angle: points coincide", kPSetFitSamePoint,
       [](PSetFit* f) { return FitAngle_Solve(0, 0, MathPt{1, 1}, MathPt{1, 1}, false, 1, 1, f); }},
      {"angle: a blank record's scales", kPSetFitCannot,
       [](PSetFit* f) { return FitAngle_Solve(0, 0, MathPt{1, 1}, MathPt{9, 1}, false, 0, 0, f); }},
      {"calibration: points coincide", kPSetFitSamePoint,
       [](PSetFit* f) { return FitCalib_Solve(1, 0, 0, MathPt{400, 0}, MathPt{400, 0}, MathPt{0, 300}, kW, kH, f); }},
      {"calibration: zero frame", kPSetFitCannot,
       [](PSetFit* f) { return FitCalib_Solve(1, 0, 0, MathPt{400, 0}, MathPt{0, 0}, MathPt{0, 300}, 0, 0, f); }},
      {"calibration: zero height", kPSetFitCannot,
       [](PSetFit* f) { return FitCalib_Solve(1, 0, 0, MathPt{400, 0}, MathPt{0, 0}, MathPt{0, 300}, kW, 0, f); }},
      {"calibration: collinear corners", kPSetFitCannot,
       [](PSetFit* f) { return FitCalib_Solve(1, 0, 0, MathPt{400, 0}, MathPt{0, 0}, MathPt{-300, 0}, kW, kH, f); }},
      {"calibration: order 4", kPSetFitCannot,
       [](PSetFit* f) { return FitCalib_Solve(4, 0, 0, MathPt{400, 0}, MathPt{0, 0}, MathPt{0, 300}, kW, kH, f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PSetFit fit = Sentinel();
    EXPECT_EQ(c.solve(&fit), c.code);
    ExpectUntouched(fit);
  }
  // An infinite reading is also refused and leaves the fit as it was handed in.
  PSetFit fit = Sentinel();
  EXPECT_EQ(FitCalib_Solve(2, 0, 0, a, b, MathPt{inf, 0}, kW, kH, &fit), kPSetFitCannot);
  ExpectUntouched(fit);
}

}  // namespace
