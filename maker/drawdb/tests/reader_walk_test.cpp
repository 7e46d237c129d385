// The inline record walk: DBCBs that name no open (stale, foreign, garbage)
// are refused without reading anything, and opens on several threads at
// once keep their own positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/drawdb_fixture.h"

namespace {

// A drawing of `count` lines; record i (from 1) holds i and `tag` as its
// first two coordinates.
std::string SaveNumbered(const DrawDbTempDir& dir, const std::string& name, int count, double tag) {
  DrawDbDrawing d;
  DrawDb_InitEmpty(&d);
  for (int i = 1; i <= count; ++i) {
    DrawDbRecordBuilder r(1, 1, 1, 0);
    r.F64(i).F64(tag);
    DrawDb_Append(&d, r.Bytes());
  }
  std::string error;
  EXPECT_TRUE(DrawDb_Save(dir.File(name.c_str()), d, &error)) << error;
  return dir.File(name.c_str());
}

// Walks an open DBCB from the head as whole-drawing readers do and checks
// every step: the record's numbers, the DBCB's position and end flag.
// Returns how many records were read.
int WalkAndCheck(DBCB* cb, int count, double tag) {
  EXPECT_EQ(ODB_HEAD(cb), 0);
  std::vector<uint8_t> buffer(65535);
  int read = 0;
  int32_t position = 0, length = 0;
  while (ODB_RTN(cb, &position) == 0) {
    EXPECT_EQ(position, read + 1);
    EXPECT_EQ(ODB_REST_RECORD(cb, &length), 0);
    EXPECT_EQ(ODB_GET(cb, buffer.data(), length), length);
    double v[2];
    std::memcpy(v, buffer.data() + 8, 16);
    EXPECT_EQ(v[0], read + 1.0);
    EXPECT_EQ(v[1], tag);
    ++read;
    EXPECT_EQ(ODB_SKP(cb), 0);
    EXPECT_EQ(DrawDb_DecodePosition(cb->position), read + 1);
    EXPECT_EQ(cb->end_flag, read == count ? 1 : 0);
  }
  EXPECT_EQ(position, count + 1);
  return read;
}

void ExpectRefused(DBCB* cb) {
  int32_t position = 9, length = 9;
  uint8_t buffer[64];
  EXPECT_EQ(ODB_RTN(cb, &position), -1);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(ODB_REST_RECORD(cb, &length), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(ODB_GET(cb, buffer, sizeof buffer), -1);
  EXPECT_EQ(ODB_SKP(cb), -1);
  EXPECT_EQ(ODB_HEAD(cb), -1);
  const uint8_t* record = nullptr;
  EXPECT_FALSE(ODB_RecordAt(cb, 1, &record, &length));
  EXPECT_EQ(record, nullptr);
}

TEST(DrawDbReaderWalk, ReaderAreasThatNameNoOpenAreRefused) {
  DrawDbTempDir dir;
  const std::string path = SaveNumbered(dir, "A.DRW", 4, 1.0);
  DBCB live{};
  ASSERT_EQ(ODB_OPEN_forREAD(&live, path.c_str()), 0);
  int32_t slot;
  uint32_t token;
  std::memcpy(&slot, live.reader_area, 4);
  std::memcpy(&token, live.reader_area + 4, 4);
  struct Case {
    const char* what;
    int32_t slot;
    uint32_t token;
  } cases[] = {
      {"cleared", 0, 0},
      {"slot 0 with the live token", 0, token},
      {"negative slot", -1, token},
      {"slot past the table", 4097, token},
      {"largest slot, free", 4096, token},
      {"live slot, no token", slot, 0},
      {"live slot, another token", slot, token + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DBCB cb = live;
    std::memcpy(cb.reader_area, &c.slot, 4);
    std::memcpy(cb.reader_area + 4, &c.token, 4);
    ExpectRefused(&cb);
  }
  EXPECT_EQ(WalkAndCheck(&live, 4, 1.0), 4);  // the live open went on untouched
  ODB_CLOSE(&live);
}

// A copy of a closed DBCB still holds its slot; every later open of that
// slot takes another token, so the copy never walks someone else's drawing.
TEST(DrawDbReaderWalk, StaleCopyNeverNamesTheOpenThatTakesItsSlot) {
  DrawDbTempDir dir;
  const std::string a = SaveNumbered(dir, "A.DRW", 3, 1.0), b = SaveNumbered(dir, "B.DRW", 5, 2.0);
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, a.c_str()), 0);
  DBCB stale = cb;
  ASSERT_EQ(ODB_CLOSE(&cb), 0);
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(ODB_OPEN_forREAD(&cb, b.c_str()), 0);
    ASSERT_EQ(std::memcmp(cb.reader_area, stale.reader_area, 4), 0) << "the slot is taken again";
    ExpectRefused(&stale);
    int32_t position = 0;
    EXPECT_EQ(ODB_RTN(&cb, &position), 0);
    EXPECT_EQ(position, 1);  // the stale calls moved nothing
    stale = cb;
    ASSERT_EQ(ODB_CLOSE(&cb), 0);
  }
}

