// The division lines as monitor figures, against the real manager's request
// handler served in-process: part labels and their group, bend markers, and
// the hit test of the lines.
#include "tools/division/div_mon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "toolframe/pdbdb.h"
#include "toolframe/pdbdb_group_append.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

namespace {

// Serves the database manager in-process, opens a scratch drawing as the monitor drawing, and sets
// up a 1000 x 500 sheet at scales 1 with the identity placement, so sheet and drawing coordinates
// agree.
class DivMonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = Dbsv_Create();
    fake_ = DbsvServeInProcess(server_);
    ASSERT_TRUE(fake_->ok());
    // The tool draws on the monitor drawing "*"; any drawing takes its place.
    const std::string path = root_.dir() + "/MON.DRW";
    // Each DB_* call returns 0 on success.
    ASSERT_EQ(DB_OPEN(&mon_, path.c_str()), 0);
    VekPrintCondition pc{};
    pc.extent_x = 1000;
    pc.extent_y = 500;
    pc.x_scale = pc.y_scale = 1;
    DivTable_Init(&table_, &pc);
    Mtx identity;
    Mtx_Identity(&identity);
    ASSERT_EQ(DivMon_Begin(&mon_, 1000, 500, &identity), 0);
  }
  // Tears down in the reverse order of SetUp: the drawing is closed while the manager is still
  // served.
  void TearDown() override {
    DB_CLOSE(&mon_);
    fake_.reset();
    Dbsv_Destroy(server_);
  }

  // Gives "" for a negative element or any failed seek, head or read, so a deleted element reads
  // as "".
  std::string Text(int32_t element) {
    if (element < 0 || DB_SEEK(&mon_, element)) return "";
    uint8_t head[kDbHeadSize];
    char text[64] = {};
    if (DB_HEAD(&mon_, head, nullptr) || VekDb_ReadDataString(&mon_, text, sizeof text)) return "";
    return text;
  }
  // Label texts of a row, left to right.
  std::vector<std::string> Row(int row) {
    std::vector<std::string> out;
    for (int j = 0; j < 11; ++j)
      if (int32_t e = DivMon_LabelElement(row, j); e >= 0) out.push_back(Text(e));
    return out;
  }
  // Sorted, so that the set of label elements can be compared with the group's members whatever
  // their order.
  std::vector<int32_t> Labels() {
    std::vector<int32_t> out;
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 11; ++j)
        if (int32_t e = DivMon_LabelElement(i, j); e >= 0) out.push_back(e);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The group's data after its head are 4-byte element numbers; a missing group yields an empty
  // list.
  std::vector<int32_t> GroupMembers() {
    uint8_t head[kVekGroupHeadSize];
    if (VekDb_GroupFind(&mon_, kDivLabelGroup, head) < 0) return {};
    const int n = DB_DATALEN(&mon_) / 4;  // what follows the head just read
    std::vector<int32_t> out(std::max(n, 0));
    if (n > 0 && DB_READ_DATA(&mon_, out.data(), n * 4)) return {};
    std::sort(out.begin(), out.end());
    return out;
  }

  DbTestRoot root_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> fake_;
  DBCB mon_{};
  DivTable table_{};
};

}  // namespace

// Composes a placement with origin (10, 20), angle π/2 and scales (2, 2), then reads the angle
// back; 3π/2 is compared modulo 2π because it may come back as -π/2.
TEST(DivMonMatrix, RotationAndAxisScales) {
  Mtx m;
  Mtx_Compose(&m, 10, 20, M_PI / 2, 2, 2);
  EXPECT_NEAR(Mtx_RotateAngle(&m), M_PI / 2, 1e-9);
  Mtx_Compose(&m, 0, 300, 3 * M_PI / 2, 1, 1);
  EXPECT_NEAR(std::remainder(Mtx_RotateAngle(&m) - 3 * M_PI / 2, 2 * M_PI), 0, 1e-9);
  Mtx_Compose(&m, 10, 20, M_PI / 2, 2, 3);
  double sx = 0, sy = 0;
  // With scales 2 and 3 under a quarter turn, each axis scale is still recovered on its own.
  DivMon_AxisScales(&m, &sx, &sy);
  EXPECT_NEAR(sx, 2, 1e-9);
  EXPECT_NEAR(sy, 3, 1e-9);
}

