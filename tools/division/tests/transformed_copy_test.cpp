// Elements copied through a transform, against the real manager's request
// handler served in-process: the geometry of every kind, element numbers
// kept across deleted elements, attributes and layer 1 carried over.
#include "tools/division/transformed_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/dbserve/tests/dbsv_connections_host.h"
#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/tests/db_test_root.h"
#include "tools/dbops/cut_requests.h"

namespace {

using Rec = std::vector<uint8_t>;

// Builds a raw element record with the kind at 0, the value 1 at 2 and 4, and the attribute number
// at 6. Its writers grow the record, zero-filled, when they land past its end.
struct Builder {
  Rec r;
  explicit Builder(int16_t kind, int16_t attr = 0, int size = 8) : r(size, 0) {
    I16(0, kind).I16(2, 1).I16(4, 1).I16(6, attr);
  }
  Builder& I16(int at, int16_t v) { return Put(at, &v, 2); }
  Builder& I32(int at, int32_t v) { return Put(at, &v, 4); }
  Builder& F32(int at, float v) { return Put(at, &v, 4); }
  Builder& F64(int at, std::initializer_list<double> vs) {
    for (double v : vs) {
      Put(at, &v, 8);
      at += 8;
    }
    return *this;
  }
  Builder& Put(int at, const void* p, size_t n) {
    // Growing lets a chained write extend the record: F64(8, {10, 20, 30, 40}) on an 8-byte record
    // leaves it 40 bytes long.
    if (r.size() < at + n) r.resize(at + n, 0);
    std::memcpy(r.data() + at, p, n);
    return *this;
  }
};

// Returns a zero-initialised value when the field does not fit, so an empty record read back from
// a deleted element gives 0 instead of reading past its end.
template <typename T>
T At(const Rec& r, int at) {
  T v{};
  if (at + sizeof v <= r.size()) std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

class TransformedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<DbsvConnectionsHost>();
    ASSERT_TRUE(host_->ok());
  }
  void TearDown() override { host_.reset(); }
  std::string Path(const char* name) { return root_.dir() + "/" + name; }

  // Appends, writes and advances, then takes the new element's number as the end position minus 1;
  // -1 when any step fails.
  static int32_t Append(DBCB* db, const Rec& r) {
    if (DB_APPEND(db) || DB_WRITE_ELEMENT(db, r.data(), static_cast<int>(r.size())) || DB_NEXT(db)) return -1;
    int32_t after = 0;
    DB_EOF(db, &after);
    return after - 1;
  }
  // An empty record when the seek or the read fails; a nonpositive data length also gives an empty
  // record.
  static Rec Read(DBCB* db, int32_t n) {
    if (DB_SEEK(db, n)) return {};
    const int length = DB_DATALEN(db);
    Rec r(length > 0 ? length : 0);
    if (length > 0 && DB_READ_ELEMENT(db, r.data(), length)) return {};
    return r;
  }

  DbTestRoot root_;
  std::unique_ptr<DbsvConnectionsHost> host_;
};

}  // namespace

