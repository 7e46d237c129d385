// The joining marks' preview written into a drawing through the real
// manager's handler: where the marks land against the drawing's frame and
// what switching the type leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawlib/cutgeometry/mtx_inverse.h"
#include "exprn/join/pin_mark_draw.h"
#include "toolframe/dbcal.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/dbops/tests/manager_in_process.h"

namespace {

double F64(const DrawDbBytes& r, size_t at) {
  double v;
  std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

class PinMarkPreview : public ManagerInProcessTest {
 protected:
  void SetUp() override {
    ManagerInProcessTest::SetUp();
    std::memset(&record_, 0, sizeof record_);
    record_.print.x_offset = 100;
    record_.print.y_offset = 50;
    record_.print.angle = M_PI / 6;
    record_.print.x_scale = 2;
    record_.print.y_scale = 0.5;
    Mtx_Compose(&print_, 100, 50, M_PI / 6, 2, 0.5);
    std::memcpy(record_.print.transform, &print_, sizeof print_);
    settings_.size = 8;
    for (int32_t& s : slots_) s = -1;
  }
  // The drawing as the manager wrote it when it ended.
  DrawDbDrawing Reload(const std::string& path) {
    Stop();
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << error;
    return d;
  }
  VekSheetRecord record_;
  Mtx print_;
  PinMarkSettings settings_;
  const PinMarkFrame frame_{0, 0, 300, 100};
  int32_t slots_[kPinMarkSlots];
};

// The marks are placed on the device without the sheet's scales in the
// matrix (they are in the points); the preview maps them back through the
// whole print transform, so they land where the device draws them.
TEST_F(PinMarkPreview, TheMarksLandAtTheDevicePointsMappedBack) {
  const std::string path = Write("M.DRW", {});
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);
  ASSERT_EQ(PinMark_Preview(&db, &record_, settings_, frame_, slots_), 0);
  for (int i = 0; i < 10; ++i) EXPECT_GT(slots_[i], 0) << i;
  EXPECT_EQ(slots_[10], -1);
  EXPECT_EQ(slots_[11], -1);
  const std::vector<int32_t> type1(slots_, slots_ + kPinMarkSlots);
  // Too small: nothing written, the slots stay.
  PinMarkSettings small = settings_;
  small.size = 0.05;
  EXPECT_EQ(PinMark_Preview(&db, &record_, small, frame_, slots_), kPinMarkTooSmall);
  EXPECT_EQ(std::vector<int32_t>(slots_, slots_ + kPinMarkSlots), type1);
  ASSERT_EQ(DB_CLOSE(&db), 0);

  PinMarkElements device;
  ASSERT_TRUE(PinMark_DeviceElements(&record_, settings_, frame_, {}, &device));
  Mtx back;
  ASSERT_EQ(Mtx_Inverse(&print_, &back), 0);
  const DrawDbDrawing d = Reload(path);
  for (int i = 0; i < 2; ++i) {
    double x = device.circles[i].v[0], y = device.circles[i].v[1];
    Mtx_ApplyPoint(&back, &x, &y);
    const DrawDbBytes* circle = DrawDb_Record(d, slots_[i]);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(F64(*circle, 8), x, 1e-9) << i;
    EXPECT_NEAR(F64(*circle, 16), y, 1e-9) << i;
  }
  for (int i = 0; i < 8; ++i) {
    double x = device.strokes[i].v[2], y = device.strokes[i].v[3];
    Mtx_ApplyPoint(&back, &x, &y);
    const DrawDbBytes* stroke = DrawDb_Record(d, slots_[2 + i]);
    ASSERT_NE(stroke, nullptr);
    EXPECT_NEAR(F64(*stroke, 24), x, 1e-9) << i;
    EXPECT_NEAR(F64(*stroke, 32), y, 1e-9) << i;
  }
}

TEST_F(PinMarkPreview, TypeTwoLeavesNoCircleInsideTheFrame) {
  const std::string path = Write("M.DRW", {});
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);
  ASSERT_EQ(PinMark_Preview(&db, &record_, settings_, frame_, slots_), 0);
  const std::vector<int32_t> type1(slots_, slots_ + kPinMarkSlots);
  settings_.type = kPinMarkPlus;
  ASSERT_EQ(PinMark_Preview(&db, &record_, settings_, frame_, slots_), 0);
  EXPECT_EQ(std::vector<int32_t>(slots_, slots_ + kPinMarkSlots), type1);  // rewritten in place
  ASSERT_EQ(DB_CLOSE(&db), 0);
  const DrawDbDrawing d = Reload(path);
  for (int i = 0; i < 2; ++i) {
    const DrawDbBytes* circle = DrawDb_Record(d, slots_[i]);
    ASSERT_NE(circle, nullptr);
    const double x = F64(*circle, 8), y = F64(*circle, 16), r = F64(*circle, 24);
    const bool inside = x + r > frame_.x0 && x - r < frame_.x1 && y + r > frame_.y0 && y - r < frame_.y1;
    EXPECT_FALSE(inside) << x << "," << y;
  }
  // Each of the four strokes fills two consecutive slots.
  for (int i = 0; i < 4; ++i) {
    const DrawDbBytes* a = DrawDb_Record(d, slots_[2 + 2 * i]);
    const DrawDbBytes* b = DrawDb_Record(d, slots_[3 + 2 * i]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b) << i;
  }
}

}  // namespace
