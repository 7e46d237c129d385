/*
 * Drives the manager's search requests on one open drawing, sending raw blocks through the
 * in-process handler. SearchManager opens the drawing, appends element records with requests 13,
 * 18 and 14, and keeps the reply's control block after each step. Region searches (411, 415, 421,
 * 422) return their first hit at 332. Centre-and-radius searches (409, 416) return theirs at 314.
 * Request 408 then hands out the remaining hits in batches, with the count at 336 and the numbers
 * from 338, ended by -1. A last test reads the layer and pen packet of request 407 from a drawing
 * saved directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "maker/drawdb/records.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

struct SearchManager {
  // Declared before s, so the temporary root and its environment exist before Dbsv_Create runs.
  DbsvTestDir dir;
  DbsvServer* s = Dbsv_Create();
  DbsvBlock db{};
  SearchManager() {
    DbsvBlock b = DbsvRequest(-109);
    putPascal(b, 290, 256, dir.path("SEARCH.DRW"));
    // The open's reply; every later request copies its control block from here.
    db = send(b);
  }
  ~SearchManager() { Dbsv_Destroy(s); }
  DbsvBlock send(DbsvBlock b) {
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(s, DbsvPeer{}, b, &packets);
    return b;
  }
  DbsvBlock req(int16_t code) {
    DbsvBlock b = DbsvRequest(code, &db);
    return b;
  }
  void keep(const DbsvBlock& reply) { std::memcpy(db.data() + kDbcb, reply.data() + kDbcb, kDbcbSize); }
  // A record of 300 bytes goes out as a 256-byte write and then a 44-byte write, between the begin
  // request (13) and the end request (14).
  void append(const DrawDbBytes& searchRec) {
    keep(send(req(13)));
    for (size_t at = 0; at < searchRec.size(); at += 256) {
      DbsvBlock w = req(18);
      uint16_t n = static_cast<uint16_t>(std::min<size_t>(256, searchRec.size() - at));
      put<uint16_t>(w, 290, n);
      std::memcpy(w.data() + 292, searchRec.data() + at, n);
      keep(send(w));
    }
    keep(send(req(14)));
  }
  // Request 122 with 114 at 290 and length 32 at 292 sets the frame from four doubles; the back
  // searches mirror x about this frame's centre.
  void frame(double x1, double y1, double x2, double y2) {
    DbsvBlock w = req(122);
    put<int16_t>(w, 290, 114);
    put<uint16_t>(w, 292, 32);
    double v[4] = {x1, y1, x2, y2};
    std::memcpy(w.data() + 294, v, 32);
    send(w);
  }
  // The centre x and y are at 290 and 298 and the radius is at 306; the first hit comes back at
  // 314, with -1 for none.
  int32_t area(int16_t code, double x, double y, double r) {
    DbsvBlock b = req(code);
    put<double>(b, 290, x);
    put<double>(b, 298, y);
    put<double>(b, 306, r);
    return i32(send(b), 314);
  }
  // The form word at 290 picks the region's shape; form 0 reads the four doubles as corner and
  // size, and form 1 reads them as centre and radius.
  static void region(DbsvBlock& b, int16_t form, double a, double c, double e, double f) {
    put<int16_t>(b, 290, form);
    put<double>(b, 292, a);
    put<double>(b, 300, c);
    put<double>(b, 308, e);
    put<double>(b, 316, f);
  }
  int32_t search(int16_t code, int16_t form, double a, double c, double e, double f = 0) {
    DbsvBlock b = req(code);
    region(b, form, a, c, e, f);
    return i32(send(b), 332);
  }
  // The numbers of one 408 batch.
  std::vector<int32_t> next() {
    // Checks that a batch holds 0 to 100 numbers before reading them.
    DbsvBlock b = send(req(408));
    int16_t n = i16(b, 336);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 100);
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(i32(b, 338 + 4 * i));
    return out;
  }
};

// With attr_word, a zero 16-bit word precedes the doubles.
DrawDbBytes searchRec(int16_t kind, std::initializer_list<double> v, bool attr_word = false) {
  DrawDbRecordBuilder r(kind, 1, 1, 0);
  if (attr_word) r.I16(0);
  for (double x : v) r.F64(x);
  return r.Bytes();
}

// Elements at known places: 1 point, 2 line, 3 circle, 4 text, 5 face
// polyline, 6 an arc whose box reaches past its three points, 7 deleted.
void buildDrawing(SearchManager& m) {
  // c30 and s60 are both 10·√3/2 ≈ 8.660. The arc's three points lie on the circle of radius 10
  // about (210, 0), and the arc passes (220, 0), right of its rightmost point at x ≈ 218.66.
  const double c30 = std::cos(M_PI / 6) * 10, s60 = std::sin(M_PI / 3) * 10;
  m.append(searchRec(1, {10, 10}));
  m.append(searchRec(2, {20, 20, 30, 20}));
  m.append(searchRec(4, {50, 50, 5}));
  DrawDbRecordBuilder text(7, 1, 1, 0);
  text.F64(70).F64(10).F64(80).F64(12).F64(0).Text("AB");
  m.append(text.Bytes());
  m.append(searchRec(6, {100, 100, 110, 105}, true));
  m.append(searchRec(3, {210 + c30, -5, 215, s60, 205, s60}));
  m.append(searchRec(1, {12, 12}));
  // Request 21 deletes element 7, the point at (12, 12) that the first rectangle would otherwise
  // also cover.
  DbsvBlock del = m.req(21);
  put<int32_t>(del, 290, 7);
  m.send(del);
}

TEST(DbsvSearch, ShapesFindElementsInOrder) {
  SearchManager m;
  buildDrawing(m);
  // Rectangle over the point, the line and the circle; the deleted point is passed over.
  EXPECT_EQ(m.search(411, 0, 0, 0, 60, 60), 1);
  EXPECT_EQ(m.next(), (std::vector<int32_t>{2, 3, -1}));
  EXPECT_EQ(m.next(), (std::vector<int32_t>{-1}));  // stays ended

  struct Case {
    int16_t code, form;
    double a, c, e, f;
    std::vector<int32_t> hits;
  } cases[] = {
      {415, 1, 57, 50, 2.5, 0, {3}},            // circle near the circle's box
      {415, 1, 57, 50, 1.5, 0, {}},             // just short of it
      {421, 0, 75, 11, 0, 0, {4}},              // inside the text's corners
      {411, 0, 219.5, -1, 2, 2, {6}},           // the arc's rightmost point only
      {411, 0, 105, 101, 1, 1, {5}},            // inside the polyline's box
      {411, 0, 30, 30, -15, -15, {2}},          // negative sizes: same rectangle
      {411, 7, 0, 0, 1000, 1000, {}},           // unknown form: nothing
      {411, 0, 0, 0, NAN, 10, {}},
  };
  // The expected 408 batch is the hits after the first, plus -1. Hits {3} become {-1}, and no hits
  // stay {-1}.
  for (const Case& c : cases) {
    std::vector<int32_t> want = c.hits;
    int32_t first = m.search(c.code, c.form, c.a, c.c, c.e, c.f);
    EXPECT_EQ(first, want.empty() ? -1 : want[0]) << c.code << " " << c.a;
    want.push_back(-1);
    if (want.size() > 1) want.erase(want.begin());
    EXPECT_EQ(m.next(), want) << c.code << " " << c.a;
  }
  // A radius of 0.5 about (10.5, 10) just reaches the point at (10, 10).
  EXPECT_EQ(m.area(409, 10.5, 10, 0.5), 1);
  EXPECT_EQ(m.next(), (std::vector<int32_t>{-1}));
  EXPECT_EQ(m.area(409, 500, 500, 3), -1);
  EXPECT_EQ(m.next(), (std::vector<int32_t>{-1}));
}

// 250 points at (i, 0) become elements 1 to 250. The first hit comes back directly, then the
// batches hold 100, 100, and 49 numbers plus -1: 251 values in all.
TEST(DbsvSearch, BatchesOfHundredEndWithMinusOne) {
  SearchManager m;
  for (int i = 0; i < 250; ++i) m.append(searchRec(1, {double(i), 0}));
  ASSERT_EQ(m.area(409, 0, 0, 1000), 1);
  std::vector<int32_t> all{1};
  for (int batch = 0; batch < 3; ++batch) {
    std::vector<int32_t> b = m.next();
    EXPECT_EQ(b.size(), batch < 2 ? 100u : 50u) << batch;
    all.insert(all.end(), b.begin(), b.end());
  }
  ASSERT_EQ(all.size(), 251u);
  for (int i = 0; i < 250; ++i) ASSERT_EQ(all[i], i + 1);
  EXPECT_EQ(all.back(), -1);

  // Exactly 100 left after the first: a full batch, then the end alone.
  ASSERT_EQ(m.area(409, 0, 0, 100.5), 1);
  EXPECT_EQ(m.next().size(), 100u);
  EXPECT_EQ(m.next(), (std::vector<int32_t>{-1}));
}

TEST(DbsvSearch, StateLivesWithTheOpen) {
  SearchManager m;
  buildDrawing(m);
  DbsvBlock b = DbsvRequest(-109);
  putPascal(b, 290, 256, m.dir.path("SEARCH.DRW"));
  // A second open of the same file, holding its own search state.
  DbsvBlock other = m.send(b);
  ASSERT_EQ(m.search(411, 0, 0, 0, 60, 60), 1);
  // A search on the second open does not move the first one's.
  DbsvBlock s = DbsvRequest(409, &other);
  put<double>(s, 290, 50);
  put<double>(s, 298, 50);
  put<double>(s, 306, 1);
  // The circle of element 3 is found from the second open, while the first open's rectangle search
  // remains pending.
  EXPECT_EQ(i32(m.send(s), 314), 3);
  EXPECT_EQ(m.next(), (std::vector<int32_t>{2, 3, -1}));
  // 408 on an open without a search starts from the condition it carries.
  DbsvBlock third = m.send(b);
  DbsvBlock n = DbsvRequest(408, &third);
  // Form 1 about (10, 10) with radius 1 covers only point 1, so the batch is {1, -1} and its count
  // is 2.
  SearchManager::region(n, 1, 10, 10, 1, 0);
  n = m.send(n);
  EXPECT_EQ(i16(n, 336), 2);
  EXPECT_EQ(i32(n, 338), 1);
  EXPECT_EQ(i32(n, 342), -1);
}

TEST(DbsvSearch, BackSearchesMirrorAboutTheFrameCentre) {
  SearchManager m;
  buildDrawing(m);
  // With x from 0 to 400, a search at x 390 mirrors to 10, where point 1 lies; the unmirrored 409
  // finds nothing there.
  m.frame(0, 0, 400, 300);  // centre line x = 200
  EXPECT_EQ(m.area(416, 390, 10, 0.5), 1);
  EXPECT_EQ(m.area(409, 390, 10, 0.5), -1);
  // Rectangle x 365 to 385 mirrors to 400 - 385 = 15 through 400 - 365 = 35, with y 15 to 25,
  // which holds the line.
  EXPECT_EQ(m.search(422, 0, 365, 15, 20, 10), 2);  // mirrored: x 15..35
  EXPECT_EQ(m.next(), (std::vector<int32_t>{-1}));
  EXPECT_EQ(m.search(415, 0, 365, 15, 20, 10), -1);
  EXPECT_EQ(m.search(422, 1, 343, 50, 2.5, 0), 3);  // circle at x 57
}

TEST(DbsvSearch, UnknownOpenIsRefused) {
  SearchManager m;
  // A zeroed control block matches no open: 408 gives a count of 0 and 422 gives -1.
  DbsvBlock fake{};
  put<int16_t>(fake, 0, 408);
  EXPECT_EQ(i16(m.send(fake), 336), 0);
  put<int16_t>(fake, 0, 422);
  EXPECT_EQ(i32(m.send(fake), 332), -1);
}

// 407's packet: each listed element's layer and its attribute's pen, read by
// the class its kind uses; kinds without a pen and attributes of another
// class give pen 0, deleted elements are left out of both lists.
TEST(DbsvSearch, LayerPenPacketFollowsTheBlocksNumbers) {
  DbsvTestDir dir;
  const std::string path = dir.path("PAIRS.DRW");
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  // One attribute of each class, with pens 3, 4, 6 and 8, so each element's expected pen shows
  // which class was read.
  const int16_t line3 = DrawDb_RegisterAttr(&d, kAttrLine, 3, 0, nullptr);
  const int16_t point4 = DrawDb_RegisterAttr(&d, kAttrPoint, 4, 0, nullptr);
  const int16_t text6 = DrawDb_RegisterAttr(&d, kAttrText, 6, 0, nullptr);
  const int16_t mark8 = DrawDb_RegisterAttr(&d, kAttrMark, 8, 0, nullptr);
  const struct {
    int16_t kind, layer, attr, pen;
  } elements[] = {
      {2, 1, line3, 3}, {-2, 2, line3, 3}, {1, 3, point4, 4},  {7, 4, text6, 6}, {19, 4, text6, 6},
      {9, 5, mark8, 8}, {5, 6, line3, 0},  {14, 7, line3, 0},  {2, 8, point4, 0}, {20, 9, line3, 0},
  };
  for (const auto& e : elements) DrawDb_Append(&d, DrawDbRecordBuilder(e.kind, e.layer, 1, e.attr).Zeros(32).Bytes());
  // Deletes element 2, the second record; the element numbers of later records stay as they were.
  DrawDb_Delete(&d, 2);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;

  DbsvServer* s = Dbsv_Create();
  DbsvBlock open = DbsvRequest(-109);
  putPascal(open, 290, 256, path);
  std::vector<DbsvBlock> packets;
  Dbsv_Handle(s, DbsvPeer{}, open, &packets);
  DbsvBlock q = DbsvRequest(407, &open);
  std::vector<uint8_t> lead;
  // The fifth argument receives the packet sent before the reply block.
  Dbsv_Handle(s, DbsvPeer{}, q, &packets, &lead);
  Dbsv_Destroy(s);

  ASSERT_EQ(lead.size(), kDbsvLayerPenPacket);
  // Ten elements minus the deleted one make 9 numbers at 342, followed by -1 at 342 + 36.
  ASSERT_EQ(i16(q, 340), 9);
  EXPECT_EQ(i32(q, 342 + 4 * 9), -1);
  int at = 0;
  for (size_t i = 0; i < std::size(elements); ++i) {
    if (i == 1) continue;  // deleted
    SCOPED_TRACE(i);
    // Because the deleted element keeps its number, list position at pairs with element i + 1; for
    // example, position 1 holds element 3.
    EXPECT_EQ(i32(q, 342 + 4 * at), static_cast<int32_t>(i + 1));
    int16_t pair[2];
    std::memcpy(pair, lead.data() + 4 * at, 4);
    EXPECT_EQ(pair[0], elements[i].layer);
    EXPECT_EQ(pair[1], elements[i].pen);
    ++at;
  }
  // The packet's bytes after the last pair are all zero.
  EXPECT_TRUE(std::all_of(lead.begin() + 4 * at, lead.end(), [](uint8_t c) { return c == 0; }));
}

}  // namespace