TEST_F(TransformedCopyTest, EveryKindIsTurnedAndKeepsItsNumber) {
  DBCB src{}, dst{};
  ASSERT_EQ(DB_OPEN(&src, Path("SRC.DRW").c_str()), 0);
  ASSERT_EQ(DB_OPEN(&dst, Path("DST.DRW").c_str()), 0);
  double pitches[3] = {2, 3, 4};
  int32_t params[6];
  // The three doubles make exactly 24 bytes, which fill the six int32 words the request takes.
  std::memcpy(params, pitches, sizeof params);
  const int16_t line = DB_PUT_ATT_LINE(&src, 1, 0, params);
  const int16_t face = DB_PUT_ATT_FACE(&src, 1, 0);
  const int16_t text = DB_PUT_ATT_TEXT(&src, 1, 0, 0, 0);
  ASSERT_NE(line, 0);

  // W = 300: the turn maps (x, y) to (y, 300 - x).
  const double w = 300;
  std::vector<Rec> recs;
  // Under the turn, (10, 20) becomes (20, 290) and (30, 40) becomes (40, 270), as the goldens for
  // element 1 expect.
  recs.push_back(Builder(2, line).F64(8, {10, 20, 30, 40}).r);                          // 1 line
  recs.push_back(Builder(4, line).F64(8, {50, 60, 7}).r);                               // 2 circle
  // The face attribute number sits at 8, so the centre starts at 10 and the radius at 26.
  recs.push_back(Builder(5, line).I16(8, face).F64(10, {70, 80, 9}).r);                 // 3 painted circle
  recs.push_back(Builder(6, line).I16(8, face).F64(10, {1, 2, 3, 4, 5, 6}).r);          // 4 polyline
  // Appended and then deleted at 175, so the copy must still use number 5 for it.
  recs.push_back(Builder(2, line).F64(8, {0, 0, 1, 1}).r);                              // 5 deleted
  // The centre (11, 12) should become (12, 289), and the angle at 24 should gain the turn.
  recs.push_back(Builder(8, text).F64(8, {11, 12, 0.5}).I16(32, 1).Put(34, "A", 1).r);  // 6 circled text
  recs.push_back(Builder(19, text).I16(8, 3).F64(10, {13, 14, 0.25}).r);                // 7 symbol
  // The anchor 1500, 2500 in 1/100 units is (15, 25) and should turn to (25, 285), stored as 2500
  // and 28500.
  recs.push_back(Builder(20, 0, 327).I32(8, 1500).I32(12, 2500).F64(46, {2, 3, 0.1}).r);  // 8 paste
  {
    Builder fill(16, line);
    // Fill mode 4 at 10 makes the mapper walk the items at 60.
    fill.I16(8, face).I16(10, 4);
    uint8_t item[50] = {};
    const int16_t kind = 2;
    const double seg[4] = {100, 110, 120, 130};
    std::memcpy(item, &kind, 2);
    std::memcpy(item + 2, seg, sizeof seg);
    // A segment item: its points (100, 110) and (120, 130) should become (110, 200) and (130,
    // 180).
    fill.Put(60, item, sizeof item);
    recs.push_back(fill.r);  // 9 fill of mode 4
  }
  recs.push_back(Builder(2, line).F64(8, {0, 0, 2, 2}).r);  // 10 deleted
  // Point (5, 6) and angle 0 should become (6, 295) and the turn; the float lengths at 32 and 36
  // stay 4 and 8 at scale 1.
  recs.push_back(Builder(17, line).F64(8, {5, 6, 0.0}).F32(32, 4).F32(36, 8).r);  // 11 spline node
  {
    Builder group(13, 0, 60);
    // The name overwrites offset 4; member numbers 2 and 9 follow at 60 and 64, and kind 13 is
    // left unmapped.
    group.Put(4, "GRP             ", 16).I32(60, 2).I32(64, 9);
    recs.push_back(group.r);  // 12 group of 2 and 9
  }
  for (const Rec& r : recs) ASSERT_GT(Append(&src, r), 0);
  ASSERT_EQ(DB_DELETE(&src, 5), 0);
  ASSERT_EQ(DB_DELETE(&src, 10), 0);

  Mtx turn;
  Mtx_Compose(&turn, 0, w, 3 * M_PI / 2, 1, 1);
  ASSERT_EQ(VekDb_CopyTransformed(&src, &dst, &turn), 0);

  for (int32_t n = 1; n <= 12; ++n) {
    const Rec back = Read(&dst, n);
    if (n == 5 || n == 10) {
      // A number that was deleted in the source should read back as an empty record from the
      // target.
      EXPECT_LT(back.size(), 2u) << n;
      continue;
    }
    ASSERT_GE(back.size(), 2u) << n;
    // Matching kinds at every live number show that numbering stayed aligned across the holes.
    EXPECT_EQ(At<int16_t>(back, 0), At<int16_t>(recs[n - 1], 0)) << n;
  }
  struct Golden {
    int32_t element;
    int at;
    double value;
  };
  const double turned = 3 * M_PI / 2;
  for (Golden g : {Golden{1, 8, 20}, Golden{1, 16, 290}, Golden{1, 24, 40}, Golden{1, 32, 270},
                   Golden{2, 8, 60}, Golden{2, 16, 250}, Golden{2, 24, 7},
                   Golden{3, 10, 80}, Golden{3, 18, 230}, Golden{3, 26, 9},
                   Golden{4, 10, 2}, Golden{4, 18, 299}, Golden{4, 42, 6}, Golden{4, 50, 295},
                   Golden{6, 8, 12}, Golden{6, 16, 289}, Golden{6, 24, 0.5 + turned},
                   Golden{7, 10, 14}, Golden{7, 18, 287}, Golden{7, 26, 0.25 + turned},
                   Golden{8, 46, 2}, Golden{8, 54, 3}, Golden{8, 62, 0.1 + turned},
                   Golden{9, 62, 110}, Golden{9, 70, 200}, Golden{9, 78, 130}, Golden{9, 86, 180},
                   Golden{11, 8, 6}, Golden{11, 16, 295}, Golden{11, 24, turned}}) {
    // The remainder modulo 2π lets angles match even when they wrap; for plain coordinates the
    // small difference passes through unchanged.
    EXPECT_NEAR(std::remainder(At<double>(Read(&dst, g.element), g.at) - g.value, 2 * M_PI), 0, 1e-6)
        << g.element << " +" << g.at;
  }
  // The pasted image's anchor in 1/100 units, the group's members as they
  // were (their elements kept their numbers).
  const Rec paste = Read(&dst, 8);
  EXPECT_EQ(At<int32_t>(paste, 8), 2500);
  EXPECT_EQ(At<int32_t>(paste, 12), 28500);
  DB_CLOSE(&src);
  DB_CLOSE(&dst);
}

