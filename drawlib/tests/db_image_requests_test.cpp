/*
 * Checks the requests FakeDbMan receives. It covers the image-file request's path limit and byte
 * layout, the paste-count request, and the code sequence of paste record replace and append, with
 * the fake's reply hook setting positions.
 */
#include "drawlib/db_image_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawlib/paste_records.h"
#include "toolframe/tests/fake_dbman.h"
#include "toolframe/tests/db_test_root.h"

namespace {

using F = FakeDbMan;

TEST(DbImageRequests, BackgroundPathBoundsAndLayout) {
  DbTestRoot root;
  F fake;
  DBCB dbcb{};
  std::string too_long(257, 'p');
  // A 257-character path is refused before any request is sent.
  EXPECT_NE(DB_Put_IMAGE_File_Inf(&dbcb, too_long.c_str(), 1, 2, 3, 4, 5, 6), 0);
  EXPECT_TRUE(fake.requests().empty());
  std::string longest(256, 'p');
  // The longest path, 256 characters, is stored zero-terminated at byte 294. The first two numbers
  // go as 32-bit values at 551 and 555, and the third and sixth as single bytes at 559 and 562.
  ASSERT_EQ(DB_Put_IMAGE_File_Inf(&dbcb, longest.c_str(), 100, -200, 3, 4, 5, 6), 0);
  DbcalRequest sent = fake.requests().back();
  EXPECT_EQ(sent.code, 114);
  const auto* b = reinterpret_cast<const uint8_t*>(&sent);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 294), longest);
  EXPECT_EQ(F::Get<int32_t>(sent, 551), 100);
  EXPECT_EQ(F::Get<int32_t>(sent, 555), -200);
  EXPECT_EQ(b[559], 3);
  EXPECT_EQ(b[562], 6);
  ASSERT_EQ(DB_Put_IMAGE_File_PasteCount(&dbcb, 4), 0);
  EXPECT_EQ(fake.requests().back().code, 118);
  EXPECT_EQ(F::Get<int16_t>(fake.requests().back(), 290), 4);
}

TEST(PasteRecords, ReplaceAndAppend) {
  DbTestRoot root;
  // The hook answers code 14 with position 12, since 12 / 127 is 0 in integer division.
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    if (in.code == 14) out.dbcb.position = 12 + 12 / 127;  // after element 11
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  uint8_t record[kPasteRecordSize] = {20};
  ASSERT_EQ(VekDb_PasteRec_Replace(&dbcb, 4, record), 0);
  EXPECT_EQ(fake.codes(), (std::vector<int16_t>{11, 18, 18, 14}));
  EXPECT_EQ(F::Get<int32_t>(fake.requests()[0], 290), 4);
  EXPECT_EQ(VekDb_PasteRec_Append(&dbcb, record), 11);
  fake.Stop();
  // Once the fake is stopped, the append reports -1.
  EXPECT_EQ(VekDb_PasteRec_Append(&dbcb, record), -1);
}

}  // namespace
