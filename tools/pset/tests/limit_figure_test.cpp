// The figure limit check on a drawing served by the real request handler,
// in this process and by the manager program: what crosses the area's edge
// is listed, what lies inside is not, and figures moved aside come back
// with all their data.
#include "tools/pset/limit_figure_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/manager_process.h"

namespace {

constexpr double kA = 400, kB = 300;

// The check holds the drawing in a session while it opens a temporary one:
// the manager serves both connections at once, in this process or as the
// manager program (started by the client).
template <bool kInProcess>
class LimitFigureCheckOn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kInProcess) {
      host_ = std::make_unique<DbsvConnectionsHost>();
      ASSERT_TRUE(host_->ok());
    } else {
      DbServe_SetStartWait(30, 100);  // the in-process host forbade starting one
    }
    DrawDb_InitNewDefaults(&d_);
    DrawDb_SetFrame(&d_, 0, 0, kA, kB);
    double pitches[3] = {0, 0, 0};
    line_ = DrawDb_RegisterAttr(&d_, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  }
  void TearDown() override {
    // A case that stopped half way leaves its session open; the manager
    // ends only when every client has gone.
    if (dbcb_.session_flag) DB_CLOSE(&dbcb_);
    if (kInProcess)
      host_.reset();
    else
      tftest::StopManager();
  }

  int32_t Line(double x1, double y1, double x2, double y2) {
    return DrawDb_Append(&d_, DrawDbRecordBuilder(2, 1, 1, line_).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
  }
  // A polyline of n vertices zigzagging along y from x1 to x2.
  int32_t Polyline(int n, double x1, double x2, double y) {
    DrawDbRecordBuilder b(6, 1, 1, line_);
    b.I16(0);
    for (int i = 0; i < n; ++i) b.F64(x1 + (x2 - x1) * i / (n - 1)).F64(y + (i % 2 ? 5 : -5));
    polyline_ = b.Bytes();
    return DrawDb_Append(&d_, polyline_);
  }
  // Saves the drawing, opens it through the client and runs the check.
  std::vector<LimitFigureLine> Check() {
    std::string error;
    EXPECT_TRUE(DrawDb_Save("C:\\CHECK.DRW", d_, &error)) << error;
    EXPECT_EQ(DB_OPEN(&dbcb_, "C:\\CHECK.DRW"), 0);
    std::vector<LimitFigureLine> lines;
    int redraws = 0;
    EXPECT_TRUE(LimitFigure_RunCheck(&dbcb_, 102, kA, kB, [&] { ++redraws; }, 200, &lines, &error)) << error;
    EXPECT_GE(redraws, 1);  // the last redraw always happens
    return lines;
  }
  // The data of a listed element as the manager holds it now.
  std::vector<uint8_t> DataOf(int32_t element) {
    uint8_t head[kDbHeadSize];
    EXPECT_EQ(DB_SEEK(&dbcb_, element), 0);
    EXPECT_EQ(DB_HEAD(&dbcb_, head, nullptr), 0);
    std::vector<uint8_t> data(DB_DATALEN(&dbcb_));
    if (!data.empty()) {
      EXPECT_EQ(DB_READ_ELEMENT(&dbcb_, data.data(), int(data.size())), 0);
    }
    return data;
  }

  void ListsWhatCrossesTheEdgeAndBringsItBackWhole();
  void APlacementWhollyInsideListsNothing();
  void TheMarkerStandsOnAPointOfEachKind();

  DbTestRoot root_;
  std::unique_ptr<DbsvConnectionsHost> host_;
  DrawDbDrawing d_;
  DBCB dbcb_{};
  int16_t line_ = 0;
  DrawDbBytes polyline_;
};

template <bool kInProcess>
void LimitFigureCheckOn<kInProcess>::ListsWhatCrossesTheEdgeAndBringsItBackWhole() {
  Line(10, 10, 50, 10);         // inside
  Line(100, 100, kA + 5, 100);  // 5 mm beyond the right edge
  Polyline(300, 200, kA + 20, 150);
  Line(kA + 50, 0, kA + 60, 0);  // wholly outside, clear of the bands
  const std::vector<LimitFigureLine> lines = Check();
  ASSERT_EQ(lines.size(), 3u);
  std::vector<int16_t> kinds;
  for (const LimitFigureLine& l : lines) kinds.push_back(l.kind);
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<int16_t>{2, 2, 6}));
  for (const LimitFigureLine& l : lines) {
    if (l.kind != 6) continue;
    // All 300 vertices, past any fixed buffer.
    const std::vector<uint8_t> data = DataOf(l.element);
    ASSERT_EQ(data.size(), 300 * 16u);
    const std::vector<uint8_t> want(polyline_.end() - data.size(), polyline_.end());
    EXPECT_EQ(data, want);
  }
  DB_CLOSE(&dbcb_);
}

