// Selection and clipping through the manager's request handler: the sample
// cut by R, C and P gives the table of known results; outlines of regions
// are never taken.
#include <gtest/gtest.h>

#include <string>

#include "tools/cut/tests/cut_run.h"
#include "tools/dbops/cut_requests.h"
#include "tools/dbops/tests/manager_in_process.h"

namespace {

using CutSelectClip = ManagerInProcessTest;
using namespace cuttest;

}  // namespace

TEST_F(CutSelectClip, SampleCutByItsThreeRegionsGivesTheTable) {
  const std::string sample = Path("CUTPICK.DRW");
  std::string error;
  ASSERT_TRUE(CutSample_Write(sample, &error)) << error;
  DBCB monitor{};
  ASSERT_EQ(DB_OPEN(&monitor, sample.c_str()), 0);
  CutWorkStore store;
  for (int which = 0; which < 3; ++which) EXPECT_GT(MakeRegion(&store, &monitor, SampleRegion(which), 150000), 0);
  EXPECT_EQ(store.GroupCount(), 3);
  const std::string result = Path("CUTPICK.C01");
  EXPECT_GT(ClipMarked(&store, &monitor, result, false), 0);
  EXPECT_EQ(DB_CLOSE(&monitor), 0);
  Stop();
  ExpectSampleResults(result);
}

TEST_F(CutSelectClip, OutlinesOfRegionsAreNeverTaken) {
  const std::string path = Write("outlines.drw", {ManagerTest_Line(0, 5, 100, 5)});
  DBCB monitor{};
  ASSERT_EQ(DB_OPEN(&monitor, path.c_str()), 0);
  CutWorkStore store;
  ASSERT_EQ(MakeRegion(&store, &monitor, {CutRegion_Rect(10, 0, 20, 10)}, 150000), 1);
  CutRegion outline;
  ASSERT_TRUE(store.ReadRecord(1, 1, &outline));
  ASSERT_GT(outline.outline, 1);
  // A second rectangle and a polygon over the first one's outline: their
  // searches return it, and neither takes it; each takes the line again
  // (held by the first region, so not added twice).
  ASSERT_EQ(MakeRegion(&store, &monitor, {CutRegion_Rect(5, -5, 30, 20)}, 150000), 1);
  ASSERT_EQ(MakeRegion(&store, &monitor,
                       {CutRegion_Edge(5, -5, 40, -5), CutRegion_Edge(40, -5, 40, 15), CutRegion_Edge(40, 15, 5, -5)},
                       150000),
            1);
  EXPECT_EQ(store.GroupCount(), 3);
  EXPECT_EQ(store.ElementCount(), 1);
  EXPECT_EQ(store.Element(1), 1);
  EXPECT_FALSE(CutSel_BoxHit(store, &monitor, outline.outline, CutRegion_Rect(0, 0, 100, 100)));
  // Clipped by mistake, it would write nothing.
  DBCB result{};
  const std::string out = Path("outlines.C01");
  ASSERT_EQ(DB_OPEN(&result, out.c_str()), 0);
  CutClipWork work;
  EXPECT_EQ(CutClip_Element(&store, &monitor, outline.outline, &result, 150000, &work), 0);
  EXPECT_EQ(CutClip_Element(&store, &monitor, 1, &result, 150000, &work), 1);
  EXPECT_EQ(DB_CLOSE(&result), 0);
  EXPECT_EQ(DB_CLOSE(&monitor), 0);
}

TEST_F(CutSelectClip, EveryPartCarriesTheSourcesExtendedValues) {
  // A line through two rectangles is cut into two parts; the second line has
  // no extended values and its part gets none.
  const std::string path =
      Write("extparts.drw", {ManagerTest_Line(0, 5, 100, 5), ManagerTest_Line(0, 7, 100, 7)},
            [](DrawDbDrawing* d) { DrawDb_SetExtValue(d, 1, 1.5, 4, 2.5, 3.0); });
  DBCB monitor{};
  ASSERT_EQ(DB_OPEN(&monitor, path.c_str()), 0);
  CutWorkStore store;
  ASSERT_EQ(MakeRegion(&store, &monitor, {CutRegion_Rect(10, 0, 20, 10)}, 150000), 2);
  ASSERT_EQ(MakeRegion(&store, &monitor, {CutRegion_Rect(50, 0, 20, 6)}, 150000), 1);
  DBCB result{};
  ASSERT_EQ(DB_OPEN(&result, Path("extparts.C01").c_str()), 0);
  CutClipWork work;
  ASSERT_EQ(CutClip_Element(&store, &monitor, 1, &result, 150000, &work), 2);
  ASSERT_EQ(CutClip_Element(&store, &monitor, 2, &result, 150000, &work), 1);
  for (int32_t part : {1, 2}) {
    double a = 0, b = 0, c = 0;
    int32_t n = 0;
    ASSERT_EQ(DB_GET_EXTVAL(&result, part, &a, &n, &b, &c), 0) << part;
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(b, 2.5);
    EXPECT_EQ(c, 3.0);
  }
  EXPECT_EQ(DB_GET_EXTVAL(&result, 3, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(DB_CLOSE(&result), 0);
  EXPECT_EQ(DB_CLOSE(&monitor), 0);
}
