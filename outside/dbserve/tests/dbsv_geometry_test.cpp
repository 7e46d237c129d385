/*
 * Tests the geometry requests through GeometryManager, which holds one DBCB in db and copies it
 * from every reply, so each request it builds carries the current position. Elements are appended
 * with 13, 18 and 14, and read back with a seek (11) and reads (17) of up to 256 bytes each. fill
 * sends an outline request with the element at 290, the outline at 294 and a 50-byte item at 298.
 * It returns the answer at 348 and keeps the whole reply in last. The tests cover the transform
 * (30), the mirror (29), fill outlines kept through a commit, and refusals without an open.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

struct GeometryManager {
  DbsvServer* s = Dbsv_Create();
  DbsvPeer peer{0, 0};
  DbsvBlock db{};
  ~GeometryManager() { Dbsv_Destroy(s); }
  DbsvBlock send(DbsvBlock b) {
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(s, peer, b, &packets);
    // Only the DBCB span is copied back, so db holds the latest position after each request.
    std::memcpy(db.data() + kDbcb, b.data() + kDbcb, kDbcbSize);
    return b;
  }
  bool open(const std::string& path) {
    DbsvBlock b = DbsvRequest(-109);
    putPascal(b, 290, 256, path);
    b = send(b);
    return i32(b, 550) == 0;
  }
  DbsvBlock req(int16_t code) { return DbsvRequest(code, &db); }
  int32_t append(const std::vector<uint8_t>& rec) {
    send(req(13));
    for (size_t at = 0; at < rec.size(); at += 256) {
      DbsvBlock w = req(18);
      uint16_t n = static_cast<uint16_t>(std::min<size_t>(256, rec.size() - at));
      put<uint16_t>(w, 290, n);
      std::memcpy(w.data() + 292, rec.data() + at, n);
      send(w);
    }
    send(req(14));
    int32_t p = i32(db, kRecordPos);
    // The same numbering as the record position: 2 gives element 1, and each full 128 takes one
    // more off.
    return p - p / 128 - 1;
  }
  std::vector<uint8_t> record(int32_t n) {
    DbsvBlock s = req(11);
    put<int32_t>(s, 290, n);
    send(s);
    std::vector<uint8_t> out;
    // The loop reads until it has as many bytes as kDataEnd gives after the seek, asking for at
    // most 256 per request.
    uint16_t len = u16(db, kDataEnd);
    while (out.size() < len) {
      DbsvBlock r = req(17);
      uint16_t want = static_cast<uint16_t>(std::min<size_t>(256, len - out.size()));
      put<uint16_t>(r, 290, want);
      r = send(r);
      out.insert(out.end(), r.begin() + 292, r.begin() + 292 + want);
    }
    return out;
  }
  int32_t fill(int16_t code, int32_t element, int32_t outline, const uint8_t* item = nullptr) {
    DbsvBlock b = req(code);
    put<int32_t>(b, 290, element);
    put<int32_t>(b, 294, outline);
    if (item) std::memcpy(b.data() + 298, item, 50);
    last = send(b);
    return i32(last, 348);
  }
  DbsvBlock last{};
};

// Head words are the kind, 1, 1 and the attribute, followed by the doubles from byte at; faces
// start theirs at 10.
std::vector<uint8_t> rec(int16_t kind, int16_t attr, std::initializer_list<double> values, size_t at = 8) {
  std::vector<uint8_t> r(at + 8 * values.size(), 0);
  int16_t w[4] = {kind, 1, 1, attr};
  std::memcpy(r.data(), w, 8);
  size_t i = 0;
  for (double v : values) std::memcpy(r.data() + at + 8 * i++, &v, 8);
  return r;
}

double at(const std::vector<uint8_t>& r, size_t off) {
  double v = 0;
  std::memcpy(&v, r.data() + off, 8);
  return v;
}

// A 50-byte outline item: the kind as a 16-bit word, then up to six doubles from byte 2.
std::array<uint8_t, 50> item(int16_t kind, std::initializer_list<double> values) {
  std::array<uint8_t, 50> it{};
  std::memcpy(it.data(), &kind, 2);
  size_t i = 0;
  for (double v : values) std::memcpy(it.data() + 2 + 8 * i++, &v, 8);
  return it;
}

// Rotation by a quarter turn, scale 2, then a shift by (10, 20).
DbsvBlock transformBlock(GeometryManager& m) {
  // The matrix is stored column by column: the x axis goes to (0, 2), the y axis to (-2, 0), and
  // the last column holds the shift.
  double mx[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
  DbsvBlock b = m.req(30);
  std::memcpy(b.data() + 290, mx, 128);
  return b;
}

TEST(DbsvGeometry, TransformMapsLineAndCircleAndScalesAttributes) {
  DbsvTestDir dir;
  GeometryManager m;
  ASSERT_TRUE(m.open(dir.path("T.DRW")));
  // A line attribute of line kind 1 (pitches 1, 2, 3) and one of kind 2.
  DbsvBlock a = m.req(33);
  put<int16_t>(a, 290, 1);
  put<int16_t>(a, 292, 3);
  double pitches[3] = {1, 2, 3};
  std::memcpy(a.data() + 294, pitches, 24);
  // Request 33 answers a new attribute number at 318. The second registration differs only in the
  // word at 292 and gets its own number.
  int16_t dashed = i16(m.send(a), 318);
  put<int16_t>(a, 292, 2);
  int16_t kind2 = i16(m.send(a), 318);
  ASSERT_GT(dashed, 0);
  ASSERT_GT(kind2, 0);
  int32_t line = m.append(rec(2, dashed, {1, 0, 3, 4}));
  int32_t circle = m.append(rec(4, kind2, {5, 0, 1.5}));
  ASSERT_EQ(circle, line + 1);

  m.send(transformBlock(m));

  auto l = m.record(line);
  // (x, y) -> (-2y + 10, 2x + 20)
  EXPECT_DOUBLE_EQ(at(l, 8), 10);
  // The line (1, 0)-(3, 4) goes to (10, 22)-(2, 26).
  EXPECT_DOUBLE_EQ(at(l, 16), 22);
  EXPECT_DOUBLE_EQ(at(l, 24), 2);
  EXPECT_DOUBLE_EQ(at(l, 32), 26);
  auto c = m.record(circle);
  // The circle centre (5, 0) goes to (10, 30), and the scale doubles its radius of 1.5.
  EXPECT_DOUBLE_EQ(at(c, 8), 10);
  EXPECT_DOUBLE_EQ(at(c, 16), 30);
  EXPECT_NEAR(at(c, 24), 3.0, 1e-12);

  DbsvBlock g = m.req(34);
  put<int16_t>(g, 318, dashed);
  g = m.send(g);
  // Request 34 reads an attribute by the number at 318; the pitches 1, 2, 3 come back doubled.
  EXPECT_NEAR(f64(g, 294), 2, 1e-12);
  EXPECT_NEAR(f64(g, 302), 4, 1e-12);
  EXPECT_NEAR(f64(g, 310), 6, 1e-12);
  put<int16_t>(g, 318, kind2);
  g = m.send(g);
  // Line kind 2 keeps its third pitch.
  EXPECT_NEAR(f64(g, 302), 4, 1e-12);
  EXPECT_NEAR(f64(g, 310), 3, 1e-12);
}

TEST(DbsvGeometry, TransformMapsHolesAndCurveItems) {
  DbsvTestDir dir;
  GeometryManager m;
  ASSERT_TRUE(m.open(dir.path("H.DRW")));
  int32_t face = m.append(rec(6, 0, {0, 0, 1, 0, 1, 1}, 10));
  auto hole = item(4, {1, 1, 0.5});
  // A circle hole at (1, 1) with radius 0.5 is begun with 1448 and ended with 1450 as outline 1.
  ASSERT_EQ(m.fill(1448, face, 1, hole.data()), 0);
  ASSERT_EQ(m.fill(1450, face, 1), 0);
  // One spline node {x, y, angle, f32, f32}.
  std::vector<uint8_t> spline(40, 0);
  int16_t w[4] = {17, 1, 1, 0};
  std::memcpy(spline.data(), w, 8);
  double node[3] = {1, 0, 0.25};
  float lens[2] = {1.0f, 2.0f};
  std::memcpy(spline.data() + 8, node, 24);
  std::memcpy(spline.data() + 32, lens, 8);
  int32_t curve = m.append(spline);

  m.send(transformBlock(m));

  ASSERT_EQ(m.fill(1446, face, 1), 0);
  // The hole's centre sits at 300, after the kind word at 298. (1, 1) goes to (8, 22) and the
  // radius to 1.
  EXPECT_DOUBLE_EQ(f64(m.last, 300), 8);
  EXPECT_DOUBLE_EQ(f64(m.last, 308), 22);
  EXPECT_NEAR(f64(m.last, 316), 1.0, 1e-12);
  auto s = m.record(curve);
  EXPECT_DOUBLE_EQ(at(s, 8), 10);
  EXPECT_DOUBLE_EQ(at(s, 16), 22);
  // The node (1, 0) moves to (10, 22), its angle gains the quarter turn, and both floats double.
  EXPECT_NEAR(at(s, 24), 0.25 + M_PI / 2, 1e-12);
  float out[2];
  std::memcpy(out, s.data() + 32, 8);
  EXPECT_NEAR(out[0], 2.0f, 1e-5);
  EXPECT_NEAR(out[1], 4.0f, 1e-5);
}

TEST(DbsvGeometry, MirrorReflectsPointAboutLine) {
  DbsvTestDir dir;
  GeometryManager m;
  ASSERT_TRUE(m.open(dir.path("M.DRW")));
  int32_t p = m.append(rec(1, 0, {3, 1}));
  DbsvBlock b = m.req(29);
  double line[4] = {0, 0, 2, 2};  // the diagonal y = x
  std::memcpy(b.data() + 290, line, 32);
  m.send(b);
  auto r = m.record(p);
  // (3, 1) reflected about y = x is (1, 3).
  EXPECT_NEAR(at(r, 8), 1, 1e-12);
  EXPECT_NEAR(at(r, 16), 3, 1e-12);

  // A line of no length mirrors nothing.
  double none[4] = {1, 1, 1, 1};
  std::memcpy(b.data() + 290, none, 32);
  // b still carries the DBCB from before the record reads, so the current one is taken from db.
  std::memcpy(b.data() + kDbcb, m.db.data() + kDbcb, kDbcbSize);
  m.send(b);
  r = m.record(p);
  EXPECT_NEAR(at(r, 8), 1, 1e-12);
  EXPECT_NEAR(at(r, 16), 3, 1e-12);
}

TEST(DbsvGeometry, FillOutlinesRoundTripAndSurviveCommit) {
  DbsvTestDir dir;
  std::string path = dir.path("F.DRW");
  auto a = item(2, {0, 0, 1, 0});
  auto b = item(3, {1, 0, 1.5, 0.5, 1, 1});
  auto c = item(4, {5, 5, 0.25});
  int32_t face = 0;
  {
    GeometryManager m;
    ASSERT_TRUE(m.open(path));
    int32_t point = m.append(rec(1, 0, {0, 0}));
    face = m.append(rec(6, 0, {0, 0, 2, 0, 2, 2}, 10));
    // 1461 answers the outline count at 348, which is 0 for a new face.
    EXPECT_EQ(m.fill(1461, face, 0), 0);
    // Only faces carry outlines; a next item without a first is refused.
    EXPECT_NE(m.fill(1448, point, 1, a.data()), 0);
    EXPECT_NE(m.fill(1449, face, 1, a.data()), 0);
    EXPECT_NE(m.fill(1450, face, 1), 0);
    ASSERT_EQ(m.fill(1448, face, 1, a.data()), 0);
    ASSERT_EQ(m.fill(1449, face, 1, b.data()), 0);
    // While outline 1 is being built, a next item for outline 2 is refused.
    EXPECT_NE(m.fill(1449, face, 2, b.data()), 0);  // another outline than the one begun
    ASSERT_EQ(m.fill(1450, face, 1), 0);
    // Outline 3 past the end is added as the second.
    ASSERT_EQ(m.fill(1448, face, 3, c.data()), 0);
    ASSERT_EQ(m.fill(1450, face, 3), 0);
    EXPECT_EQ(m.fill(1461, face, 0), 2);
    DbsvBlock close = m.req(2);
    EXPECT_EQ(i32(m.send(close), 294), 0);
  }
  // A fresh server reads the file, so these reads show what the commit wrote.
  GeometryManager m;
  ASSERT_TRUE(m.open(path));
  ASSERT_EQ(m.fill(1461, face, 0), 2);
  ASSERT_EQ(m.fill(1446, face, 1), 0);
  EXPECT_EQ(std::memcmp(m.last.data() + 298, a.data(), 50), 0);
  ASSERT_EQ(m.fill(1447, face, 1), 0);
  EXPECT_EQ(std::memcmp(m.last.data() + 298, b.data(), 50), 0);
  // A second next item after b is refused, since outline 1 holds two items.
  EXPECT_NE(m.fill(1447, face, 1), 0);
  ASSERT_EQ(m.fill(1446, face, 2), 0);
  EXPECT_EQ(std::memcmp(m.last.data() + 298, c.data(), 50), 0);
  EXPECT_NE(m.fill(1446, face, 3), 0);
  // An element number past the last one is refused.
  EXPECT_NE(m.fill(1447, face + 5, 2), 0);
}

TEST(DbsvGeometry, RequestsWithoutOpenAreRefused) {
  DbsvTestDir dir;
  GeometryManager m;
  // Without an open, 1461 replaces the 7 at 348 with 0, and every item request answers 1.
  DbsvBlock b = DbsvRequest(1461);
  put<int32_t>(b, 348, 7);
  EXPECT_EQ(i32(m.send(b), 348), 0);
  for (int16_t code : {1446, 1447, 1448, 1449, 1450}) {
    DbsvBlock f = DbsvRequest(code);
    EXPECT_EQ(i32(m.send(f), 348), 1) << code;
  }
}

}  // namespace
