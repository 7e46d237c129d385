// The cut dialog driven from the panel with real clicks on the monitor,
// against the real manager's request handler in-process.
#include "exprn/cutdraw/cut_draw.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "exprn/cutdraw/cutdraw_ids.h"
#include "exprn/cutdraw/tests/cutpick_fixture.h"
#include "tools/cut/cut_work_store.h"

using cutpicktest::Beeps;
using cutpicktest::Boxes;

namespace {

// Fixture for the cut dialog. SetUp registers the cut row on the panel, so Open with
// kExPrnButtonCut reaches CutDraw.
class CutDrawDialog : public cutpicktest::CutPickDialogTest {
 protected:
  void SetUp() override {
    CutPickDialogTest::SetUp();
    RegisterCut();
  }
  // Checks both the dialog and the cut work store, because the helpers below dereference
  // CutDraw_Store() without checking it.
  HWND OpenCut(const char* drawing = "C:\\exprn\\CUTPICK.DRW") {
    HWND dialog = Open(kExPrnButtonCut, drawing);
    EXPECT_NE(dialog, 0u);
    EXPECT_NE(CutDraw_Store(), nullptr);
    return dialog;
  }
  // Makes two monitor clicks. With the default 矩形 they are opposite corners; after 円形 the same
  // pair makes a circle, as the back-skip test shows.
  void Rect(double x1, double y1, double x2, double y2) {
    Click(x1, y1);
    Click(x2, y2);
  }
  // Store element numbers start at 1. The result lists the monitor elements marked by all groups,
  // in store order.
  std::vector<int32_t> Marks() {
    std::vector<int32_t> out;
    for (int i = 1; i <= CutDraw_Store()->ElementCount(); ++i) out.push_back(CutDraw_Store()->Element(i));
    return out;
  }
  // Outline numbers of a group's records.
  std::vector<int32_t> Outlines(int group) {
    // Records within a group also start at 1; each record's outline is the monitor element drawn
    // for it.
    std::vector<int32_t> out;
    const CutRegionGroup& g = CutDraw_Store()->Group(group);
    for (int j = 1; j <= g.record_count; ++j) {
      CutRegion r;
      CutDraw_Store()->ReadRecord(group, j, &r);
      out.push_back(r.outline);
    }
    return out;
  }
  // Ends the cut; the pen dialog that follows is closed at once.
  void EndCut(HWND dialog) {
    // Sets the hook with no steps before pressing ｶｯﾄ終了, so the modal pen dialog it opens is
    // closed with 閉じる as soon as it appears. The hook must be set first because Press does not
    // return until that dialog ends.
    InModal([](HWND) {});
    Press(dialog, IDOK);
  }
};

// The kind is in the first two bytes of a record; a record shorter than that reads as 0.
int16_t KindOf(const DrawDbBytes& r) {
  int16_t k = 0;
  if (r.size() >= 2) std::memcpy(&k, r.data(), 2);
  return k;
}
// Reads a double at a byte offset of the record; v starts at 0.
double F64(const DrawDbBytes& r, size_t at) {
  double v = 0;
  DrawDb_RecF64(r, at, &v);
  return v;
}

TEST_F(CutDrawDialog, TwoClicksAtOnePointMarkWhatTheSearchFindsAndCutNothingOfIt) {
  HWND dialog = OpenCut();
  // Both corners are at (60,25), which gives a rectangle of zero width and height (v[2] and v[3]
  // are 0). The search still marks the elements whose boxes contain the point.
  Rect(60, 25, 60, 25);
  EXPECT_EQ(Beeps(), 0);
  ASSERT_EQ(CutDraw_Store()->GroupCount(), 1);
  CutRegion r;
  CutDraw_Store()->ReadRecord(1, 1, &r);
  EXPECT_EQ(r.type, kCutRegionRect);
  EXPECT_EQ(r.v[2], 0.0);
  EXPECT_EQ(r.v[3], 0.0);
  // Circle 3 (centre 60,25) and circle 5 and polyline 6, whose boxes hold
  // the point.
  const std::vector<int32_t> marks = Marks();
  for (int32_t e : {3, 5, 6}) EXPECT_NE(std::find(marks.begin(), marks.end(), e), marks.end()) << e;
  EndCut(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  const DrawDbDrawing d = Load("C:\\exprn\\CUTPICK.C01");
  // A region with no area cuts nothing, so the written .C01 holds only the kind-1 reference point.
  ASSERT_EQ(DrawDb_ElementCount(d), 1);  // the reference point alone
  EXPECT_EQ(KindOf(*DrawDb_Record(d, 1)), 1);
}

TEST_F(CutDrawDialog, PolygonClicksMakeTheirEdges) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> clicks;
    int finish;  // 確定, or 矩形 with the vertices pending
    // Expected record count of group 1. A fourth click on the first vertex closes the triangle
    // without adding a fourth edge.
    int edges;
  } cases[] = {
      {"fourth click on the first: a triangle", {{140, 10}, {200, 10}, {170, 60}, {140, 10}}, kCutConfirm, 3},
      {"矩形 with three pending", {{140, 10}, {200, 10}, {170, 60}}, kCutRect, 3},
  };
  // Each case opens its own dialog and then closes both it and the frame window, so the next case
  // starts with a fresh store.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = OpenCut();
    Press(dialog, kCutPolygon);
    for (auto [x, y] : c.clicks) Click(x, y);
    // 確定 is enabled while vertices are pending and disabled once the polygon has become a group.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kCutConfirm)));
    Press(dialog, c.finish);
    ASSERT_EQ(CutDraw_Store()->GroupCount(), 1);
    EXPECT_EQ(CutDraw_Store()->Group(1).record_count, c.edges);
    // Each edge outline on the monitor has kind 2, the same kind the bow-tie test reads as a line.
    for (int32_t outline : Outlines(1)) EXPECT_EQ(MonitorKind(outline), 2);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kCutConfirm)));
    Press(dialog, IDCANCEL);
    EXPECT_FALSE(IsWindow(dialog));
    CloseWindow();
  }
}

