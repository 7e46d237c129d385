#include "raster/plan/passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"

namespace {

void SetDouble(RasterJob* job, size_t offset, double value) {
  std::memcpy(reinterpret_cast<char*>(&job->record) + offset, &value, sizeof value);
}

RasterJob Target(long width, long height, int bits, int mode, double radians = 0) {
  RasterJob job;
  job.targetWidth = width, job.targetHeight = height, job.bitCount = static_cast<uint16_t>(bits);
  job.resolution = 11811;
  job.colourMode = mode;
  SetDouble(&job, 1736, radians);
  SetDouble(&job, 1744, 1.0);
  return job;
}

}  // namespace

TEST(RastPlanPassSize, SpreadOverTheProcessorsAndCutToMemory) {
  // 24-bit rows of 1024 pixels are 3 KB each: k = 3 x height.
  struct Case {
    DWORD cpus;
    long height;
    unsigned long long memory;
    long expected;
  };
  const Case cases[] = {
      {1, 13076, 1ull << 40, 19614},  // exactly two passes' worth
      {2, 13076, 1ull << 40, 19614},  // one round of two
      {8, 13076, 1ull << 40, 4904},   // one round of eight: 39228 / 8, up
      {2, 13077, 1ull << 40, 9808},   // 3 KB past the multiple: two rounds of two
      {1, 1, 1ull << 40, 3},
      {8, 1, 1ull << 40, 1},
      {1, 13076, 32ull << 20, 9830},  // three tenths of 32 MiB
      {2, 13076, 64ull << 20, 9830},  // the same per processor
  };
  for (const Case& c : cases) {
    Kernel_ScopedProcessorCount cpus(c.cpus);
    Kernel_ScopedPhysicalMemory memory(c.memory);
    long device_kb = 0;
    EXPECT_EQ(RastPlan_PassSize(Target(1024, c.height, 24, 3), 11811, &device_kb), c.expected)
        << c.cpus << " processors, height " << c.height << ", memory " << c.memory;
    EXPECT_EQ(device_kb, 3 * c.height);
  }
}

TEST(RastPlanPassSize, CmykMeasuresAtDeviceResolutionAndConvertsBack) {
  Kernel_ScopedProcessorCount cpus(1);
  Kernel_ScopedPhysicalMemory memory(1ull << 40);
  // Device at twice the target resolution, 24 bits: k' = round(4 x k / 3).
  RasterJob job = Target(1024, 4904, 24, 2);  // k = 14712, k' = 19616
  long device_kb = 0;
  EXPECT_EQ(RastPlan_PassSize(job, 23622, &device_kb), 7356);  // half of k', in target kilobytes
  EXPECT_EQ(device_kb, 19616);
}

TEST(RastPlanPasses, NothingToRasterFailsWithoutDividing) {
  for (const auto& [w, h, bits] : {std::tuple{0L, 10L, 24}, std::tuple{10L, 0L, 24}, std::tuple{10L, 10L, 0}}) {
    for (double angle : {0.0, M_PI / 2, 0.5}) {
      RasterJob job = Target(w, h, bits, 1, angle);
      job.pass = 1;
      EXPECT_FALSE(RastPlan_Passes(&job, 100)) << w << " x " << h << " x " << bits << " at " << angle;
      EXPECT_EQ(job.totalPasses, 0);
    }
  }
}

