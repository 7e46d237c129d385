/*
 * Drives the manager's request handler in-process, one block per request, with no pipe in between.
 * Manager owns a server and has each block answered in place. Open (-109) returns a block holding
 * the DBCB, and every later request must carry the DBCB from the latest reply, which dbcbOf copies
 * over. The tests cover a new drawing committed at close, refused DBCBs, tokens and paths,
 * elements shared between two opens of one file, the element limit, and requests whose offsets,
 * lengths or counts run out of range.
 */
#include <gtest/gtest.h>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

struct Manager {
  explicit Manager(const DbsvOptions& options = {}) : s(Dbsv_Create(options)) {}
  DbsvServer* s;
  DbsvPeer peer{0, 0};
  ~Manager() { Dbsv_Destroy(s); }
  // The handler writes its answer into the same block, so the returned block is the reply. Packets
  // land in a throwaway vector unless the caller passes one.
  DbsvBlock send(DbsvBlock b, std::vector<DbsvBlock>* packets = nullptr) {
    std::vector<DbsvBlock> local;
    Dbsv_Handle(s, peer, b, packets ? packets : &local);
    return b;
  }
  // Opens a path; the reply block (DBCB inside).
  DbsvBlock open(const std::string& path, int32_t tag = 0) {
    // The path goes as a length-prefixed string in the 256 bytes at 290, and the tag goes at 546.
    // The answer at 550 is 0 when the open succeeds.
    DbsvBlock b = DbsvRequest(-109);
    putPascal(b, 290, 256, path);
    put<int32_t>(b, 546, tag);
    return send(b);
  }
  int32_t close(const DbsvBlock& db, int32_t tag = 0) {
    DbsvBlock b = DbsvRequest(2, &db);
    put<int32_t>(b, 290, tag);
    return i32(send(b), 294);
  }
  DbsvBlock req(int16_t code, const DbsvBlock& db) { return DbsvRequest(code, &db); }
};

// Only the DBCB span is taken from the reply, so the rest of the client's block stays as it was.
DbsvBlock dbcbOf(const DbsvBlock& reply, const DbsvBlock& into) {
  DbsvBlock b = into;
  std::memcpy(b.data() + kDbcb, reply.data() + kDbcb, kDbcbSize);
  return b;
}

// Writes a whole record through APPEND, WRITE_DATA pieces, NEXT.
int32_t appendRaw(Manager& m, DbsvBlock& db, const std::vector<uint8_t>& rec) {
  // APPEND (13), then the record in WRITE_DATA (18) pieces of at most 256 bytes with the length at
  // 290, then NEXT (14). A 300-byte record goes as pieces of 256 and 44.
  db = dbcbOf(m.send(m.req(13, db)), db);
  for (size_t at = 0; at < rec.size(); at += 256) {
    DbsvBlock w = m.req(18, db);
    uint16_t n = static_cast<uint16_t>(std::min<size_t>(256, rec.size() - at));
    put<uint16_t>(w, 290, n);
    std::memcpy(w.data() + 292, rec.data() + at, n);
    db = dbcbOf(m.send(w), db);
  }
  db = dbcbOf(m.send(m.req(14, db)), db);
  // The element number comes from the record position: 2 gives 1, 3 gives 2, and each full 128
  // takes one more off, so 130 gives 130 - 1 - 1 = 128.
  int32_t p = i32(db, kRecordPos);
  return p - p / 128 - 1;
}

std::vector<uint8_t> pointRecord(int16_t layer, double x, double y) {
  // Four words (kind 1, the layer, flags 1, attribute 0), then x and y as doubles, 24 bytes in
  // all.
  std::vector<uint8_t> r(24, 0);
  int16_t w[4] = {1, layer, 1, 0};
  std::memcpy(r.data(), w, 8);
  std::memcpy(r.data() + 8, &x, 8);
  std::memcpy(r.data() + 16, &y, 8);
  return r;
}