// A new table has no lines, so one part labelled "1". Size 400 on L = 1000 gives lines at 400 and
// 800, three parts per row, and the long-sheet line at 250 below H = 500 adds a second row: six
// labels.
TEST_F(DivMonTest, LabelsNumberThePartsRowByRowAndFormTheGroup) {
  DivMon_Relabel(&mon_, &table_);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1"}));
  EXPECT_EQ(GroupMembers(), Labels());

  DivTable_Apply(&mon_, &table_, nullptr, true, true, 400, 250);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"4", "5", "6"}));
  EXPECT_EQ(GroupMembers(), Labels());

  // At 500 the line lies on H, so there is one row again and the second row's labels go.
  DivTable_Apply(&mon_, &table_, nullptr, false, true, 0, 500);  // the line onto H
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(Row(1).empty());
  EXPECT_EQ(GroupMembers(), Labels());

  DivTable_Apply(&mon_, &table_, nullptr, false, true, 0, 250);
  DivTable_DeleteLine(1, &mon_, &table_);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(GroupMembers(), Labels());
}

// Each title runs a fifth of the diagonal (1118.03 here) in characters of
// that length over five: the long-sheet line's on the line from the left
// edge, the spare line's up its left side; a moved line takes its title.
TEST_F(DivMonTest, TheLongSheetAndSpareLinesCarryTheirTitles) {
  // pitch = 0.2 × 1118.03 / 5 ≈ 44.72; the long-sheet title sits at y = 550 + 11.18 and the spare
  // title at x = 1100 − 11.18, each 5 × pitch long.
  DivTable_Apply(&mon_, &table_, nullptr, true, true, 400, 550);
  struct Title {
    std::string text;
    double size, x1, y1, x2, y2;
  };
  auto title = [&](bool spare) {
    Title t{};
    const int32_t element = DivMon_TitleElement(spare);
    uint8_t head[kDbHeadSize];
    if (element < 0 || DB_SEEK(&mon_, element) || DB_HEAD(&mon_, head, nullptr)) return t;
    // The head holds the character size at offset 10, then the start and end points as four
    // doubles from offset 18.
    std::memcpy(&t.size, head + 10, 8);
    std::memcpy(&t.x1, head + 18, 8);
    std::memcpy(&t.y1, head + 26, 8);
    std::memcpy(&t.x2, head + 34, 8);
    std::memcpy(&t.y2, head + 42, 8);
    t.text = Text(element);
    return t;
  };
  const double pitch = 0.2 * std::hypot(1000.0, 500.0) / 5;
  const Title along = title(false);
  EXPECT_EQ(along.text, "長　尺　線");
  EXPECT_NEAR(along.size, pitch, 1e-9);
  EXPECT_NEAR(along.x1, 0, 1e-9);
  EXPECT_NEAR(along.y1, 550 + pitch / 4, 1e-9);
  EXPECT_NEAR(along.x2, 5 * pitch, 1e-9);
  EXPECT_NEAR(along.y2, along.y1, 1e-9);
  const Title up = title(true);
  EXPECT_EQ(up.text, "分割予備線");
  EXPECT_NEAR(up.size, pitch, 1e-9);
  EXPECT_NEAR(up.x1, 1100 - pitch / 4, 1e-9);
  EXPECT_NEAR(up.x2, up.x1, 1e-9);
  EXPECT_NEAR(up.y1, 0, 1e-9);
  EXPECT_NEAR(up.y2, 5 * pitch, 1e-9);

  // A moved long-sheet line gets a new title element, and the old element no longer reads.
  const int32_t old = DivMon_TitleElement(false);
  DivTable_Apply(&mon_, &table_, nullptr, false, true, 0, 250);
  EXPECT_NEAR(title(false).y1, 250 + pitch / 4, 1e-9);
  EXPECT_NE(DivMon_TitleElement(false), old);
  EXPECT_EQ(Text(old), "");  // the title at 550 is gone
}