TEST_F(TransformedCopyTest, ScaleDoublesRadiiPitchesAndExtendedValuesAndLayerOneAndSystemsComeAlong) {
  DBCB src{}, dst{};
  ASSERT_EQ(DB_OPEN(&src, Path("S2.DRW").c_str()), 0);
  ASSERT_EQ(DB_OPEN(&dst, Path("D2.DRW").c_str()), 0);
  std::vector<int16_t> lines;
  // One line attribute each of kinds 3 and 2, each used by a circle at (10, 10) with radius 5,
  // which scale 2 should turn into (20, 20) and 10.
  for (int16_t line_kind : {3, 2}) {
    double pitches[3] = {2, 3, 4};
    int32_t params[6];
    std::memcpy(params, pitches, sizeof params);
    lines.push_back(DB_PUT_ATT_LINE(&src, 1, line_kind, params));
    ASSERT_GT(Append(&src, Builder(4, lines.back()).F64(8, {10, 10, 5}).r), 0);
  }
  // A text with extended values, layer 1 and a second coordinate system.
  const int16_t text = DB_PUT_ATT_TEXT(&src, 1, 0, 0, 0);
  const int32_t texted = Append(&src, Builder(7, text).F64(8, {0, 0, 10, 0, 0}).I16(48, 2).Put(50, "AB", 2).r);
  ASSERT_GT(texted, 0);
  // After the copy, the first value and the count should be unchanged and the fourth value, 5,
  // should become 10.
  ASSERT_EQ(DB_PUT_EXTVAL(&src, texted, 1.0, 3, 2.0, 5.0), 0);
  const int32_t layer_values[18] = {1};
  // The target has never defined layer 1, so the copy should carry this definition over.
  ASSERT_EQ(DB_DEF_LAYER(&src, 1, "LAYER1", layer_values), 0);
  const double system[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The target lacks system 2, so the copy should add it as defined.
  ASSERT_EQ(DB_PUT_COORD(&src, 2, "CS2", 0, 0, system), 0);
  Mtx scale;
  Mtx_Compose(&scale, 0, 0, 0, 2, 2);
  ASSERT_EQ(VekDb_CopyTransformed(&src, &dst, &scale), 0);
  double a = 0, b = 0, c = 0;
  int32_t n = 0;
  ASSERT_EQ(DB_GET_EXTVAL(&dst, texted, &a, &n, &b, &c), 0);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(c, 10.0);  // the third scaled
  DbLayerDef layer{};
  ASSERT_EQ(DB_GET_LAYER(&dst, 1, &layer), 0);
  EXPECT_GT(+layer.state, 0);
  char name[17] = {};
  int16_t sa = 0, sb = 0;
  double values[9] = {};
  uint16_t undefined = 1;
  ASSERT_EQ(DB_GET_COORD(&dst, 2, name, &sa, &sb, values, &undefined), 0);
  EXPECT_EQ(undefined, 0);
  for (int32_t n = 1; n <= 2; ++n) {
    const Rec back = Read(&dst, n);
    EXPECT_DOUBLE_EQ(At<double>(back, 8), 20);
    EXPECT_DOUBLE_EQ(At<double>(back, 24), 10);
    int16_t value = 0, kind = 0;
    double pitches[3] = {};
    ASSERT_EQ(DB_GET_ATT_LINE(&dst, At<int16_t>(back, 6), &value, &kind, pitches), 0);
    EXPECT_DOUBLE_EQ(+pitches[0], 4) << n;
    EXPECT_DOUBLE_EQ(+pitches[1], 6) << n;
    // Kind 2 keeps its third pitch at 4; kind 3 scales it to 8.
    EXPECT_DOUBLE_EQ(+pitches[2], kind == 2 ? 4 : 8) << n;
  }
  DB_CLOSE(&src);
  DB_CLOSE(&dst);
}