TEST(DbsvOpen, NewDrawingCommitsAtCloseWithLevelKept) {
  DbsvTestDir dir;
  Manager m;
  std::string path = dir.path("NEW.DRW");
  DbsvBlock db = m.open(path);
  ASSERT_EQ(i32(db, 550), 0);
  // The client's defaults: a whole header block from a template with zeros at 0.
  std::vector<uint8_t> block(2048, 0);
  int16_t one = 1, minus = -1;
  std::memcpy(&block[512], &one, 2);
  std::memcpy(&block[514], &one, 2);
  double angle = 0.261799;
  std::memcpy(&block[896], &angle, 8);
  for (int o = 1024; o <= 1054; o += 2) std::memcpy(&block[o], &minus, 2);
  // Request 122 writes the header block in eight 256-byte pieces, with the offset at 290, the
  // length at 292 and the data at 294.
  for (int at = 0; at < 2048; at += 256) {
    DbsvBlock w = m.req(122, db);
    put<int16_t>(w, 290, static_cast<int16_t>(at));
    put<uint16_t>(w, 292, 256);
    std::memcpy(w.data() + 294, &block[at], 256);
    m.send(w);
  }
  DbsvBlock a = m.req(83, db);
  putPascal(a, 290, 17, "\xC2\x6A\xC2\x6E\xC2\x71\xCD\xDE\xB0\xBD    ");
  m.send(a);
  EXPECT_EQ(m.close(db), 0);
  EXPECT_EQ(Dbsv_OpenCount(m.s), 0u);

  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  // The template held 0 at byte 0, yet the file has 255 there. The manager keeps its own value at
  // that place while the rest of the block is taken over.
  EXPECT_EQ(DrawDb_HeaderI16(d, 0), 255);
  EXPECT_EQ(DrawDb_HeaderI16(d, 512), 1);
  EXPECT_EQ(DrawDb_HeaderI16(d, 514), 1);
  EXPECT_DOUBLE_EQ(DrawDb_HeaderF64(d, 896), 0.261799);
  for (int o = 1024; o <= 1054; o += 2) EXPECT_EQ(DrawDb_HeaderI16(d, o), -1) << o;
  EXPECT_EQ(DrawDb_HeadItem(d, 'A'), "\xC2\x6A\xC2\x6E\xC2\x71\xCD\xDE\xB0\xBD    ");
}

TEST(DbsvOpen, RefusesUnknownDbcbAndBadPaths) {
  DbsvTestDir dir;
  Manager m;
  // This block looks like a DBCB (magic, id 1, token 12345) but was never handed out. Close
  // refuses it, and so does 409, which answers -1 at 314.
  DbsvBlock fake{};
  std::memcpy(fake.data() + kOpenMagic, "DBSV", 4);
  put<uint32_t>(fake, kOpenId, 1);
  put<uint64_t>(fake, kOpenToken, 12345);
  EXPECT_NE(m.close(fake), 0);
  DbsvBlock s = m.req(409, fake);
  put<int32_t>(s, 314, 1234);
  EXPECT_EQ(i32(m.send(s), 314), -1);

  // A length byte past the path field (256 bytes up to the tag at 546).
  DbsvBlock b = DbsvRequest(-109);
  b[290] = 255;
  std::memset(b.data() + 291, 'a', 255);
  EXPECT_NE(i32(m.send(b), 550), 0);
  // "*" with nothing held.
  EXPECT_NE(i32(m.open("*", 7), 550), 0);

  // A token that does not match the open.
  DbsvBlock db = m.open(dir.path("A.DRW"));
  ASSERT_EQ(i32(db, 550), 0);
  DbsvBlock wrong = db;
  // Flipping one token bit is enough to be refused. The refused close leaves the open in place,
  // since the real close then succeeds.
  put<uint64_t>(wrong, kOpenToken, get<uint64_t>(db, kOpenToken) ^ 2);
  EXPECT_NE(m.close(wrong), 0);
  EXPECT_EQ(m.close(db), 0);
}

