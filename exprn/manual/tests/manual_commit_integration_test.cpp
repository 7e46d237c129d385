// Drawn elements written into a drawing by the real manager: in sheet
// coordinates, with the size of their kind and a text's bytes, appended or
// over the given element; points never.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "exprn/manual/manual_session.h"
#include "maker/drawdb/drawing.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/manager_process.h"

namespace {

// Reads the double stored at a byte offset of a record's raw bytes; memcpy copies it out, so
// offsets such as 8 or 24 need no alignment.
double At(const DrawDbBytes& r, size_t offset) {
  double v;
  std::memcpy(&v, r.data() + offset, sizeof v);
  return v;
}

TEST(ManualCommitIntegration, ElementsGoIntoTheDrawingInSheetCoordinates) {
  DbTestRoot root;
  ASSERT_EQ(tftest::ManagerPid(), 0) << "a manager already serves this run directory";
  // The manager start wait is set here and put back with (-1, 0) only after the manager is
  // stopped, below.
  DbServe_SetStartWait(30, 100);
  const std::string path = root.dir() + "/MANUAL.DRW";
  DrawDbDrawing empty;
  DrawDb_InitNewDefaults(&empty);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, empty, &error)) << error;

  // The sheet is placed at offset (100, 50), turned 30 degrees and scaled 2, and the device lambda
  // maps sheet points through that placement. Every element below is therefore given in device
  // coordinates, and the read-back checks that the commit mapped it back to sheet points, e.g.
  // device(10, 20) is read back as (10, 20).
  VekSheetRecord record{};
  Mtx m;
  Mtx_Compose(&m, 100, 50, M_PI / 6, 2, 2);
  std::memcpy(record.print.transform, &m, sizeof m);
  auto device = [&](double x, double y) {
    Mtx_ApplyPoint(&m, &x, &y);
    return std::pair{x, y};
  };

  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  ManualElement line{};
  line.kind = kManualLine;
  line.layer = kManualDrawnLayer;
  std::tie(line.v[0], line.v[1]) = device(10, 20);
  std::tie(line.v[2], line.v[3]) = device(30, 40);
  int32_t line_number = -1;
  EXPECT_EQ(Manual_CommitElement(&dbcb, &line_number, &line, nullptr, &record), 1);
  EXPECT_GT(line_number, 0);

  ManualElement text{};
  text.kind = kManualText;
  text.layer = kManualDrawnLayer;
  std::tie(text.v[0], text.v[1]) = device(0, 0);
  std::tie(text.v[2], text.v[3]) = device(5, 0);
  text.text_length = 4;
  char bytes[81] = "ABCD";
  int32_t text_number = -1;
  EXPECT_EQ(Manual_CommitElement(&dbcb, &text_number, &text, bytes, &record), 1);

  ManualElement circle{};
  circle.kind = kManualCircle;
  circle.layer = kManualDrawnLayer;
  std::tie(circle.v[0], circle.v[1]) = device(1, 1);
  circle.v[2] = 8;  // radius 4 on the sheet at scale 2
  int32_t circle_number = -1;
  EXPECT_EQ(Manual_CommitElement(&dbcb, &circle_number, &circle, nullptr, &record), 1);

  // A point element is not committed: the call returns 0 and the number stays at its initial -1.
  ManualElement point{};
  point.kind = kManualPoint;
  int32_t point_number = -1;
  EXPECT_EQ(Manual_CommitElement(&dbcb, &point_number, &point, nullptr, &record), 0);
  EXPECT_EQ(point_number, -1);

  // The given element is written over, not added.
  std::tie(line.v[2], line.v[3]) = device(60, 70);
  // Passing the line's own number makes the commit overwrite that element, and the number comes
  // back unchanged.
  int32_t again = line_number;
  EXPECT_EQ(Manual_CommitElement(&dbcb, &again, &line, nullptr, &record), 1);
  EXPECT_EQ(again, line_number);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  tftest::StopManager();
  DbServe_SetStartWait(-1, 0);

  DrawDbDrawing d;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  // Three elements: the line (rewritten in place, so counted once), the text and the circle; the
  // point added nothing.
  ASSERT_EQ(DrawDb_ElementCount(d), 3);
  const DrawDbBytes* l = DrawDb_Record(d, line_number);
  ASSERT_NE(l, nullptr);
  // A line record is 40 bytes, with four doubles at 8..39; the end reads (60, 70) from the second
  // commit, not (30, 40).
  ASSERT_EQ(l->size(), 40u);
  EXPECT_NEAR(At(*l, 8), 10, 1e-9);
  EXPECT_NEAR(At(*l, 16), 20, 1e-9);
  EXPECT_NEAR(At(*l, 24), 60, 1e-9);
  EXPECT_NEAR(At(*l, 32), 70, 1e-9);
  const DrawDbBytes* t = DrawDb_Record(d, text_number);
  ASSERT_NE(t, nullptr);
  // A text record is 54 bytes: 50 bytes, then the 4 bytes set by text_length. The x at byte 24 is
  // 5, the sheet x of device(5, 0).
  ASSERT_EQ(t->size(), 54u);
  EXPECT_EQ(std::string(t->begin() + 50, t->end()), "ABCD");
  EXPECT_NEAR(At(*t, 24), 5, 1e-9);
  const DrawDbBytes* c = DrawDb_Record(d, circle_number);
  ASSERT_NE(c, nullptr);
  // A circle record is 32 bytes: centre x at byte 8, and the radius at byte 24 halved from 8 to 4
  // by scale 2.
  ASSERT_EQ(c->size(), 32u);
  EXPECT_NEAR(At(*c, 8), 1, 1e-9);
  EXPECT_NEAR(At(*c, 24), 4, 1e-9);
}

}  // namespace
