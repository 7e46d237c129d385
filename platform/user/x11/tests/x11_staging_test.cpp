// The staging image without a display: the owner's writes reach the
// buffer the presenter lends it, never while the server reads that buffer,
// and the picture survives being lent, read, resized and taken back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/user/x11/x11_staging.h"

namespace {

constexpr int kW = 8, kH = 6;

std::vector<uint32_t> Surface(uint32_t value) { return std::vector<uint32_t>(kW * kH, value); }

uint32_t At(const x11::Staging& s, int x, int y) { return s.Row(y)[x]; }

TEST(X11StagingTest, WritesGoStraightIntoTheLentBuffer) {
  x11::Staging s;
  s.Resize(kW, kH);
  s.damage.Take();
  auto red = Surface(0xFF0000);
  s.Write(RECT{0, 0, 2, 2}, red.data());
  std::vector<uint32_t> segment(kW * kH, 0);
  s.Lend(segment.data());
  EXPECT_EQ(segment[0], 0xFF0000u) << "the picture moves into the buffer";
  EXPECT_EQ(segment[3], 0xFFFFFFFFu);
  auto blue = Surface(0x0000FF);
  s.Write(RECT{4, 4, 6, 6}, blue.data());
  EXPECT_EQ(segment[4 * kW + 4], 0x0000FFu);
  EXPECT_EQ(s.Row(4), segment.data() + 4 * kW);
  ASSERT_FALSE(s.damage.Empty());
}

TEST(X11StagingTest, WritesWhileTheServerReadsLandWhenItIsDone) {
  x11::Staging s;
  s.Resize(kW, kH);
  std::vector<uint32_t> segment(kW * kH, 0);
  s.Lend(segment.data());
  s.damage.Take();
  s.BeginRead();
  ASSERT_TRUE(s.Reading());
  // A box, then a smaller one inside a later box, then one overlapping:
  // each pixel ends with its last value and nothing unwritten is copied.
  auto one = Surface(1), two = Surface(2), three = Surface(3);
  s.Write(RECT{0, 0, 2, 2}, one.data());
  s.Write(RECT{1, 1, 4, 4}, two.data());
  s.Write(RECT{3, 3, 5, 5}, three.data());
  s.Write(RECT{-3, -3, 0, 0}, one.data());  // outside: ignored
  EXPECT_EQ(segment[0], 0xFFFFFFFFu) << "nothing written while the server reads";
  s.EndRead();
  EXPECT_FALSE(s.Reading());
  EXPECT_EQ(At(s, 0, 0), 1u);
  EXPECT_EQ(At(s, 1, 1), 2u);
  EXPECT_EQ(At(s, 3, 3), 3u);
  EXPECT_EQ(At(s, 4, 4), 3u);
  EXPECT_EQ(At(s, 2, 0), 0xFFFFFFFFu) << "the join of the boxes was never written";
  EXPECT_EQ(At(s, 5, 5), 0xFFFFFFFFu);
  std::vector<RECT> boxes = s.damage.Take();
  EXPECT_FALSE(boxes.empty()) << "the writes are damage to put after the read";
}

TEST(X11StagingTest, TakeBackAndResizeLeaveTheBuffer) {
  x11::Staging s;
  s.Resize(kW, kH);
  std::vector<uint32_t> segment(kW * kH, 0);
  s.Lend(segment.data());
  s.BeginRead();
  auto seven = Surface(7);
  s.Write(RECT{0, 0, 1, 1}, seven.data());
  // The segment goes (a lost display): the held write is kept.
  s.TakeBack();
  EXPECT_EQ(s.Lent(), nullptr);
  EXPECT_FALSE(s.Reading());
  EXPECT_EQ(At(s, 0, 0), 7u);
  segment.assign(segment.size(), 0);
  s.Write(RECT{1, 0, 2, 1}, seven.data());
  EXPECT_EQ(segment[1], 0u) << "a buffer given back is not written";

  s.Lend(segment.data());
  s.Resize(kW * 2, kH);
  EXPECT_EQ(s.Lent(), nullptr) << "a new size gives the buffer back";
  EXPECT_EQ(At(s, kW * 2 - 1, kH - 1), 0xFFFFFFFFu);
  std::vector<RECT> boxes = s.damage.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].right, kW * 2);
}

}  // namespace
