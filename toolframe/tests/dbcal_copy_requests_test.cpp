// Whole element records in pieces, attribute values read back at their
// fields, the fill-outline requests, and the second names.
#include "toolframe/dbcal_copy_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

namespace {

using F = FakeDbMan;

// Each test gets its own scratch root; the start wait is reset before any fake manager is built.
class DbcalCopyRequests : public ::testing::Test {
 protected:
  void SetUp() override { DbServe_SetStartWait(-1, 0); }
  DbTestRoot root_;
};

}  // namespace

TEST_F(DbcalCopyRequests, WholeRecordsGoInPiecesWithTheLastOnItsOwnCode) {
  // The reply fills its data field from offset 292 with the request code plus the byte index, so
  // every piece shows which code brought it back.
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    const int n = F::Get<int16_t>(in, 290);
    for (int i = 0; i < n; ++i) reinterpret_cast<uint8_t*>(&out)[292 + i] = static_cast<uint8_t>(in.code + i);
    out.dbcb.position = in.code;  // the context of the last reply comes back
    return std::vector<DbcalRequest>{out};
  });
  // Reads go out as code 17 for every full piece but the last, which goes as 977; pieces are at
  // most 256 bytes, e.g. 600 splits into 256, 256 and 88.
  struct Case { int n; std::vector<int16_t> read_codes; std::vector<int16_t> pieces; };
  for (const Case& c : {Case{512, {17, 977}, {256, 256}}, Case{256, {977}, {256}}, Case{257, {17, 977}, {256, 1}},
                        Case{1, {977}, {1}}, Case{600, {17, 17, 977}, {256, 256, 88}}}) {
    // Only requests sent for this case are counted.
    const size_t before = fake.requests().size();
    // One byte past the length stays 0xEE, so a write beyond the asked length shows up.
    std::vector<uint8_t> buffer(c.n + 1, 0xEE);
    DBCB dbcb{};
    ASSERT_EQ(DB_READ_ELEMENT(&dbcb, buffer.data(), c.n), 0);
    const auto requests = fake.requests();
    std::vector<int16_t> codes, pieces;
    for (size_t i = before; i < requests.size(); ++i) {
      codes.push_back(requests[i].code);
      pieces.push_back(F::Get<int16_t>(requests[i], 290));
    }
    EXPECT_EQ(codes, c.read_codes) << c.n;
    EXPECT_EQ(pieces, c.pieces) << c.n;
    // The last byte comes from the 977 piece at index (n-1)%256; for 600 that is 977+87, cut to a
    // byte.
    EXPECT_EQ(buffer[c.n - 1], static_cast<uint8_t>(977 + (c.n - 1) % 256));
    EXPECT_EQ(buffer[c.n], 0xEE);
    // The position is the one the final reply carried.
    EXPECT_EQ(dbcb.position, 977);
  }
  std::vector<uint8_t> data(512, 5);
  DBCB dbcb{};
  const size_t before = fake.requests().size();
  // Writes mirror reads: 18 for the first piece, 976 for the last, whose 256th data byte at
  // 292+255 holds the caller's 5.
  ASSERT_EQ(DB_WRITE_ELEMENT(&dbcb, data.data(), 512), 0);
  const auto requests = fake.requests();
  ASSERT_EQ(requests.size() - before, 2u);
  EXPECT_EQ(requests[before].code, 18);
  EXPECT_EQ(requests[before + 1].code, 976);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&requests[before + 1])[292 + 255], 5);
}

// Any length outside 1 to 65535 answers -1 before a request is sent, while 65535 itself is
// accepted.
TEST_F(DbcalCopyRequests, LengthsOutsideOneTo65535SendNothing) {
  F fake;
  std::vector<uint8_t> buffer(70000);
  DBCB dbcb{};
  for (int n : {0, -1, 65536}) {
    EXPECT_EQ(DB_READ_ELEMENT(&dbcb, buffer.data(), n), -1) << n;
    EXPECT_EQ(DB_WRITE_ELEMENT(&dbcb, buffer.data(), n), -1) << n;
  }
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_EQ(DB_READ_ELEMENT(&dbcb, buffer.data(), 65535), 0);
}

TEST_F(DbcalCopyRequests, AttributesAreAskedAndReadAtTheirFields) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    // The reply sets every field any of the six calls reads, so each call picks up only its own
    // value.
    F::Set<int16_t>(out, 290, 11);
    F::Set<int16_t>(out, 292, 12);
    F::Set<double>(out, 294, 1.5);
    F::Set<double>(out, 302, 2.5);
    F::Set<double>(out, 310, 3.5);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  int16_t a = 0, b = 0;
  double d = 0, pitches[3] = {};
  ASSERT_EQ(DB_GET_ATT_POINT(&dbcb, 7, &a), 0);
  EXPECT_EQ(a, 11);
  ASSERT_EQ(DB_GET_ATT_LINE(&dbcb, 8, &a, &b, pitches), 0);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(pitches[2], 3.5);
  ASSERT_EQ(DB_GET_ATT_FACE(&dbcb, 9, &a, &b), 0);
  ASSERT_EQ(DB_GET_ATT_MARK(&dbcb, 10, &a, &b, &d), 0);
  EXPECT_EQ(d, 1.5);
  ASSERT_EQ(DB_GET_ATT_ARROW(&dbcb, 11, &a, &b, &d), 0);
  ASSERT_EQ(DB_GET_ATT_TEXT(&dbcb, 12, &a, &b, &d), 0);
  const auto r = fake.requests();
  ASSERT_EQ(r.size(), 6u);
  struct Field { int16_t code; int offset; int16_t number; };
  // The code each call sends and the offset where its attribute number is written; mark, arrow and
  // text share offset 302.
  const Field fields[] = {{32, 292, 7}, {34, 318, 8}, {36, 294, 9}, {40, 302, 10}, {42, 302, 11}, {38, 302, 12}};
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].code, fields[i].code);
    EXPECT_EQ(F::Get<int16_t>(r[i], fields[i].offset), fields[i].number) << fields[i].code;
  }
}

TEST_F(DbcalCopyRequests, FillOutlineRequestsCarryElementOutlineAndItem) {
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    // Only the count request (1461) answers 3 at offset 348; the get-first reply puts 4 at offset
    // 298, which must land in item[0].
    F::Set<int32_t>(out, 348, in.code == 1461 ? 3 : 0);
    if (in.code == 1446) F::Set<int16_t>(out, 298, 4);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  EXPECT_EQ(DB_FILL_COUNT(&dbcb, 21), 3);
  uint8_t item[kDbFillItemSize] = {};
  EXPECT_EQ(DB_FILL_GET_FIRST(&dbcb, 21, 2, item), 0);
  EXPECT_EQ(item[0], 4);
  EXPECT_EQ(DB_FILL_PUT_FIRST(&dbcb, 22, 2, item), 0);
  EXPECT_EQ(DB_FILL_END(&dbcb, 22, 2), 0);
  EXPECT_EQ(DB_UNDEF_LAYER(&dbcb, 5), 0);
  const auto r = fake.requests();
  EXPECT_EQ(fake.codes(), (std::vector<int16_t>{1461, 1446, 1448, 1450, 54}));
  // The put-first request carries element 22, outline 2 and the item read back.
  EXPECT_EQ(F::Get<int32_t>(r[2], 290), 22);
  EXPECT_EQ(F::Get<int32_t>(r[2], 294), 2);
  EXPECT_EQ(F::Get<int16_t>(r[2], 298), 4);
  EXPECT_EQ(F::Get<int16_t>(r[4], 290), 5);
}