TEST_F(CutDrawDialog, BackSkipTakesBackThePendingPointThenRegionsNewestFirst) {
  HWND dialog = OpenCut();
  Rect(10, 10, 60, 40);
  Press(dialog, kCutCircle);
  Rect(100, 25, 115, 25);
  ASSERT_EQ(CutDraw_Store()->GroupCount(), 2);
  const std::vector<int32_t> first = Outlines(1), second = Outlines(2);
  // A rectangle's outline is drawn as kind 6 and a circle's as kind 4.
  EXPECT_EQ(MonitorKind(first[0]), 6);
  EXPECT_EQ(MonitorKind(second[0]), 4);
  const int marked_by_first = CutDraw_Store()->Group(1).element_count;

  // A click after the circle group starts another circle; its pending centre shows as the rubber
  // band.
  Click(150, 50);  // a pending centre
  EXPECT_TRUE(Mon_RubberActive(WndMon_Get()));
  // The first 後退 drops only the pending point, so both groups remain.
  Press(dialog, kCutBackSkip);
  EXPECT_FALSE(Mon_RubberActive(WndMon_Get()));
  EXPECT_EQ(CutDraw_Store()->GroupCount(), 2);

  // The second 後退 removes the newest group. Elements only it had marked are unmarked, so the count
  // falls back to marked_by_first, and its outline is deleted (kind 0).
  Press(dialog, kCutBackSkip);
  EXPECT_EQ(CutDraw_Store()->GroupCount(), 1);
  EXPECT_EQ(CutDraw_Store()->ElementCount(), marked_by_first);
  EXPECT_EQ(MonitorKind(second[0]), 0);
  EXPECT_EQ(MonitorKind(first[0]), 6);

  Press(dialog, kCutBackSkip);
  EXPECT_EQ(CutDraw_Store()->GroupCount(), 0);
  EXPECT_EQ(MonitorKind(first[0]), 0);

  // Nothing is left to cut.
  Press(dialog, IDOK);
  // With no groups left, ｶｯﾄ終了 shows a single box and the dialog stays open.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "図形を選択していません。");
  EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(CutDrawDialog, TheHundredAndFirstVertexBeepsAndIsNotAdded) {
  HWND dialog = OpenCut();
  Press(dialog, kCutPolygon);
  // The clicks fill rows of 50 at x 10..255 and y 10, 30 and 50. No point repeats, so no click
  // lands on the first vertex and closes the polygon; the 101st click is the one refused.
  for (int i = 0; i < 101; ++i) Click(10 + (i % 50) * 5, 10 + (i / 50) * 20);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(CutDraw_Store()->VertexCount(), 100);
}

TEST_F(CutDrawDialog, ABowTieCutsByTheEvenOddRule) {
  HWND dialog = OpenCut();
  Press(dialog, kCutPolygon);
  // Edges (140,10)-(200,60) and (200,10)-(140,60) cross at (170,35), which makes a left lobe and a
  // right lobe.
  for (auto [x, y] : {std::pair{140.0, 10.0}, {200, 60}, {200, 10}, {140, 60}}) Click(x, y);
  Press(dialog, kCutConfirm);
  ASSERT_EQ(CutDraw_Store()->GroupCount(), 1);
  EndCut(dialog);
  // Line 16 (150,40)-(180,40) lies in both lobes and between them.
  const DrawDbDrawing d = Load("C:\\exprn\\CUTPICK.C01");
  std::vector<std::pair<double, double>> pieces;
  for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
    const DrawDbBytes& r = *DrawDb_Record(d, n);
    // Offsets 8/16/24/32 hold x1/y1/x2/y2. Only line pieces with both ends at y 40 are kept, each
    // stored as (lower x, higher x).
    if (KindOf(r) == 2 && std::fabs(F64(r, 16) - 40) < 0.5 && std::fabs(F64(r, 32) - 40) < 0.5)
      pieces.push_back({std::min(F64(r, 8), F64(r, 24)), std::max(F64(r, 8), F64(r, 24))});
  }
  std::sort(pieces.begin(), pieces.end());
  // The clicks land within a pixel of the corners: the lobes' edges at y 40
  // within a millimetre.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].first, 150, 1e-6);
  EXPECT_NEAR(pieces[0].second, 164, 1.0);
  EXPECT_NEAR(pieces[1].first, 176, 1.0);
  EXPECT_NEAR(pieces[1].second, 180, 1e-6);
}

