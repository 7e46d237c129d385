// Group elements through the header path and the raw path.
#include <gtest/gtest.h>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

std::vector<uint8_t> groupData(const std::string& name, const char gap[4], std::initializer_list<int32_t> members) {
  std::vector<uint8_t> d(name.begin(), name.end());
  d.resize(16, ' ');
  d.resize(56, ' ');
  d.insert(d.end(), gap, gap + 4);
  for (int32_t e : members) d.insert(d.end(), reinterpret_cast<uint8_t*>(&e), reinterpret_cast<uint8_t*>(&e) + 4);
  return d;
}

TEST(DbsvGroup, HeaderPathAndRawPathMeetInOneRecord) {
  DbsvOneOpen m;
  for (int i = 0; i < 3; ++i) {
    DrawDbBytes p(24, 0);
    p[0] = 1;
    m.append(p);
  }
  // Header path: kind, layer and coordinate system in the header; name,
  // forty blanks, four bytes and the members as data.
  m.keep(m.send(m.req(13)));
  DbsvBlock ph = m.req(27);
  put<int16_t>(ph, 290, 13);
  put<int16_t>(ph, 292, 1);
  put<int16_t>(ph, 294, 1);
  m.keep(m.send(ph));
  m.data(groupData("OVERLAY", "XXXX", {2, 3}));
  m.keep(m.send(m.req(14)));

  // Raw, the record: name at +4, blanks to +60, members from +60.
  m.seek(4);
  ASSERT_EQ(m.dataLength(), 68);
  std::vector<uint8_t> rec = m.read(68);
  EXPECT_EQ(rec[0], 13);
  EXPECT_EQ(rec[2], 1);
  EXPECT_EQ(std::string(rec.begin() + 4, rec.begin() + 20), "OVERLAY         ");
  EXPECT_EQ(std::string(rec.begin() + 20, rec.begin() + 60), std::string(40, ' '));
  int32_t member;
  std::memcpy(&member, rec.data() + 64, 4);
  EXPECT_EQ(member, 3);

  // Header path back: the gap reads as zero.
  m.seek(4);
  DbsvBlock h = m.send(m.req(26));
  m.keep(h);
  EXPECT_EQ(i16(h, 290), 13);
  EXPECT_EQ(i16(h, 292), 1);
  ASSERT_EQ(m.dataLength(), 68);
  const char zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(m.read(68), groupData("OVERLAY", zero, {2, 3}));

  // The raw form (kind 13, layer 0, name, forty blanks, members) read
  // through the header.
  std::vector<uint8_t> raw = {13, 0, 0, 0};
  std::vector<uint8_t> body = groupData("RAW", "    ", {1});
  raw.insert(raw.end(), body.begin(), body.begin() + 56);
  raw.insert(raw.end(), body.begin() + 60, body.end());
  ASSERT_EQ(m.append(raw), 5);
  m.seek(5);
  m.keep(m.send(m.req(26)));
  ASSERT_EQ(m.dataLength(), 64);
  EXPECT_EQ(m.read(64), groupData("RAW", zero, {1}));

  // The queries see both; the file holds the records.
  DbsvBlock f = m.req(417);
  putPascal(f, 290, 17, "OVERLAY");
  EXPECT_EQ(i32(m.send(f), 307), 4);
  DbsvBlock g = m.req(413);
  put<int32_t>(g, 290, 1);
  EXPECT_EQ(i32(m.send(g), 294), 5);
  ASSERT_EQ(m.close(), 0);
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(m.path, &d, &error)) << error;
  EXPECT_EQ(*DrawDb_Record(d, 4), DrawDbBytes(rec.begin(), rec.end()));
  EXPECT_EQ(*DrawDb_Record(d, 5), DrawDbBytes(raw.begin(), raw.end()));
}

}  // namespace
