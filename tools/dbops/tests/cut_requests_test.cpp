// The requests of cut and pick as blocks on the pipe: against the real
// manager's request handler served in-process, and against a stand-in
// where a fault must be shown (a broken transport, a hostile length byte).
#include "tools/dbops/cut_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"
#include "tools/dbops/tests/manager_in_process.h"

namespace {

using F = FakeDbMan;

// The 42-byte region of a rectangle search: form 0, four doubles, zeros.
std::vector<uint8_t> RectRegion(double x, double y, double w, double h) {
  // The four doubles start at byte 2, after the form word left at 0.
  std::vector<uint8_t> r(kDbSearchConditionSize, 0);
  const double v[4] = {x, y, w, h};
  std::memcpy(r.data() + 2, v, sizeof v);
  return r;
}

using CutRequests = ManagerInProcessTest;

// Builds a kind 13 record on layer 1: the 4-byte head, the name padded with spaces to 16 bytes,
// zeros up to byte 60, then each member number as 4 bytes.
DrawDbBytes GroupRecord(const char* name, std::vector<int32_t> members) {
  DrawDbBytes r(4, 0);
  int16_t kind = 13, layer = 1;
  std::memcpy(r.data(), &kind, 2);
  std::memcpy(r.data() + 2, &layer, 2);
  std::string field(name);
  field.resize(16, ' ');
  r.insert(r.end(), field.begin(), field.end());
  r.resize(60, 0);
  for (int32_t m : members) {
    const auto* p = reinterpret_cast<const uint8_t*>(&m);
    r.insert(r.end(), p, p + 4);
  }
  return r;
}

}  // namespace

// 150 lines lie inside the rectangle at 10,10 of size 40 by 30, and one lies outside it. Codes 415
// and 421 hit all 150, while 422 hits only the outside one. The first hit comes with the search
// request and the other 149 in two 408 requests of at most 100 each.
TEST_F(CutRequests, RegionSearchesCarryTheAreaAndContinueAcrossBatches) {
  std::vector<DrawDbBytes> records;
  for (int i = 0; i < 150; ++i) records.push_back(ManagerTest_Line(20, 20 + 0.1 * i, 30, 20 + 0.1 * i));
  records.push_back(ManagerTest_Line(250, 30, 260, 30));  // the mirror image of the others' place
  const std::string path = Write("search.drw", records);
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  const std::vector<uint8_t> area = RectRegion(10, 10, 40, 30);
  struct Case {
    const char* name;
    int32_t (*search)(DBCB*, const void*);
    int16_t code;
    int hits;
  };
  for (const Case& c : {Case{"415", DB_SEARCH_REGION, 415, 150}, Case{"421", DB_SEARCH_REGION_ALT, 421, 150},
                        Case{"422 mirrored", DB_SEARCH_REGION_BACK, 422, 1}}) {
    const size_t before = host_->requests().size();
    std::vector<int32_t> hits;
    for (int32_t e = c.search(&dbcb, area.data()); e != -1; e = DB_SEARCH_NEXT(&dbcb)) {
      hits.push_back(e);
      // Guards against a search that never ends with -1.
      ASSERT_LE(hits.size(), 200u) << c.name;
    }
    EXPECT_EQ(static_cast<int>(hits.size()), c.hits) << c.name;
    const auto sent = host_->requests();
    const DbcalRequest& first = sent[before];
    EXPECT_EQ(first.code, c.code) << c.name;
    // The region's 42 bytes travel unchanged from byte 290 of the request.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&first) + 290, area.data(), area.size()), 0) << c.name;
    if (c.hits == 150) {
      EXPECT_EQ(hits.front(), 1);
      EXPECT_EQ(hits.back(), 150);
      // the first hit came with the search, the rest in batches of 100
      EXPECT_EQ(CodesSince(before), (std::vector<int16_t>{c.code, 408, 408})) << c.name;
    } else {
      EXPECT_EQ(hits, std::vector<int32_t>{151});
    }
  }
  // The back side's area search: three doubles, the hit at 314.
  const size_t before = host_->requests().size();
  EXPECT_EQ(DB_SEARCH_AREA_BACK(&dbcb, 45, 30, 5), 151);
  const DbcalRequest sent = host_->requests()[before];
  EXPECT_EQ(sent.code, 416);
  EXPECT_EQ(F::Get<double>(sent, 290), 45);
  EXPECT_EQ(F::Get<double>(sent, 298), 30);
  EXPECT_EQ(F::Get<double>(sent, 306), 5);
  // The one hit of the area search leaves nothing for the next request.
  EXPECT_EQ(DB_SEARCH_NEXT(&dbcb), -1);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
}

