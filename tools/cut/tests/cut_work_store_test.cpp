// The work tables: page boundaries, the bounds every table guards, marked
// elements held once across regions, and the merge of crossing parameters.
#include "tools/cut/cut_work_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A store with one open group (a region made of one rectangle record).
std::unique_ptr<CutWorkStore> StoreWithGroup(const CutStoreSizes& sizes = kCutStoreSizes) {
  // Opens group 1 with one rectangle record, so elements can be added to it at once.
  auto store = std::make_unique<CutWorkStore>(sizes);
  EXPECT_TRUE(store->AddRecord(true, CutRegion_Rect(0, 0, 1, 1)));
  return store;
}

}  // namespace

TEST(CutWorkStore, RecordsAndElementsMoveOntoTheirPagesAtTheBoundaries) {
  auto store = std::make_unique<CutWorkStore>();
  // 300 records fill page 0 exactly. The 301st record, added below, is the first on page 1.
  for (int n = 1; n <= 300; ++n) ASSERT_TRUE(store->AddRecord(n == 1, CutRegion_Edge(n, 0, n + 1, 0)));
  EXPECT_FALSE(store->RecordPageTaken());
  ASSERT_TRUE(store->AddRecord(false, CutRegion_Edge(301, 0, 302, 0)));
  EXPECT_TRUE(store->RecordPageTaken());
  EXPECT_EQ(CutWorkStore::RecordPageOf(300), 0);
  EXPECT_EQ(CutWorkStore::RecordPageOf(301), 1);
  CutRegion back;
  // Reading group 1, record 301 must give the edge that starts at x = 301, which proves the record
  // on the new page is the one that was written.
  ASSERT_TRUE(store->ReadRecord(1, 301, &back));
  EXPECT_EQ(back.v[0], 301);

  // Element page 0 holds 400 entries, so element 401 starts page 1.
  for (int i = 1; i <= 400; ++i) ASSERT_TRUE(store->AddElement(i == 1, 1000 + i));
  EXPECT_FALSE(store->ElementPagesTaken());
  ASSERT_TRUE(store->AddElement(false, 1401));
  EXPECT_TRUE(store->ElementPagesTaken());
  for (int i = 402; i <= 8593; ++i) ASSERT_TRUE(store->AddElement(false, 1000 + i));
  struct Case {
    int index, page;
  };
  // Page 1 runs from 401 to 8592, which is 8192 entries, so 8593 starts page 2. Both sides of each
  // boundary are checked, and the value read back must match the value written.
  for (Case c : {Case{400, 0}, Case{401, 1}, Case{8592, 1}, Case{8593, 2}}) {
    EXPECT_EQ(CutWorkStore::ElementPageOf(c.index), c.page) << c.index;
    EXPECT_EQ(store->Element(c.index), 1000 + c.index) << c.index;
  }
  // Clear releases the pages and the groups together.
  store->Clear();
  EXPECT_FALSE(store->RecordPageTaken());
  EXPECT_FALSE(store->ElementPagesTaken());
  EXPECT_EQ(store->GroupCount(), 0);
}

TEST(CutWorkStore, TheElementPastTheListIsRefusedWithTheCountsUnchanged) {
  auto store = StoreWithGroup();
  // 16784 elements fill the list. The refused 16785th must leave the store's count, the group's
  // count and the last entry unchanged.
  for (int i = 1; i <= 16784; ++i) ASSERT_TRUE(store->AddElement(i == 1, i));
  EXPECT_FALSE(store->AddElement(false, 16785));
  EXPECT_EQ(store->ElementCount(), 16784);
  EXPECT_EQ(store->Group(1).element_count, 16784);
  EXPECT_EQ(store->Element(16784), 16784);
}

TEST(CutWorkStore, AnElementOfAnEarlierRegionIsHeldOnceAndOutlivesALaterOne) {
  CutWorkStore store;
  ASSERT_TRUE(store.AddRecord(true, CutRegion_Rect(0, 0, 10, 10)));
  // Region 1 marks elements 7 and 8, and region 2 marks 9.
  ASSERT_TRUE(store.AddElement(true, 7));
  ASSERT_TRUE(store.AddElement(false, 8));
  ASSERT_TRUE(store.AddRecord(true, CutRegion_Circle(50, 50, 5)));
  ASSERT_TRUE(store.AddElement(true, 9));
  ASSERT_TRUE(store.AddRecord(true, CutRegion_Rect(5, 5, 10, 10)));
  ASSERT_TRUE(store.AddElement(true, 7));  // region 1 holds it: skipped, success
  ASSERT_TRUE(store.AddElement(false, 10));
  // The store holds 7, 8, 9 and 10: the repeated 7 is not stored again, so region 3 counts only
  // 10.
  EXPECT_EQ(store.ElementCount(), 4);
  EXPECT_EQ(store.Group(3).element_count, 1);

  // Removing region 3 drops its record and its element 10, but not 7, which belongs to region 1.
  store.RemoveLastGroup();
  EXPECT_EQ(store.ElementCount(), 3);
  EXPECT_EQ(store.RecordCount(), 2);
  EXPECT_EQ(store.Element(1), 7);
  // 10 went with region 3, so a new region marks it again; 7 stays skipped.
  ASSERT_TRUE(store.AddRecord(true, CutRegion_Rect(5, 5, 10, 10)));
  ASSERT_TRUE(store.AddElement(true, 10));
  ASSERT_TRUE(store.AddElement(false, 7));
  EXPECT_EQ(store.ElementCount(), 4);
  EXPECT_EQ(store.Element(4), 10);
}

