// Every element kind 1-20 has two forms on the pipe: the raw record, and the
// 136-byte header (with its extra word) plus data. Each form written must
// read back as the other, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

constexpr size_t kHeadWithExtra = 138;

struct TwoForms {
  std::vector<uint8_t> raw;
  std::vector<uint8_t> head;  // 138 bytes from 290
  std::vector<uint8_t> data;
};

TwoForms ReadBoth(DbsvOneOpen& m, int32_t n) {
  TwoForms f;
  m.seek(n);
  f.raw = m.read(static_cast<size_t>(m.dataLength()));
  m.seek(n);
  DbsvBlock h = m.send(m.req(26));
  m.keep(h);
  f.head.assign(h.begin() + 290, h.begin() + 290 + kHeadWithExtra);
  f.data = m.read(static_cast<size_t>(m.dataLength()));
  return f;
}

int32_t AppendThroughHeader(DbsvOneOpen& m, const TwoForms& f) {
  m.keep(m.send(m.req(13)));
  DbsvBlock ph = m.req(27);
  std::memcpy(ph.data() + 290, f.head.data(), kHeadWithExtra);
  m.keep(m.send(ph));
  m.data(f.data);
  DbsvBlock next = m.send(m.req(14));
  EXPECT_EQ(i32(next, kFinishResult), 0);
  m.keep(next);
  int32_t p = i32(m.db, kRecordPos);
  return p - p / 128 - 1;
}

TEST(DbsvKinds, HeaderAndRawFormsAgreeForEveryKind) {
  DbsvOneOpen m;
  DrawDbDrawing sample;
  DrawDb_BuildKindsSample(&sample);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(m.path, sample, &error)) << error;
  m.close();  // the fixture's first open found no file: its commit is refused
  m.open();
  ASSERT_EQ(i32(m.db, 550), 0);

  std::set<int> kinds;
  const int32_t count = DrawDb_ElementCount(sample);
  for (int32_t n = 1; n <= count; ++n) {
    const DrawDbBytes& record = *DrawDb_Record(sample, n);
    int16_t kind = 0;
    if (!DrawDb_RecI16(record, 0, &kind)) continue;  // deleted
    SCOPED_TRACE(testing::Message() << "element " << n << " kind " << kind);
    const TwoForms original = ReadBoth(m, n);
    ASSERT_EQ(original.raw, std::vector<uint8_t>(record.begin(), record.end()));
    // Texts: the data is the length word and the text, as the client's
    // writers send them.
    if (std::abs(kind) == 7 || std::abs(kind) == 8) {
      const size_t length_at = std::abs(kind) == 7 ? 48 : 32;
      EXPECT_EQ(original.data, std::vector<uint8_t>(record.begin() + length_at, record.end()));
    }

    // Header and data in, the record out.
    const int32_t by_header = AppendThroughHeader(m, original);
    ASSERT_GT(by_header, count);
    const TwoForms from_header = ReadBoth(m, by_header);
    EXPECT_EQ(from_header.raw, original.raw);
    EXPECT_EQ(from_header.head, original.head);
    EXPECT_EQ(from_header.data, original.data);

    // The record in, header and data out.
    const int32_t by_raw = m.append(original.raw);
    ASSERT_EQ(by_raw, by_header + 1);
    const TwoForms from_raw = ReadBoth(m, by_raw);
    EXPECT_EQ(from_raw.head, original.head);
    EXPECT_EQ(from_raw.data, original.data);
    kinds.insert(std::abs(kind));
  }
  std::set<int> all;
  for (int k = 1; k <= kDrawDbKindMax; ++k) all.insert(k);
  EXPECT_EQ(kinds, all);
}

}  // namespace
