// The real client against the real request handler, served in-process over
// the manager's pipe: large elements are stored whole or refused whole, and
// the monitor drawing's display list gets what was stored.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "toolframe/db_display.h"
#include "toolframe/pdbdb.h"
#include "toolframe/tests/db_test_root.h"

namespace {

std::vector<std::pair<int32_t, int>>* g_prms = nullptr;

const DbDisplayOps kPrmLog = {
    [](int32_t e, const uint8_t*, int n) { g_prms->push_back({e, n}); },
    nullptr,
    nullptr,
    nullptr,
};

class DbsvClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = Dbsv_Create();
    fake_ = DbsvServeInProcess(server_);
    ASSERT_TRUE(fake_->ok());
    g_prms = &prms_;
    DbDisplay_SetOps(&kPrmLog);
  }
  void TearDown() override {
    DbDisplay_SetOps(nullptr);
    g_prms = nullptr;
    fake_.reset();
    Dbsv_Destroy(server_);
  }
  std::string Path(const char* name) { return root_.dir() + "/" + name; }
  // The record lengths of the drawing on disk, in element order.
  static std::vector<size_t> RecordSizes(const std::string& path) {
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << error;
    std::vector<size_t> sizes;
    for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) sizes.push_back(DrawDb_Record(d, n)->size());
    return sizes;
  }

  DbTestRoot root_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> fake_;
  std::vector<std::pair<int32_t, int>> prms_;
};

// A polyline of 2100 points (a 33610-byte record) on the drawing held under
// "*": stored, answered with its number, and whole in the display list.
TEST_F(DbsvClientTest, LargePolylineOnTheMonitorDrawing) {
  const std::string path = Path("mon.drw");
  DBCB owner{}, monitor{};
  ASSERT_EQ(DB_OPEN_TAGGED(&owner, path.c_str(), 77), 0);
  ASSERT_EQ(DB_OPEN(&monitor, "*"), 0);
  ASSERT_EQ(DB_IsMonitorDb(&monitor), 1);
  std::vector<double> points(2 * 2100);
  for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<double>(i);
  int32_t number = 0;
  ASSERT_EQ(VekDb_PutPolyline(&monitor, &number, 1, 0, 0, 0, points.data(),
                              static_cast<int>(points.size() * sizeof(double))),
            0);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(prms_.size(), 1u);
  EXPECT_EQ(prms_[0].first, 1);
  EXPECT_EQ(prms_[0].second, 10 + 2100 * 16);
  EXPECT_EQ(DB_CLOSE(&monitor), 0);
  EXPECT_EQ(DB_CLOSE_TAGGED(&owner), 0);
  EXPECT_EQ(RecordSizes(path), std::vector<size_t>{10 + 2100 * 16});
}

// Element sizes around the 16-bit limits, raw and through the header path:
// stored whole, or refused whole with no element number and nothing stored.
TEST_F(DbsvClientTest, ElementsAreStoredWholeOrRefusedWhole) {
  const std::string path = Path("sizes.drw");
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);
  struct Case {
    std::vector<int> pieces;  // DB_WRITE_DATA calls of one element
    bool header;              // through DB_PUT_HEAD (a polyline: 10 fixed bytes)
    size_t stored;            // record length, 0 refused
  } cases[] = {
      {{32767}, false, 32767}, {{32768}, false, 32768}, {{65535}, false, 65535},
      {{65536}, false, 0},     {{65535, 1}, false, 0},  {{60000, 5536}, false, 0},
      {{32767}, true, 32777},  {{32768}, true, 32778},  {{65525}, true, 65535},
      {{65526}, true, 0},      {{65535}, true, 0},      {{65536}, true, 0},
  };
  std::vector<size_t> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pieces[0] << (c.header ? " header" : " raw"));
    int total = 0;
    for (int n : c.pieces) total += n;
    std::vector<uint8_t> data(static_cast<size_t>(total), 0x5A);
    int16_t kind = 14;  // opaque: any length from its fixed part on
    std::memcpy(data.data(), &kind, 2);
    int32_t number = 0;
    int rc = 0;
    if (c.header) {
      rc = VekDb_PutPolyline(&db, &number, 1, 0, 0, 0, reinterpret_cast<const double*>(data.data()), total);
    } else {
      ASSERT_EQ(DB_APPEND(&db), 0);
      int at = 0;
      for (int n : c.pieces) {
        if (DB_WRITE_DATA(&db, data.data() + at, n) != 0) rc = -1;
        at += n;
      }
      if (rc == 0) rc = DB_NEXT(&db);
      if (rc == 0) {
        DB_EOF(&db, &number);
        number -= 1;
      } else {
        number = -1;
      }
    }
    if (c.stored) {
      EXPECT_EQ(rc, 0);
      expected.push_back(c.stored);
      EXPECT_EQ(number, static_cast<int32_t>(expected.size()));
    } else {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(number, -1);
    }
  }
  EXPECT_EQ(DB_CLOSE(&db), 0);
  EXPECT_EQ(RecordSizes(path), expected);
}

}  // namespace
