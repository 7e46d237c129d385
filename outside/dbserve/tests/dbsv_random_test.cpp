// Random request blocks and request sequences against the in-process
// handler: fixed seeds, bounded rounds; nothing may crash or leak.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

// Every request code the manager knows.
const int16_t kCodes[] = {-109, -112, 2, 11, 12, 13, 14, 15, 17, 18, 21, 23, 24, 26, 27, 29, 30, 31, 32,
                          33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 52, 54, 56, 62, 64, 65, 83, 84, 85, 86,
                          87, 88, 89, 90, 91, 92, 93, 94, 103, 104, 114, 118, 121, 122, 132, 133, 301, 302,
                          407, 408, 409, 411, 413, 414, 415, 416, 417, 421, 422, 432, 971, 972, 973, 974,
                          976, 977, 978, 979, 1302, 1311, 1314, 1317, 1320, 1323, 1324, 1325, 1326, 1407,
                          1408, 1410, 1427, 1428, 1432, 1433, 1435, 1446, 1447, 1448, 1449, 1450, 1461};

// After any garbage the manager still serves a plain client: open, append
// a point, read it back, close with the commit done.
void ExpectStillServes(DbsvServer* s, const DbsvTestDir& dir) {
  // The handler writes its reply into the block it is given, so the lambda returns that same
  // block; the extra packets are dropped.
  auto send = [&](DbsvBlock b) {
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(s, DbsvPeer{0, 0}, b, &packets);
    return b;
  };
  // Request -109 opens the drawing named by the Pascal string at 290 (field of 256); the open
  // succeeded only when the word at 550 is 0.
  DbsvBlock db = DbsvRequest(-109);
  putPascal(db, 290, 256, dir.path("VALID.DRW"));
  db = send(db);
  ASSERT_EQ(i32(db, 550), 0);
  // Copies the control-block region of a reply into db, so each later request carries the state
  // the previous one left.
  auto keep = [&](const DbsvBlock& reply) { std::memcpy(db.data() + kDbcb, reply.data() + kDbcb, kDbcbSize); };
  keep(send(DbsvRequest(13, &db)));
  // 24 bytes written with its length at 290 and read back byte for byte below.
  const uint8_t point[24] = {1, 0, 1, 0, 1, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 7, 7, 7, 7, 7, 7, 7, 7};
  DbsvBlock w = DbsvRequest(18, &db);
  put<uint16_t>(w, 290, sizeof point);
  std::memcpy(w.data() + 292, point, sizeof point);
  keep(send(w));
  DbsvBlock next = send(DbsvRequest(14, &db));
  ASSERT_EQ(i32(next, kFinishResult), 0);
  keep(next);
  // Same conversion as DbsvOneOpen::append: a record position of 5 gives 5 - 0 - 1 = 4, the number
  // that request 11 seeks to.
  int32_t p = i32(db, kRecordPos);
  DbsvBlock seek = DbsvRequest(11, &db);
  put<int32_t>(seek, 290, p - p / 128 - 1);
  keep(send(seek));
  DbsvBlock r = DbsvRequest(17, &db);
  put<uint16_t>(r, 290, sizeof point);
  r = send(r);
  EXPECT_EQ(std::memcmp(r.data() + 292, point, sizeof point), 0);
  // Request 2 closes the open; its result at 294 must be 0.
  EXPECT_EQ(i32(send(DbsvRequest(2, &db)), 294), 0);
}

// The fixed seed makes the 4000 rounds the same on every run; each round fills a whole block with
// random bytes, then sets only a known code.
TEST(DbsvRandom, BlocksAndSequences) {
  DbsvTestDir dir;
  DbsvServer* s = Dbsv_Create();
  std::mt19937 rng(20240611);
  std::vector<DbsvBlock> opens;
  for (int round = 0; round < 4000; ++round) {
    DbsvBlock b{};
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    int16_t code = kCodes[rng() % std::size(kCodes)];
    put<int16_t>(b, 0, code);
    // Open requests get a real path among R0, R1 and R2, and a value 0 to 2 at 546.
    if (code == -109 || code == -112) {
      putPascal(b, 290, 256, dir.path("R" + std::to_string(rng() % 3) + ".DRW"));
      put<int32_t>(b, 546, static_cast<int32_t>(rng() % 3));
    } else if (!opens.empty() && rng() % 4 != 0) {
      const DbsvBlock& o = opens[rng() % opens.size()];
      std::memcpy(b.data() + kDbcb, o.data() + kDbcb, kDbcbSize);
      // Small numbers make the requests reach real elements and tables.
      if (rng() % 2) put<int32_t>(b, 290, static_cast<int32_t>(rng() % 8));
      if (rng() % 2) put<uint16_t>(b, 292, static_cast<uint16_t>(rng() % 300));
    }
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(s, DbsvPeer{0, 0}, b, &packets);
    // Whatever the block holds, the reply must keep the request code at offset 0.
    ASSERT_EQ(i16(b, 0), code);
    if ((code == -109 || code == -112) && i32(b, 550) == 0) opens.push_back(b);
    // Drops the oldest recorded open, not the one the close named, so the list can keep control
    // blocks of opens already closed.
    if (code == 2 && !opens.empty() && rng() % 2) opens.erase(opens.begin());
    // Eight checks in all (rounds 499 to 3999). ASSERT_NO_FATAL_FAILURE is needed because an
    // ASSERT inside ExpectStillServes only returns from the helper.
    if (round % 500 == 499) { ASSERT_NO_FATAL_FAILURE(ExpectStillServes(s, dir)) << "after round " << round; }
  }
  Dbsv_Destroy(s);
}

}  // namespace