// Adds lines at 400 and 800 straight into the table and draws each, without going through Apply.
TEST_F(DivMonTest, RowLinesNumberThePartsByRowAndColumn) {
  for (double x : {400.0, 800.0}) {
    ++table_.count;
    DivTable_Line(&table_, table_.count)->x = x;
    DivMon_DrawLine(&mon_, &table_, table_.count);
  }
  int32_t element = 0;
  // Row line k = 1 at y = 200 and k = 2 at y = 400 split the sheet into three rows, so the labels
  // become row-column.
  DivMon_DrawRowLine(&mon_, &table_, 1, 200, &element);
  EXPECT_GE(element, 0);
  DivMon_DrawRowLine(&mon_, &table_, 2, 400, &element);
  ASSERT_EQ(DivMon_RowLineCount(), 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1-1", "1-2", "1-3"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"2-1", "2-2", "2-3"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"3-1", "3-2", "3-3"}));
  EXPECT_EQ(GroupMembers(), Labels());
  // The row line is the line across the sheet at its y.
  ASSERT_EQ(DB_SEEK(&mon_, DivMon_RowLineElement(2)), 0);
  uint8_t head[kDbHeadSize];
  ASSERT_EQ(DB_HEAD(&mon_, head, nullptr), 0);
  // The row line's data are its two end points as doubles: (0, 400) to (L = 1000, 400).
  std::vector<double> xy(DB_DATALEN(&mon_) / 8);
  ASSERT_EQ(DB_READ_DATA(&mon_, xy.data(), static_cast<int>(xy.size() * 8)), 0);
  EXPECT_EQ(xy, (std::vector<double>{0, 400, 1000, 400}));

  // k past the count + 1, or a delete outside 1..count, changes nothing.
  const std::vector<int32_t> before = Labels();
  // With two row lines, k = 4 is past count + 1 = 3, so nothing is drawn and the element comes
  // back as -1.
  DivMon_DrawRowLine(&mon_, &table_, 4, 450, &element);
  EXPECT_EQ(element, -1);
  DivMon_DeleteRowLine(&mon_, &table_, 3);
  DivMon_DeleteRowLine(&mon_, &table_, 0);
  DivMon_DeleteLine(&mon_, &table_, 3);
  EXPECT_EQ(DivMon_RowLineCount(), 2);
  EXPECT_EQ(Labels(), before);
  EXPECT_EQ(Row(2), (std::vector<std::string>{"3-1", "3-2", "3-3"}));

  const int32_t second = DivMon_RowLineElement(2);
  DivMon_DeleteRowLine(&mon_, &table_, 1);
  EXPECT_EQ(DivMon_RowLineElement(1), second);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1-1", "1-2", "1-3"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"2-1", "2-2", "2-3"}));
  EXPECT_TRUE(Row(2).empty());

  // With the last row line gone, the labels fall back to plain numbers.
  DivMon_DeleteRowLine(&mon_, &table_, 1);
  EXPECT_EQ(DivMon_RowLineCount(), 0);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(Row(1).empty());
  EXPECT_EQ(GroupMembers(), Labels());
}

TEST_F(DivMonTest, ABendMarkerIsACircleOfItsRadiusWithItsNumber) {
  DivTable_Apply(&mon_, &table_, nullptr, true, true, 400, 550);
  bool pending = false;
  DivTable_SetBend(1, 1, 420, 300, &mon_, &table_, &pending);
  const DivBendPoint& bend = DivTable_Line(&table_, 1)->bends[0];
  ASSERT_GE(bend.marker, 0);
  ASSERT_EQ(DB_SEEK(&mon_, bend.marker), 0);
  uint8_t head[kDbHeadSize];
  ASSERT_EQ(DB_HEAD(&mon_, head, nullptr), 0);
  double circle[3];
  // The circle's centre x, centre y and radius are three doubles from head offset 34; the radius
  // is 0.02 × H = 10.
  std::memcpy(circle, head + 34, sizeof circle);
  EXPECT_EQ(+circle[0], 420);
  EXPECT_EQ(+circle[1], 300);
  EXPECT_NEAR(+circle[2], 0.02 * 500, 1e-9);
  EXPECT_EQ(Text(bend.label), "1");
  // Deleting the bend resets its marker and label to -1.
  ASSERT_EQ(DivTable_DeleteBend(1, 1, &mon_, &table_), 1);
  EXPECT_EQ(+DivTable_Line(&table_, 1)->bends[0].marker, -1);
  EXPECT_EQ(+DivTable_Line(&table_, 1)->bends[0].label, -1);
}

TEST_F(DivMonTest, AClickHitsALineAndTheSpareLineOnlyWhenMovingWithRoomForIt) {
  DivTable_Apply(&mon_, &table_, nullptr, true, true, 400, 550);
  int index = 0;
  ASSERT_EQ(DivLine_Hit(&mon_, 0, &table_, 803, 200, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(DivLine_Hit(&mon_, 0, &table_, 600, 200, &index), 0);
  // The spare line at 1100 is hit only in mode 1.
  EXPECT_EQ(DivLine_Hit(&mon_, 0, &table_, 1100, 200, &index), 0);
  ASSERT_EQ(DivLine_Hit(&mon_, 1, &table_, 1100, 200, &index), 1);
  EXPECT_EQ(index, kDivSpareLine);
  DivTable_Apply(&mon_, &table_, nullptr, true, false, 50, 0);  // nine lines
  EXPECT_EQ(DivLine_Hit(&mon_, 1, &table_, 1100, 200, &index), 0);
  ASSERT_EQ(DivLine_Hit(&mon_, 1, &table_, 450, 200, &index), 1);
  EXPECT_EQ(index, 9);
}
