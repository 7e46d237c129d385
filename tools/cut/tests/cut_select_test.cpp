// The selection tests by kind: rectangle and circle regions test texts,
// symbols and leaders by their points and take the rest; a polygon takes
// by crossing or the inside test and never takes the kinds it cannot cut.
#include "tools/cut/cut_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maker/drawdb/records.h"
#include "tools/dbops/tests/manager_in_process.h"

namespace {

using CutSelect = ManagerInProcessTest;

// One drawing element with the answer expected from each of the three region tests. The order of
// the rows is the order of the element numbers.
struct Row {
  const char* name;
  DrawDbBytes record;
  bool rect, circle, polygon;  // taken by each region
};

}  // namespace

TEST_F(CutSelect, EachKindByTheRegionsTest) {
  std::vector<Row> rows;
  // The callback fills rows while the drawing is written, so rows is complete before the checks
  // below read it by index.
  const std::string path = Write("select.drw", {}, [&rows](DrawDbDrawing* d) {
    // Twenty-four zero bytes serve as the data of every attribute registered here.
    const uint8_t zeros[24] = {};
    const int16_t line = DrawDb_RegisterAttr(d, kAttrLine, 1, 1, zeros);
    const int16_t text = DrawDb_RegisterAttr(d, kAttrText, 1, 1, zeros);
    const int16_t face = DrawDb_RegisterAttr(d, kAttrFace, 1, 0, zeros);
    // Each leader and dimension registers its own arrow attribute, and only the mode differs
    // between them.
    auto arrow = [d, &zeros](int16_t mode) { return DrawDb_RegisterAttr(d, kAttrArrow, 1, mode, zeros); };
    auto textAt = [text](double x1, double y1, double x2, double y2) {
      // A kind-7 record on the text attribute with two points and the string "T". For textAt(8, 4,
      // 12, 2) the midpoint is (10, 3), which lies on the rectangle's right edge, and the row
      // expects the rectangle to take it.
      return DrawDbRecordBuilder(7, 1, 1, text).F64(x1).F64(y1).F64(x2).F64(y2).F64(0).Text("T").Bytes();
    };
    // Regions: rectangle (0,0) 10 x 10, circle about (0,0) radius 5,
    // triangle (0,0) (10,0) (0,10).
    rows = {
        {"text, midpoint on the rectangle's edge and the circle's line", textAt(8, 4, 12, 2), true, false, false},
        {"text inside all", textAt(1, 1, 2, 2), true, true, true},
        {"symbol inside all", DrawDbRecordBuilder(19, 1, 1, text).I16(1).F64(1).F64(1).F64(0).Bytes(), true, true, true},
        {"symbol in the rectangle only", DrawDbRecordBuilder(19, 1, 1, text).I16(1).F64(9).F64(9).F64(0).Bytes(), true,
         false, false},
        {"leader, a point inside", DrawDbRecordBuilder(10, 1, 1, line).I16(arrow(2)).F64(20).F64(20).F64(1).F64(1).Bytes(),
         true, true, true},
        {"leader, no point inside", DrawDbRecordBuilder(10, 1, 1, line).I16(arrow(2)).F64(20).F64(20).F64(12).F64(-1).Bytes(),
         false, false, false},
        {"leader without a point list, its line crossing",
         DrawDbRecordBuilder(10, 1, 1, line).I16(arrow(7)).F64(20).F64(20).F64(-5).F64(2).Bytes(), true, true, true},
        {"line outside the triangle", DrawDbRecordBuilder(2, 1, 1, line).F64(8).F64(8).F64(9).F64(9).Bytes(), true, true,
         false},
        {"line inside the triangle", DrawDbRecordBuilder(2, 1, 1, line).F64(1).F64(1).F64(2).F64(2).Bytes(), true, true,
         true},
        {"collinear arc", DrawDbRecordBuilder(3, 1, 1, line).F64(1).F64(1).F64(2).F64(2).F64(3).F64(3).Bytes(), true,
         true, false},
        {"painted circle", DrawDbRecordBuilder(5, 1, 1, line).I16(face).F64(2).F64(2).F64(1).Bytes(), true, true, false},
        {"dimension line", DrawDbRecordBuilder(11, 1, 1, line).I16(arrow(0)).F64(1).F64(1).F64(2).F64(1).Bytes(), true,
         true, true},
    };
    // Records are appended in row order, so row i becomes element i + 1, which is the number the
    // loop below checks.
    for (const Row& r : rows) DrawDb_Append(d, r.record);
  });
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  CutWorkStore store;
  // The triangle is the store's only region: the first edge opens its group, and the other two
  // continue it and close it back at (0,0). CutSel_PolygonHit reads this triangle from the store,
  // while the rectangle and circle are passed to CutSel_BoxHit directly.
  store.AddRecord(true, CutRegion_Edge(0, 0, 10, 0));
  store.AddRecord(false, CutRegion_Edge(10, 0, 0, 10));
  store.AddRecord(false, CutRegion_Edge(0, 10, 0, 0));
  const CutRegion rect = CutRegion_Rect(0, 0, 10, 10), circle = CutRegion_Circle(0, 0, 5);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t e = static_cast<int32_t>(i + 1);
    EXPECT_EQ(CutSel_BoxHit(store, &dbcb, e, rect), rows[i].rect) << rows[i].name;
    EXPECT_EQ(CutSel_BoxHit(store, &dbcb, e, circle), rows[i].circle) << rows[i].name;
    EXPECT_EQ(CutSel_PolygonHit(store, &dbcb, e, 150000), rows[i].polygon) << rows[i].name;
  }
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
}
