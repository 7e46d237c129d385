// The real client against the real request handler, served in-process over
// the manager's pipe: large elements are stored whole or refused whole, and
// the monitor drawing's display list gets what was stored.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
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

// Texts written by the client's writers (header, then the text as data with
// its i16 length in front) are records the readers understand: base line
// and angle, the length at the end of the fixed part, the text behind it;
// and the client reads the same text back after DB_HEAD.
TEST_F(DbsvClientTest, TextsWrittenByTheClientKeepLengthAndText) {
  const std::string path = Path("texts.drw");
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);
  int32_t text = 0;
  ASSERT_EQ(VekDb_PutText(&db, &text, 3, 2.5, 30.0, 1, 2, 11, 2, "図面ABC"), 0);
  // A circled text through the header path, its text as a data string.
  uint8_t head[136] = {};
  const int16_t circled[5] = {8, 1, 1, 3, 2};
  const double centre_angle[3] = {5, 6, 45};
  std::memcpy(head, circled, sizeof circled);
  std::memcpy(head + 18, centre_angle, sizeof centre_angle);
  ASSERT_EQ(DB_APPEND(&db), 0);
  ASSERT_EQ(DB_PUT_HEAD(&db, head, 0), 0);
  ASSERT_EQ(VekDb_WriteDataString(&db, "Q7"), 0);
  ASSERT_EQ(DB_NEXT(&db), 0);
  // A header with no data at all still gives a whole fixed part.
  ASSERT_EQ(DB_APPEND(&db), 0);
  ASSERT_EQ(DB_PUT_HEAD(&db, head, 0), 0);
  ASSERT_EQ(DB_NEXT(&db), 0);

  ASSERT_EQ(DB_SEEK(&db, text), 0);
  uint8_t read_head[136] = {};
  ASSERT_EQ(DB_HEAD(&db, read_head, nullptr), 0);
  char back[64] = {};
  ASSERT_EQ(VekDb_ReadDataString(&db, back, sizeof back), 0);
  EXPECT_STREQ(back, "図面ABC");
  ASSERT_EQ(DB_SEEK(&db, text + 1), 0);
  ASSERT_EQ(DB_HEAD(&db, read_head, nullptr), 0);
  ASSERT_EQ(VekDb_ReadDataString(&db, back, sizeof back), 0);
  EXPECT_STREQ(back, "Q7");
  EXPECT_EQ(DB_CLOSE(&db), 0);

  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  ASSERT_EQ(DrawDb_ElementCount(d), 3);
  const std::string jtext = "図面ABC";
  const DrawDbBytes& r7 = *DrawDb_Record(d, text);
  ASSERT_EQ(r7.size(), 50 + jtext.size());
  double base[5] = {};
  std::memcpy(base, r7.data() + 8, sizeof base);
  EXPECT_EQ(std::vector<double>(base, base + 5), (std::vector<double>{1, 2, 11, 2, 30}));
  int16_t length = 0;
  ASSERT_TRUE(DrawDb_RecI16(r7, 48, &length));
  EXPECT_EQ(length, static_cast<int16_t>(jtext.size()));
  EXPECT_EQ(std::string(r7.begin() + 50, r7.end()), jtext);

  const DrawDbBytes& r8 = *DrawDb_Record(d, text + 1);
  ASSERT_EQ(r8.size(), 36u);
  ASSERT_TRUE(DrawDb_RecI16(r8, 32, &length));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(std::string(r8.begin() + 34, r8.end()), "Q7");
  double angle = 0;
  std::memcpy(&angle, r8.data() + 24, 8);
  EXPECT_EQ(angle, 45);
  const DrawDbBytes& empty = *DrawDb_Record(d, text + 2);
  ASSERT_EQ(empty.size(), 34u);
  ASSERT_TRUE(DrawDb_RecI16(empty, 32, &length));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(DrawDb_CheckConsistency(d), "");
}

// Rectangle B put through the manager is in the header block (where the
// spooler reads a drawing's extents) as well as in the rectangle request;
// one written into the block is the rectangle the request answers.
TEST_F(DbsvClientTest, RectangleBIsKeptInTheHeaderBlock) {
  const std::string path = Path("rectb.drw");
  DBCB db{};
  ASSERT_EQ(DB_OPEN(&db, path.c_str()), 0);  // a new drawing: the client writes the template block
  const double paper[4] = {0, 0, 297, 210};
  ASSERT_EQ(DB_PUT_HEADRECT_B(&db, paper), 0);
  double block[4] = {};
  ASSERT_EQ(DB_READ_HEADBLOCK(&db, 82, block, sizeof block), 0);
  EXPECT_EQ(std::vector<double>(block, block + 4), std::vector<double>(paper, paper + 4));

  const double written[4] = {10, 20, 430, 317};
  ASSERT_EQ(DB_WRITE_HEADBLOCK(&db, 82, written, sizeof written), 0);
  double got[4] = {};
  ASSERT_EQ(DB_GET_HEADRECT_B(&db, got), 0);
  EXPECT_EQ(std::vector<double>(got, got + 4), std::vector<double>(written, written + 4));
  EXPECT_EQ(DB_CLOSE(&db), 0);

  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DrawDb_HeaderF64(d, 82 + 8 * i), written[i]) << i;
    EXPECT_EQ(+d.items.rect_b[i], written[i]) << i;
  }
}

}  // namespace