// Positions past 127 and 128 elements encode with a gap in the DBCB: the
// walk publishes them as the client decodes them.
TEST(DrawDbReaderWalk, WalkPublishesEveryPositionAcrossTheEncodingSteps) {
  DrawDbTempDir dir;
  const std::string path = SaveNumbered(dir, "LONG.DRW", 300, 7.0);
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, path.c_str()), 0);
  EXPECT_EQ(WalkAndCheck(&cb, 300, 7.0), 300);
  EXPECT_EQ(ODB_SKP(&cb), 0);  // past the end stays at the end
  EXPECT_EQ(DrawDb_DecodePosition(cb.position), 301);
  EXPECT_EQ(cb.end_flag, 1);
  ODB_CLOSE(&cb);
}

// The walk's division by 127 by a multiply holds for every element number
// the format allows: around each multiple of 127, at the top of the range,
// and on a sweep through it.
TEST(DrawDbReaderWalk, PositionDivisionMatchesForEveryElementNumber) {
  std::vector<int64_t> numbers = {0, 1, 126, 127, 128, 253, 254, 255, 0x7FFFFFFE, 0x7FFFFFFF};
  for (int64_t m = 127; m < 0x7FFFFFFF; m = m * 3 + 127 * 5)
    for (int64_t d : {-1, 0, 1}) numbers.push_back(m + d);
  for (int64_t k = 0x7FFFFFFF / 127 - 2; k * 127 <= 0x7FFFFFFF; ++k)
    for (int64_t d : {-1, 0, 1}) numbers.push_back(k * 127 + d);
  for (int64_t n = 0; n <= 0x7FFFFFFF; n += 65521) numbers.push_back(n);
  for (int64_t n : numbers) {
    if (n < 0 || n > 0x7FFFFFFF) continue;
    ASSERT_EQ(DrawDbWalk_Div127(static_cast<int32_t>(n)), static_cast<uint32_t>(n / 127)) << n;
  }
}