// A get with every output null still sends 1407 and returns 1 for none stored. After a put (1408),
// the same get reads the values back. The put carries its three doubles at 294, 302 and 310, and
// the count at 318.
TEST_F(CutRequests, ExtendedValuesAreAskedEvenWithoutOutputsAndReadBack) {
  const std::string path = Write("ext.drw", {ManagerTest_Line(0, 0, 1, 1)});
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  const size_t before = host_->requests().size();
  EXPECT_EQ(DB_GET_EXTVAL(&dbcb, 1, nullptr, nullptr, nullptr, nullptr), 1);  // none stored yet
  EXPECT_EQ(CodesSince(before), std::vector<int16_t>{1407});
  ASSERT_EQ(DB_PUT_EXTVAL(&dbcb, 1, 1.5, 7, 2.5, 3.5), 0);
  double a = 0, b = 0, c = 0;
  int32_t n = 0;
  ASSERT_EQ(DB_GET_EXTVAL(&dbcb, 1, &a, &n, &b, &c), 0);
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(b, 2.5);
  EXPECT_EQ(c, 3.5);
  const DbcalRequest put = host_->requests()[before + 1];
  EXPECT_EQ(put.code, 1408);
  EXPECT_EQ(F::Get<double>(put, 294), 1.5);
  EXPECT_EQ(F::Get<double>(put, 302), 2.5);
  EXPECT_EQ(F::Get<double>(put, 310), 3.5);
  EXPECT_EQ(F::Get<int32_t>(put, 318), 7);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
}

// Element 2 belongs to G1 (record 3) and G2 (record 4), while G3 holds only element 1. The walk
// therefore stops with -1 after record 4.
TEST_F(CutRequests, GroupsOfAnElementAreWalkedToTheEnd) {
  const std::string path = Write("groups.drw", {ManagerTest_Line(0, 0, 1, 1), ManagerTest_Line(2, 2, 3, 3),
                                                GroupRecord("G1", {1, 2}), GroupRecord("G2", {2}),
                                                GroupRecord("G3", {1})});
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  int32_t g = DB_GROUP_OF(&dbcb, 2);
  EXPECT_EQ(g, 3);
  g = DB_GROUP_NEXT(&dbcb, g);
  EXPECT_EQ(g, 4);
  EXPECT_EQ(DB_GROUP_NEXT(&dbcb, g), -1);
  const DbcalRequest next = host_->requests().back();
  EXPECT_EQ(F::Get<int32_t>(next, 290), 2);  // the element kept from 413
  EXPECT_EQ(F::Get<int32_t>(next, 294), 4);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
}

// Closing with an open bracket sends its end (302) before the close (2). A second open and close
// sends only 2, so the bracket state was cleared.
TEST_F(CutRequests, CloseEndsAnOpenBracketFirst) {
  const std::string path = Write("bracket.drw", {ManagerTest_Line(0, 0, 1, 1)});
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  const size_t before = host_->requests().size();
  ASSERT_EQ(DB_BRACKET_OPEN(&dbcb), 0);
  EXPECT_EQ(DB_BracketIsOpen(), 1);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  EXPECT_EQ(CodesSince(before), (std::vector<int16_t>{301, 302, 2}));
  EXPECT_EQ(DB_BracketIsOpen(), 0);
  // closed once: the next close sends no second end
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  const size_t again = host_->requests().size();
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  EXPECT_EQ(CodesSince(again), std::vector<int16_t>{2});
}

// With two lines already stored, the appended polyline is number 3. After DB_APPEND, DB_EOF gives
// 4. Stop() ends the manager so the file can be loaded directly, where the record is 10 bytes
// longer than the 48 bytes of points.
TEST_F(CutRequests, AppendedPolylineNumberIsTheStoredElementsNumber) {
  const std::string path = Write("append.drw", {ManagerTest_Line(0, 0, 1, 1), ManagerTest_Line(2, 2, 3, 3)});
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  const double points[6] = {0, 0, 10, 0, 10, 10};
  int32_t number = 0;
  ASSERT_EQ(VekDb_AppendData(&dbcb, &number, -1, 5, 6, 7, points, sizeof points), 0);
  EXPECT_EQ(number, 3);
  // the number DB_EOF gives before the element is finished is the same one
  ASSERT_EQ(DB_APPEND(&dbcb), 0);
  int32_t before_next = 0;
  DB_EOF(&dbcb, &before_next);
  EXPECT_EQ(before_next, 4);
  ASSERT_EQ(DB_CLOSE(&dbcb), 0);
  Stop();

  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  const std::string dump = DrawDb_DumpText(d);
  EXPECT_NE(dump.find("\n3 kind 6 (face polyline) layer 32767"), std::string::npos) << dump;
  const DrawDbBytes* r = DrawDb_Record(d, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->size(), 10u + sizeof points);
}