TEST(CutWorkStore, EveryTableRefusesTheAddPastItsCapacityUnchanged) {
  struct Case {
    const char* name;
    CutStoreSizes sizes;
  };
  for (const Case& c : {Case{"cut", kCutStoreSizes}, Case{"pick", kPickStoreSizes}}) {
    CutWorkStore groups(c.sizes);
    // OpenGroup is called groups - 1 times, and the AddRecord with true opens the last group.
    // After that, both a new region and OpenGroup must be refused.
    for (int g = 1; g < c.sizes.groups; ++g) ASSERT_TRUE(groups.OpenGroup()) << c.name;
    ASSERT_TRUE(groups.AddRecord(true, CutRegion_Circle(0, 0, 1))) << c.name;
    EXPECT_FALSE(groups.AddRecord(true, CutRegion_Circle(0, 0, 1))) << c.name;
    EXPECT_FALSE(groups.OpenGroup()) << c.name;
    EXPECT_EQ(groups.GroupCount(), c.sizes.groups) << c.name;
    EXPECT_EQ(groups.RecordCount(), 1) << c.name;

    CutWorkStore records(c.sizes);
    // Fills every record slot of one group. After that, neither continuing the group nor opening a
    // new one may add a record.
    for (int n = 1; n <= c.sizes.records; ++n) ASSERT_TRUE(records.AddRecord(n == 1, CutRegion_Edge(n, 0, 0, 0)));
    EXPECT_FALSE(records.AddRecord(false, CutRegion_Edge(0, 0, 0, 0))) << c.name;
    EXPECT_FALSE(records.AddRecord(true, CutRegion_Edge(0, 0, 0, 0))) << c.name;
    EXPECT_EQ(records.RecordCount(), c.sizes.records) << c.name;
    EXPECT_EQ(records.GroupCount(), 1) << c.name;
    EXPECT_EQ(records.Group(1).record_count, c.sizes.records) << c.name;

    CutWorkStore vertices(c.sizes);
    // Vertex i is stored as (i, -i), so the last one read back can be checked by its x.
    for (int i = 1; i <= c.sizes.vertices; ++i) ASSERT_TRUE(vertices.AppendVertex(i, -i));
    EXPECT_FALSE(vertices.AppendVertex(0, 0)) << c.name;
    EXPECT_EQ(vertices.VertexCount(), c.sizes.vertices) << c.name;
    EXPECT_EQ(vertices.Vertex(c.sizes.vertices).x, c.sizes.vertices) << c.name;
  }
  // Without a region there is nothing to add a record or an element to.
  CutWorkStore empty;
  EXPECT_FALSE(empty.AddRecord(false, CutRegion_Circle(0, 0, 1)));
  EXPECT_FALSE(empty.AddElement(true, 1));
  EXPECT_EQ(empty.ElementCount(), 0);
}

TEST(CutWorkStore, OutlineNumbersAreKnownUntilTheirRegionGoes) {
  CutWorkStore store;
  CutRegion rect = CutRegion_Rect(0, 0, 10, 10);
  // Outline numbers come from the records' outline field, whether set when the record is added or
  // later by a rewrite.
  rect.outline = 41;
  ASSERT_TRUE(store.AddRecord(true, rect));
  CutRegion edge = CutRegion_Edge(0, 0, 5, 5);
  ASSERT_TRUE(store.AddRecord(true, edge));
  edge.outline = 42;
  // Record 1 of group 2 is rewritten in place so that it carries outline 42.
  ASSERT_TRUE(store.RewriteRecord(2, 1, edge));
  EXPECT_TRUE(store.IsOutline(41));
  EXPECT_TRUE(store.IsOutline(42));
  EXPECT_FALSE(store.IsOutline(43));
  // 0 is never reported as an outline number.
  EXPECT_FALSE(store.IsOutline(0));
  store.RemoveLastGroup();
  EXPECT_FALSE(store.IsOutline(42));
}

TEST(CutParamList, NearAndEqualParametersMergeAndNaNNeverEnters) {
  struct Case {
    const char* name;
    double length;
    std::vector<double> in, out;
  };
  // The merge tolerance is 0.01 mm of the piece's length. On 100 mm, parameters 0.00005 apart
  // (0.005 mm) merge and the first is kept, while parameters 0.0002 apart (0.02 mm) stay separate.
  // The output comes back sorted.
  const Case cases[] = {
      // 0.005 mm apart on a 100 mm piece: one stays, the first.
      {"0.005 mm", 100, {0.5, 0.50005, 1, 0}, {0, 0.5, 1}},
      {"0.02 mm", 100, {0.5, 0.5002}, {0.5, 0.5002}},
      // a corner met by two edges gives the same parameter twice
      {"equal", 10, {0.3, 0.3, 0}, {0, 0.3}},
      // each within 0.01 mm of the kept one, not only of its neighbour
      {"chain", 100, {0.1, 0.10006, 0.1 + 0.00012}, {0.1, 0.1 + 0.00012}},
  };
  // In the chain case, 0.10012 is 0.012 mm from the kept 0.1, so it survives even though it is
  // only 0.006 mm from 0.10006, which was merged away.
  for (const Case& c : cases) {
    CutParamList list;
    list.Start(c.length);
    for (double t : c.in) ASSERT_TRUE(list.Add(t));
    list.SortMerge();
    std::vector<double> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.At(i));
    EXPECT_EQ(got, c.out) << c.name;
  }
  CutParamList list;
  list.Start(1);
  // NaN and infinity are both refused and leave the list empty.
  EXPECT_FALSE(list.Add(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(list.Add(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(list.Count(), 0);
}
