// The pick's selection and result drawing against the real manager's
// request handler in-process, and a stand-in whose searches misbehave.
#include "exprn/pickdraw/pick_select.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "exprn/pickdraw/pick_draw.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"
#include "tools/cut/sample/cut_sample.h"
#include "tools/dbops/result_names.h"

namespace {

class PickSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = Dbsv_Create();
    path_ = root_.dir() + "/CUTPICK.DRW";
    std::string error;
    ASSERT_TRUE(CutSample_Write(path_, &error)) << error;
  }
  void TearDown() override {
    if (open_) DB_CLOSE(&mon_);
    host_.reset();
    Dbsv_Destroy(server_);
  }
  // Serves the real handler, or the stand-in's answer where it has one.
  void Serve(std::function<bool(DbcalRequest*)> stand_in = {}) {
    FakeDbMan::Handler real = DbsvInProcessHandler(server_);
    host_ = std::make_unique<FakeDbMan>([real, stand_in](const DbcalRequest& in) {
      DbcalRequest answer = in;
      if (stand_in && stand_in(&answer)) return std::vector<DbcalRequest>{answer};
      return real(in);
    });
    ASSERT_TRUE(host_->ok());
    ASSERT_EQ(DB_OPEN(&mon_, path_.c_str()), 0);
    open_ = true;
    ASSERT_TRUE(Pick_Reset(&mon_));
  }
  CutWorkStore* Store() { return Pick_State().store.get(); }
  // A group of the cursor kind holding the element.
  void Hold(int32_t element) {
    ASSERT_TRUE(Store()->AddRecord(true, CutRegion_Make(kPickRecordClick, 0, 0, 1)));
    ASSERT_TRUE(Store()->AddElement(true, element));
  }

  DbTestRoot root_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> host_;
  std::string path_;
  DBCB mon_{};
  bool open_ = false;
};

// A manager whose second pass of the search about the click no longer
// starts where the first did: the walk past picked candidates must end.
TEST_F(PickSelect, ACursorWalkWhoseSecondPassMissesItsStartEnds) {
  std::atomic<int> searches{0}, nexts{0};
  Serve([&](DbcalRequest* block) {
    if (block->code == 409) {
      // First 1 (then 2 from the batch); every later pass starts at 2. A
      // walk that never ends is cut off after 50 passes by a -1.
      const int n = ++searches;
      FakeDbMan::Set<int32_t>(*block, 314, n == 1 ? 1 : n > 50 ? -1 : 2);
      return true;
    }
    if (block->code == 408) {
      const bool first = ++nexts == 1;
      FakeDbMan::Set<int16_t>(*block, 336, first ? 1 : 0);
      FakeDbMan::Set<int32_t>(*block, 338, 2);
      return true;
    }
    return false;
  });
  Hold(1);
  Hold(2);
  double ref[2] = {7, 7};
  int taken = -1, stored = -1;
  Pick_Cursor(&mon_, 20, 20, 1, ref, &taken, &stored, 0);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(stored, 1);
  EXPECT_LE(searches.load(), 3);
  EXPECT_EQ(Store()->GroupCount(), 2);
  EXPECT_EQ(ref[0], 7);
}

TEST_F(PickSelect, APointLessThanAUnitOutsideARectangleCountsAsInside) {
  Serve();
  // Text 9's midpoint is (30, 34); symbol, circled text and leaders are
  // tested the same way.
  const struct {
    CutRegion region;
    bool taken;
  } cases[] = {
      {CutRegion_Rect(30.5, 30, 10, 10), true},   // 0.5 left of the corner
      {CutRegion_Rect(31.5, 30, 10, 10), false},  // 1.5 left
      {CutRegion_Rect(10.3, 30, 19.2, 10), true},  // 0.5 beyond the right edge
      {CutRegion_Rect(10.3, 30, 18.2, 10), false}, // 1.5 beyond
      {CutRegion_Circle(30, 30, 4), false},       // exactly on the circle
      {CutRegion_Circle(30, 30, 4.01), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region.v[0] + c.region.v[2]);
    EXPECT_EQ(Pick_InBox(&mon_, 9, c.region), c.taken);
  }
}

TEST_F(PickSelect, AResultWithNothingToMeasureTakesTheMonitorsRectangle) {
  Serve();
  Hold(20);  // the group figure alone
  VekSheetRecord record{};
  VekSheet_SetDrawingPath(&record, path_.c_str());
  CutResultNames names(path_);
  const double ref[2] = {1, 2};
  ASSERT_EQ(PickDraw_PasteBuffer(&mon_, ref, &record, &names), 1);
  char result[MAX_PATH] = "";
  ASSERT_EQ(names.PickDrawing(result), 1);
  DBCB check{};
  ASSERT_EQ(DB_OPEN(&check, result), 0);
  double frame[4] = {};
  EXPECT_EQ(DB_GET_HEADRECT_A(&check, frame), 0);
  char item_a[17] = "", item_d[256] = "";
  int16_t word = -1;
  DB_GET_HEADITEM_A(&check, item_a, &word);
  DB_GET_HEADITEM_D(&check, item_d);
  // The reference point alone: the group figure is left out.
  int32_t at = 0;
  DB_SEEK(&check, 2);
  const int past_end = DB_EOF(&check, &at);
  DB_CLOSE(&check);
  EXPECT_NE(past_end, 0);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[1], 0);
  EXPECT_EQ(frame[2], 300);
  EXPECT_EQ(frame[3], 100);
  EXPECT_STREQ(item_a, "CUTPICK         ");
  EXPECT_EQ(word, 0);
  EXPECT_STREQ(item_d, "0");
}

}  // namespace
