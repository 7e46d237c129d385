// The PaperSet: record fields at their offsets, the calibration rule at
// 1760 and the matrix rebuilt only for positive scales.
#include "tools/frame/paper_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Reads through memcpy, so unaligned offsets such as 1355 or 1762 are read correctly.
template <typename T>
T At(const VekSheetRecord& r, size_t offset) {
  T v{};
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
  return v;
}

}  // namespace

TEST(PaperSet, WritesThePlacementAtItsRecordOffsetsWithoutCommitting) {
  struct Case { int16_t method; int16_t expect_1760; };
  for (Case c : {Case{6, 2}, Case{3, 1}, Case{0, 1}}) {
    VekSheetRecord record;
    std::memset(&record, 0, sizeof record);
    // The int16 at offset 1355 decides the value written at 1760: method 6 gives 2, while 3 and 0
    // give 1.
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + 1355, &c.method, 2);
    PaperSet set{};
    set.record = &record;
    set.origin_x = 10;
    set.origin_y = 20;
    set.angle = 0.5;
    set.scale_x = 2;
    set.scale_y = 3;
    set.face = 2;
    Mtx_Compose(&set.matrix, 10, 20, 0.5, 2, 3);
    ASSERT_EQ(PaperSet_WriteRecord(&set), 0);
    // The origin, angle and the two scales are five doubles at offsets 1720..1752. The face is one
    // byte at 1762, followed by the 128-byte matrix at 1763.
    EXPECT_EQ(At<double>(record, 1720), 10);
    EXPECT_EQ(At<double>(record, 1728), 20);
    EXPECT_EQ(At<double>(record, 1736), 0.5);
    EXPECT_EQ(At<double>(record, 1744), 2);
    EXPECT_EQ(At<double>(record, 1752), 3);
    EXPECT_EQ(At<uint8_t>(record, 1762), 2);
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&record) + 1763, &set.matrix, 128), 0);
    EXPECT_EQ(At<int16_t>(record, 1760), c.expect_1760);
    // WriteRecord must not touch the double at offset 1185.
    EXPECT_EQ(At<double>(record, 1158 + 27), 0);  // the committed copy is the caller's
    PaperSet back{};
    back.record = &record;
    // ReadRecord has to give back the matrix, the face and the origin that WriteRecord stored.
    ASSERT_EQ(PaperSet_ReadRecord(&back), 0);
    EXPECT_EQ(std::memcmp(&back.matrix, &set.matrix, 128), 0);
    EXPECT_EQ(back.face, 2);
    EXPECT_EQ(back.origin_y, 20);
  }
  // A null PaperSet makes WriteRecord return -1.
  EXPECT_EQ(PaperSet_WriteRecord(nullptr), -1);
}

TEST(PaperSet, AZeroScaleKeepsTheMatrixWhileTheValuesAreStored) {
  PaperSet set{};
  Mtx_Compose(&set.matrix, 1, 2, 0, 1, 1);
  const Mtx before = set.matrix;
  // No dialog: every field reads 0, the scales too.
  VekPrn_PaperSet_CalcMatTemp(0, &set, 1, 2, 3, 4, 5, 0);
  EXPECT_EQ(std::memcmp(&set.matrix, &before, 128), 0);
  EXPECT_EQ(set.scale_x, 0);
  VekPrn_PaperSet_CalcMatTemp(0, nullptr, 1, 2, 3, 4, 5, 6);  // a trace line, nothing else
}