TEST_F(CutDrawDialog, AnOutlineUnderALaterRegionIsNeitherMarkedNorCut) {
  HWND dialog = OpenCut();
  Rect(10, 10, 60, 40);
  const int32_t outline = Outlines(1)[0];
  // The rectangle 5..15 × 5..45 covers R's left edge at x 10 and the first five units of its top
  // and bottom.
  Rect(5, 5, 15, 45);  // over R's left side
  ASSERT_EQ(CutDraw_Store()->GroupCount(), 2);
  const std::vector<int32_t> marks = Marks();
  EXPECT_EQ(std::find(marks.begin(), marks.end(), outline), marks.end());
  EndCut(dialog);
  const DrawDbDrawing d = Load("C:\\exprn\\CUTPICK.C01");
  for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
    int16_t layer = 0;
    DrawDb_RecI16(*DrawDb_Record(d, n), 2, &layer);
    // Byte offset 2 is read as the layer; no element of the result may sit on layer 32767.
    EXPECT_NE(layer, 32767) << n;
  }
}

TEST_F(CutDrawDialog, TheRegionsOutlineIsDrawnAlongItsEdges) {
  OpenCut();
  // The baseline is taken before any region exists, so changes in pixels come from the region's
  // outline only.
  const TestPng before = Snapshot("cut-before.png");
  Rect(10, 10, 60, 40);
  ASSERT_EQ(CutDraw_Store()->GroupCount(), 1);
  const TestPng after = Snapshot("cut-region.png");
  // Points along R's sides (between the sample's own lines) and, for
  // contrast, inside it.
  for (auto [x, y] : {std::pair{12.0, 10.0}, {57, 40}, {10, 33}, {60, 37}}) EXPECT_GT(Changed(before, after, x, y, 2), 0) << x << "," << y;
  EXPECT_EQ(Changed(before, after, 45, 28, 2), 0);
}

}  // namespace