TEST(DbsvElements, AppendReadRewriteDeleteAndShare) {
  DbsvTestDir dir;
  Manager m;
  std::string path = dir.path("E.DRW");
  DbsvBlock db = m.open(path);
  DbsvBlock db2 = m.open(path);
  ASSERT_EQ(i32(db2, 550), 0);
  // Two opens of one path share one file, so elements appended through db are visible through db2.
  EXPECT_EQ(Dbsv_FileCount(m.s), 1u);
  EXPECT_EQ(appendRaw(m, db, pointRecord(3, 10, 20)), 1);
  EXPECT_EQ(appendRaw(m, db, pointRecord(4, 30, 40)), 2);

  // The second open sees the first one's elements: seek, read from byte 0.
  DbsvBlock s = m.req(11, db2);
  put<int32_t>(s, 290, 2);
  db2 = dbcbOf(m.send(s), db2);
  EXPECT_EQ(db2[kEndFlag], 0);
  // After the seek, the span from kDataStart to kDataEnd covers the whole 24-byte point.
  EXPECT_EQ(u16(db2, kDataEnd) - u16(db2, kDataStart) + 1, 24);
  DbsvBlock r = m.req(17, db2);
  put<uint16_t>(r, 290, 30);
  r = m.send(r);
  EXPECT_EQ(i16(r, 292 + 2), 4);
  EXPECT_DOUBLE_EQ(f64(r, 292 + 8), 30.0);
  EXPECT_EQ(r[kEndFlag], 1);  // 30 > 24: zero-filled, end flag
  EXPECT_EQ(r[292 + 29], 0);

  // DB_HEAD: the point's pen from its attribute, geometry at 8.
  DbsvBlock at = m.req(31, db);
  put<int16_t>(at, 290, 5);
  // Request 31 with 5 at 290 must answer a positive attribute number at 292.
  int16_t pen_attr = i16(m.send(at), 292);
  EXPECT_GT(pen_attr, 0);
  s = m.req(11, db);
  put<int32_t>(s, 290, 1);
  db = dbcbOf(m.send(s), db);
  DbsvBlock h = m.send(m.req(26, db));
  // Request 26 answers the head: the kind at 290, the layer at 292 and the coordinates from 298.
  EXPECT_EQ(i16(h, 290), 1);
  EXPECT_EQ(i16(h, 292), 3);
  EXPECT_DOUBLE_EQ(f64(h, 290 + 8), 10.0);

  // DB_PUT_HEAD then NEXT on element 1 rewrites it with the registered pen.
  DbsvBlock ph = m.req(27, db);
  put<int16_t>(ph, 290, 1);
  put<int16_t>(ph, 292, 9);
  put<int16_t>(ph, 294, 1);
  put<int16_t>(ph, 296, 5);
  put<double>(ph, 298, 1.5);
  put<double>(ph, 306, 2.5);
  db = dbcbOf(m.send(ph), db);
  // Request 15 ends the rewrite of the current element begun by 27. The head read after it shows
  // layer 9, attribute 5 and y 2.5.
  db = dbcbOf(m.send(m.req(15, db)), db);
  h = m.send(m.req(26, db));
  EXPECT_EQ(i16(h, 292), 9);
  EXPECT_EQ(i16(h, 296), 5);
  EXPECT_DOUBLE_EQ(f64(h, 306), 2.5);

  DbsvBlock del = m.req(21, db);
  put<int32_t>(del, 290, 2);
  m.send(del);
  s = m.req(11, db2);
  put<int32_t>(s, 290, 2);
  db2 = dbcbOf(m.send(s), db2);
  h = m.send(m.req(26, db2));
  // A deleted element reads as kind 0 through the other open. After the commit it is still
  // counted, but its record is empty.
  EXPECT_EQ(i16(h, 290), 0);

  EXPECT_EQ(m.close(db2), 0);
  EXPECT_EQ(m.close(db), 0);
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  EXPECT_EQ(DrawDb_ElementCount(d), 2);
  EXPECT_TRUE(DrawDb_Record(d, 2)->empty());
}

// The element limit (the program's test hook) refuses new elements past it
// as a too-long element is refused; rewrites of existing ones go on.
TEST(DbsvElements, ElementLimitRefusesAppendsOnly) {
  DbsvTestDir dir;
  DbsvOptions options;
  options.max_elements = 2;
  Manager m(options);
  const std::string path = dir.path("L.DRW");
  DbsvBlock db = m.open(path);
  EXPECT_EQ(appendRaw(m, db, pointRecord(1, 1, 1)), 1);
  EXPECT_EQ(appendRaw(m, db, pointRecord(1, 2, 2)), 2);
  db = dbcbOf(m.send(m.req(13, db)), db);
  DbsvBlock w = m.req(18, db);
  const std::vector<uint8_t> third = pointRecord(1, 3, 3);
  put<uint16_t>(w, 290, static_cast<uint16_t>(third.size()));
  std::memcpy(w.data() + 292, third.data(), third.size());
  db = dbcbOf(m.send(w), db);
  // The third record is accepted piece by piece. Only NEXT refuses it, answering 1 at
  // kFinishResult and setting the end flag.
  DbsvBlock next = m.send(m.req(14, db));
  EXPECT_EQ(i32(next, kFinishResult), 1);
  db = dbcbOf(next, db);
  EXPECT_EQ(db[kEndFlag], 1);

  DbsvBlock s = m.req(11, db);
  put<int32_t>(s, 290, 1);
  db = dbcbOf(m.send(s), db);
  w = m.req(18, db);
  put<uint16_t>(w, 290, static_cast<uint16_t>(third.size()));
  std::memcpy(w.data() + 292, third.data(), third.size());
  db = dbcbOf(m.send(w), db);
  // Rewriting element 1 still succeeds at the limit. The file ends with two elements, the first
  // holding the third point's bytes.
  EXPECT_EQ(i32(m.send(m.req(15, db)), kFinishResult), 0);
  EXPECT_EQ(m.close(db), 0);

  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  ASSERT_EQ(DrawDb_ElementCount(d), 2);
  EXPECT_EQ(*DrawDb_Record(d, 1), DrawDbBytes(third.begin(), third.end()));
}