// A record in place is the record ODB_GET copies, and its element becomes
// current as ODB_SEEK makes it; the end and positions outside give none.
TEST(DrawDbReaderWalk, RecordInPlaceIsTheCopiedRecordAndMovesAsSeek) {
  DrawDbTempDir dir;
  const std::string path = SaveNumbered(dir, "PLACE.DRW", 200, 3.0);
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, path.c_str()), 0);
  std::vector<uint8_t> buffer(65535);
  for (int32_t position : {200, 1, 128, 127, 129}) {
    SCOPED_TRACE(position);
    const uint8_t* record = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(ODB_RecordAt(&cb, position, &record, &length));
    DBCB seek = cb;
    ASSERT_EQ(ODB_SEEK(&seek, position), 0);
    EXPECT_EQ(cb.position, seek.position);
    EXPECT_EQ(cb.end_flag, seek.end_flag);
    int32_t current = 0;
    EXPECT_EQ(ODB_RTN(&cb, &current), 0);
    EXPECT_EQ(current, position);
    ASSERT_EQ(ODB_GET(&cb, buffer.data(), 65535), length);
    EXPECT_EQ(std::memcmp(record, buffer.data(), size_t(length)), 0);
    double v[2];
    std::memcpy(v, record + 8, 16);
    EXPECT_EQ(v[0], position);
  }
  const uint8_t* record = nullptr;
  int32_t length = -1;
  for (int32_t outside : {0, -1, 202}) EXPECT_FALSE(ODB_RecordAt(&cb, outside, &record, &length)) << outside;
  int32_t current = 0;
  EXPECT_EQ(ODB_RTN(&cb, &current), 0);
  EXPECT_EQ(current, 129);  // positions outside moved nothing
  EXPECT_FALSE(ODB_RecordAt(&cb, 201, &record, &length));
  EXPECT_EQ(ODB_RTN(&cb, &current), 1);  // the end, as ODB_SEEK leaves it
  EXPECT_EQ(cb.end_flag, 1);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(length, -1);
  ODB_CLOSE(&cb);
}

// ODB_GET copies exactly the record, or the first `length` bytes of it when
// the caller asks for fewer, and writes nothing past them: every length the
// copy treats case by case, and a long record.
TEST(DrawDbReaderWalk, GetCopiesTheRecordOrTheLengthAskedAndNothingPast) {
  DrawDbTempDir dir;
  std::vector<size_t> lengths;
  for (size_t n = 2; n <= 80; ++n) lengths.push_back(n);
  lengths.push_back(300);
  DrawDbDrawing d;
  DrawDb_InitEmpty(&d);
  for (size_t n : lengths) {
    std::vector<uint8_t> record(n);
    for (size_t i = 0; i < n; ++i) record[i] = static_cast<uint8_t>(n * 7 + i);
    ASSERT_GT(DrawDb_Append(&d, record.data(), record.size()), 0);
  }
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir.File("LENGTHS.DRW"), d, &error)) << error;
  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, dir.File("LENGTHS.DRW").c_str()), 0);
  constexpr uint8_t kUntouched = 0xEE;
  for (size_t e = 0; e < lengths.size(); ++e) {
    const int32_t n = static_cast<int32_t>(lengths[e]);
    SCOPED_TRACE(n);
    for (int32_t asked : {n, n - 1, 1, 0}) {
      SCOPED_TRACE(asked);
      std::vector<uint8_t> buffer(400, kUntouched);
      ASSERT_EQ(ODB_GET(&cb, buffer.data(), asked), asked);
      EXPECT_EQ(std::memcmp(buffer.data(), d.records[e].data(), size_t(asked)), 0);
      for (size_t i = size_t(asked); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kUntouched) << "byte " << i;
    }
    ODB_SKP(&cb);
  }
  int32_t position = 0;
  EXPECT_EQ(ODB_RTN(&cb, &position), 1);
  ODB_CLOSE(&cb);
}

TEST(DrawDbReaderWalk, ThreadsWalkTheirOwnDrawingsAtOnce) {
  DrawDbTempDir dir;
  constexpr int kThreads = 8;
  std::vector<std::string> paths;
  for (int t = 0; t < kThreads; ++t)
    paths.push_back(SaveNumbered(dir, "T" + std::to_string(t) + ".DRW", 50 + 37 * t, t + 0.5));
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const int count = 50 + 37 * t;
      for (int round = 0; round < 20; ++round) {
        DBCB cb{};
        if (ODB_OPEN_forREAD(&cb, paths[t].c_str()) != 0 || WalkAndCheck(&cb, count, t + 0.5) != count)
          ++failures[t];
        ODB_CLOSE(&cb);
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