TEST(RastPlanPasses, BandsPerRotationCode) {
  // 8 bits across 1024 pixels: a pass of 29 KB is 30 pixels long; 100
  // pixels make four passes, the last 10 long.
  struct Case {
    double angle;
    int mode;
    long pass;
    long start, length;  // along the cut direction
  };
  const Case cases[] = {
      {0, 3, 1, 0, 30},           {0, 3, 4, 90, 10},  // columns from the near side
      {M_PI, 3, 1, 70, 30},       {M_PI, 3, 4, 0, 10},  // from the far side
      {3 * M_PI / 2, 3, 1, 0, 30}, {3 * M_PI / 2, 3, 4, 90, 10},  // rows from the bottom
      {M_PI / 2, 3, 1, 70, 30},   {M_PI / 2, 3, 4, 0, 10},  // rows from the top
      // RGB: two pixels more, at the far end or before the start, within the target.
      {0, 1, 2, 30, 32},          {0, 1, 4, 90, 10},
      {M_PI, 1, 2, 38, 32},       {M_PI, 1, 4, 0, 10},
      {M_PI / 2, 1, 1, 68, 32},   {3 * M_PI / 2, 1, 3, 60, 32},
  };
  for (const Case& c : cases) {
    const int code = RastPlan_RotationCode(c.angle);
    const bool columns = code == 1 || code == 3;
    RasterJob job = Target(columns ? 100 : 1024, columns ? 1024 : 100, 8, c.mode, c.angle);
    job.originX = 1000, job.originY = 2000;
    job.pass = static_cast<int32_t>(c.pass);
    ASSERT_TRUE(RastPlan_Passes(&job, 29)) << code << " pass " << c.pass;
    EXPECT_EQ(job.totalPasses, 4);
    EXPECT_EQ(columns ? job.passWidth : job.passHeight, 30);
    EXPECT_EQ(columns ? job.passHeight : job.passWidth, 1024);
    const std::string at = "code " + std::to_string(code) + " mode " + std::to_string(c.mode) + " pass " + std::to_string(c.pass);
    EXPECT_EQ(columns ? job.originX - 1000 : job.originY - 2000, c.start) << at;
    EXPECT_EQ(columns ? job.targetWidth : job.targetHeight, c.length) << at;
    EXPECT_EQ(columns ? job.originY : job.originX, columns ? 2000 : 1000) << at;
    EXPECT_EQ(columns ? job.targetHeight : job.targetWidth, 1024) << at;
  }
}

TEST(RastPlanPasses, TheImageRectangleIsCutToTheBand) {
  RasterJob job = Target(100, 1024, 8, 3);
  job.imageX = 20, job.imageWidth = 30, job.imageY = 5, job.imageHeight = 50;
  job.pass = 2;  // columns 30 to 59
  ASSERT_TRUE(RastPlan_Passes(&job, 29));
  EXPECT_EQ(job.imageX, 0);
  EXPECT_EQ(job.imageWidth, 20);
  EXPECT_EQ(job.imageY, 5);
  EXPECT_EQ(job.imageHeight, 50);

  job = Target(100, 1024, 8, 3);
  job.imageX = 20, job.imageWidth = 30, job.imageY = 5, job.imageHeight = 50;
  job.pass = 4;  // columns 90 to 99: the image lies before it
  ASSERT_TRUE(RastPlan_Passes(&job, 29));
  EXPECT_EQ(job.imageWidth, 0);
  EXPECT_EQ(job.imageHeight, 0);
}

TEST(RastPlanPasses, PassesBeyondTheTotalOtherAnglesAndNoBands) {
  RasterJob job = Target(100, 1024, 8, 1);
  job.pass = 5;
  EXPECT_FALSE(RastPlan_Passes(&job, 29));
  EXPECT_EQ(job.totalPasses, 0);
  EXPECT_EQ(job.passWidth, 0);
  EXPECT_EQ(job.passHeight, 0);

  // 30 degrees: one pass of the whole target, however small the pass size.
  job = Target(100, 1024, 8, 1, M_PI / 6);
  job.pass = 1;
  ASSERT_TRUE(RastPlan_Passes(&job, 1));
  EXPECT_EQ(job.totalPasses, 1);
  EXPECT_EQ(job.targetWidth, 100);
  EXPECT_EQ(job.targetHeight, 1024);
  job.pass = 2;
  EXPECT_FALSE(RastPlan_Passes(&job, 1));

  // Pass 0: the total is planned, the target left whole.
  job = Target(100, 1024, 8, 1);
  job.pass = 0;
  ASSERT_TRUE(RastPlan_Passes(&job, 29));
  EXPECT_EQ(job.totalPasses, 4);
  EXPECT_EQ(job.targetWidth, 100);
  EXPECT_EQ(job.originX, 0);
}

TEST(RastPlanPasses, RotationCodes) {
  const std::pair<double, int> cases[] = {{0, 1},          {0.000009, 1},        {M_PI / 2, 2}, {M_PI, 3},
                                          {3 * M_PI / 2, 4}, {M_PI / 2 + 0.0001, 0}, {M_PI / 4, 0}, {2 * M_PI, 0}};
  for (const auto& [angle, code] : cases) EXPECT_EQ(RastPlan_RotationCode(angle), code) << angle;
}