// Four doubles at header 34 are replaced and written back through DB_PUT_HEAD and DB_REWRITE. The
// rewrite's last request is 15, the position stays on element 1, and the header reads back moved.
TEST_F(CutRequests, RewriteGoesThroughTheParameterTransaction) {
  const std::string path = Write("rewrite.drw", {ManagerTest_Line(0, 0, 1, 1)});
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  ASSERT_EQ(DB_SEEK(&dbcb, 1), 0);
  uint8_t head[kDbHeadSize];
  ASSERT_EQ(DB_HEAD(&dbcb, head, nullptr), 0);
  const double moved[4] = {5, 6, 7, 8};
  std::memcpy(head + 34, moved, sizeof moved);
  ASSERT_EQ(DB_SEEK(&dbcb, 1), 0);
  ASSERT_EQ(DB_PUT_HEAD(&dbcb, head, 0), 0);
  ASSERT_EQ(DB_REWRITE(&dbcb), 0);
  EXPECT_EQ(host_->codes().back(), 15);
  int32_t at = 0;
  DB_EOF(&dbcb, &at);
  EXPECT_EQ(at, 1);  // finished in place: the position stays on it
  ASSERT_EQ(DB_SEEK(&dbcb, 1), 0);
  ASSERT_EQ(DB_HEAD(&dbcb, head, nullptr), 0);
  double back[4];
  std::memcpy(back, head + 34, sizeof back);
  EXPECT_EQ(std::vector<double>(back, back + 4), std::vector<double>(moved, moved + 4));
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
}

namespace {

// The element and length of each parameter packet the display list receives.
std::vector<std::pair<int32_t, int>> g_prm;
void RecordPrm(int32_t element, const uint8_t*, int length) { g_prm.push_back({element, length}); }

}  // namespace

// The stand-in answers a rewrite with a parameter packet before its reply,
// as the manager does on the monitor drawing; the packet reaches the
// display list.
TEST(CutRequestsFake, RewriteGathersParameterPackets) {
  DbTestRoot root;
  F fake([](const DbcalRequest& in) {
    DbcalRequest packet = in;
    packet.code = 0;
    packet.dbcb.data_end = 10;
    // 9 / 127 is 0 in integer division, so the packet names element 9, and data_end 10 gives
    // length 10.
    packet.dbcb.position = 9 + 9 / 127;
    return std::vector<DbcalRequest>{packet, in};
  });
  const DbDisplayOps ops{RecordPrm, nullptr, nullptr, nullptr};
  DbDisplay_SetOps(&ops);
  g_prm.clear();
  DBCB dbcb{};
  EXPECT_EQ(DB_REWRITE(&dbcb), 0);
  DbDisplay_SetOps(nullptr);
  EXPECT_EQ(g_prm, (std::vector<std::pair<int32_t, int>>{{9, 10}}));
}

TEST(CutRequestsFake, AFailedSearchIsMinusOneNotAnEarlierHit) {
  DbTestRoot root;
  auto fake = std::make_unique<F>([](const DbcalRequest& in) {
    DbcalRequest out = in;
    F::Set<int32_t>(out, 332, 1234);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  const std::vector<uint8_t> area = RectRegion(0, 0, 1, 1);
  EXPECT_EQ(DB_SEARCH_REGION(&dbcb, area.data()), 1234);
  fake.reset();  // the manager is gone
  for (auto search : {DB_SEARCH_REGION, DB_SEARCH_REGION_ALT, DB_SEARCH_REGION_BACK})
    EXPECT_EQ(search(&dbcb, area.data()), -1);
  EXPECT_EQ(DB_SEARCH_AREA_BACK(&dbcb, 0, 0, 1), -1);
  EXPECT_EQ(DB_GROUP_OF(&dbcb, 1), -1);
  EXPECT_EQ(DB_GET_EXTVAL(&dbcb, 1, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(CutRequestsFake, ALayerNameLongerThanItsFieldStopsAt16Bytes) {
  DbTestRoot root;
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    F::Set<int16_t>(out, 290, 1);
    uint8_t* name = reinterpret_cast<uint8_t*>(&out) + 292;
    name[0] = 200;
    std::memset(name + 1, 'N', 200);
    F::Set<int32_t>(out, 309, 11);
    F::Set<int16_t>(out, 391, 22);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  DbLayerDef layer;
  std::memset(&layer, 0x5A, sizeof layer);
  ASSERT_EQ(DB_GET_LAYER(&dbcb, 1, &layer), 0);
  EXPECT_EQ(layer.state, 1);
  EXPECT_EQ(std::string(layer.name), std::string(16, 'N'));
  EXPECT_EQ(layer.words[1], 22);
  EXPECT_EQ(fake.requests().at(0).code, 56);
  EXPECT_EQ(F::Get<int16_t>(fake.requests().at(0), 290), 1);
}