TEST(DbsvFaults, RangesAndCounts) {
  DbsvTestDir dir;
  Manager m;
  DbsvBlock db = m.open(dir.path("F.DRW"));
  // Header block: past 2048, negative offsets, pieces over 256.
  struct { int16_t off; uint16_t len; } bad[] = {{2000, 100}, {-2, 4}, {0, 300}};
  for (auto c : bad) {
    DbsvBlock w = m.req(122, db);
    put<int16_t>(w, 290, c.off);
    put<uint16_t>(w, 292, c.len);
    std::memset(w.data() + 294, 0x55, 446);
    m.send(w);
  }
  DbsvBlock r = m.req(121, db);
  put<int16_t>(r, 290, 1792);
  put<uint16_t>(r, 292, 256);
  r = m.send(r);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(r[294 + i], 0) << i;
  // Bytes 0-1 stay on header writes.
  DbsvBlock w = m.req(122, db);
  put<int16_t>(w, 290, 0);
  put<uint16_t>(w, 292, 4);
  m.send(w);
  r = m.req(121, db);
  put<uint16_t>(r, 292, 2);
  // A 4-byte write at offset 0 still leaves 255 in bytes 0-1.
  EXPECT_EQ(i16(m.send(r), 294), 255);

  // Print conditions: n outside 1..4, length over 256, range past 2048.
  struct { uint8_t n; int16_t off, len; } pc[] = {{0, 0, 10}, {5, 0, 10}, {1, 0, 257}, {1, 1900, 200}};
  for (auto c : pc) {
    DbsvBlock p = m.req(973, db);
    p[291] = c.n;
    put<int16_t>(p, 292, c.off);
    put<int16_t>(p, 294, c.len);
    m.send(p);
  }
  // 971 answers 0 at 290, so none of the four print conditions was stored.
  EXPECT_EQ(m.send(m.req(971, db))[290], 0);

  // 407 hands out at most 99 numbers per block.
  for (int i = 0; i < 150; ++i) appendRaw(m, db, pointRecord(1, i, i));
  DbsvBlock q = m.req(407, db);
  put<int32_t>(q, 332, 0);
  q = m.send(q);
  // With 150 elements, the first block holds 99 numbers, the 99th being 99. The block starting at
  // 99 holds the remaining 51, with -1 in the slot after them.
  EXPECT_EQ(i16(q, 340), 99);
  EXPECT_EQ(i32(q, 342 + 4 * 98), 99);
  q = m.req(407, db);
  put<int32_t>(q, 332, 99);
  q = m.send(q);
  EXPECT_EQ(i16(q, 340), 51);
  EXPECT_EQ(i32(q, 342 + 4 * 51), -1);

  // Over-long length bytes: a 17-byte field claiming 40 characters.
  DbsvBlock item = m.req(83, db);
  item[290] = 40;
  std::memset(item.data() + 291, 'x', 40);
  m.send(item);
  // The 40-character claim does not fit the 17-byte field, so 84 reads back an empty item.
  EXPECT_EQ(m.send(m.req(84, db))[290], 0);
  // 114 without a zero in its 257-byte path field.
  DbsvBlock img = m.req(114, db);
  std::memset(img.data() + 294, 'p', 257);
  m.send(img);
  // Neither malformed request stops the open from closing with 0.
  EXPECT_EQ(m.close(db), 0);
}

}  // namespace