template <bool kInProcess>
void LimitFigureCheckOn<kInProcess>::APlacementWhollyInsideListsNothing() {
  Line(10, 10, 50, 10);
  Line(0, 0, kA, kB);  // on the edges is inside
  Polyline(20, 1, kA - 1, 150);
  EXPECT_TRUE(Check().empty());
  DB_CLOSE(&dbcb_);
}

// A listed point, symbol, line and polyline each get the marker on a point
// of their own: the point, the symbol's place, the line's and the
// polyline's first point.
template <bool kInProcess>
void LimitFigureCheckOn<kInProcess>::TheMarkerStandsOnAPointOfEachKind() {
  const uint8_t zeros[24] = {};
  const int16_t point = DrawDb_RegisterAttr(&d_, kAttrPoint, 1, 0, zeros);
  const int16_t text = DrawDb_RegisterAttr(&d_, kAttrText, 1, 0, zeros);
  DrawDb_Append(&d_, DrawDbRecordBuilder(1, 1, 1, point).F64(kA + 0.5).F64(12).Bytes());
  DrawDb_Append(&d_, DrawDbRecordBuilder(19, 1, 1, text).I16(3).F64(kA + 0.25).F64(34).F64(0).Bytes());
  Line(100, 100, kA + 5, 100);
  Polyline(4, 200, kA + 20, 150);
  struct Want {
    double x, y;
  };
  const std::map<int16_t, Want> want = {{1, {kA + 0.5, 12}}, {19, {kA + 0.25, 34}}, {2, {100, 100}}, {6, {200, 145}}};
  const std::vector<LimitFigureLine> lines = Check();
  ASSERT_EQ(lines.size(), want.size());
  for (const LimitFigureLine& l : lines) {
    ASSERT_EQ(want.count(l.kind), 1u) << l.kind;
    double x = -1, y = -1;
    EXPECT_TRUE(LimitFigure_MarkerPoint(&dbcb_, l.element, &x, &y)) << l.kind;
    EXPECT_EQ(x, want.at(l.kind).x) << l.kind;
    EXPECT_EQ(y, want.at(l.kind).y) << l.kind;
  }
  DB_CLOSE(&dbcb_);
}

using LimitFigureCheck = LimitFigureCheckOn<true>;
using LimitFigureCheckIntegration = LimitFigureCheckOn<false>;

TEST_F(LimitFigureCheck, ListsWhatCrossesTheEdgeAndBringsItBackWhole) { ListsWhatCrossesTheEdgeAndBringsItBackWhole(); }
TEST_F(LimitFigureCheck, APlacementWhollyInsideListsNothing) { APlacementWhollyInsideListsNothing(); }
TEST_F(LimitFigureCheck, TheMarkerStandsOnAPointOfEachKind) { TheMarkerStandsOnAPointOfEachKind(); }
TEST_F(LimitFigureCheckIntegration, ListsWhatCrossesTheEdgeAndBringsItBackWhole) {
  ListsWhatCrossesTheEdgeAndBringsItBackWhole();
}
TEST_F(LimitFigureCheckIntegration, APlacementWhollyInsideListsNothing) { APlacementWhollyInsideListsNothing(); }

TEST(LimitFigureLines, ReadBackTheElementNumber) {
  const std::string text = LimitFigure_LineText(3, LimitFigureLine{1234, 2});
  EXPECT_EQ(text.substr(0, 12), "    3  1234 ");
  EXPECT_EQ(LimitFigure_ElementOfLine(text.c_str()), 1234);
  EXPECT_EQ(LimitFigure_ElementOfLine("no number"), -1);
  EXPECT_EQ(LimitFigure_ElementOfLine(nullptr), -1);
}

}  // namespace
