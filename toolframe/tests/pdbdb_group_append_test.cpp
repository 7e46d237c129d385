// The appending group functions: the head as the manager receives it, the
// members, the element number at the end, and the search by padded name.
#include "toolframe/pdbdb_group_append.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

namespace {

using F = FakeDbMan;

// The bytes of every data write, in order.
std::vector<std::string> Writes(FakeDbMan& fake, int16_t data_code) {
  std::vector<std::string> out;
  for (const auto& r : fake.requests())
    if (r.code == data_code)
      out.emplace_back(reinterpret_cast<const char*>(&r) + 292, F::Get<uint16_t>(r, 290));
  return out;
}

}  // namespace

TEST(GroupAppend, HeadNamesAreCutOrPaddedTo16AndMembersFollow) {
  DbTestRoot root;
  F fake;
  DBCB dbcb{};
  // The code of a data write, learnt from one.
  const int32_t probe = 0x01020304;
  ASSERT_EQ(VekDb_GroupAdd(&dbcb, probe), 0);
  const int16_t data_code = fake.requests().back().code;
  struct Case { const char* name; const char* stored; };
  for (Case c : {Case{"VEKSEIKA 1", "VEKSEIKA 1      "}, Case{"A_NAME_LONGER_THAN_16", "A_NAME_LONGER_TH"}, Case{"", "                "}}) {
    const size_t before = Writes(fake, data_code).size();
    ASSERT_EQ(VekDb_GroupAppendBegin(&dbcb, c.name), 0);
    ASSERT_EQ(VekDb_GroupAdd(&dbcb, 7), 0);
    ASSERT_EQ(VekDb_GroupAdd(&dbcb, -1), 0);  // skipped
    const std::vector<std::string> writes = Writes(fake, data_code);
    ASSERT_EQ(writes.size(), before + 2) << c.name;
    const std::string& head = writes[before];
    ASSERT_EQ(head.size(), 60u);
    EXPECT_EQ(head.substr(0, 4), std::string("\x0d\0\0\0", 4));
    EXPECT_EQ(head.substr(4, 16), c.stored);
    EXPECT_EQ(head.substr(20), std::string(40, ' '));
    EXPECT_EQ(writes[before + 1], std::string("\x07\0\0\0", 4));
  }
}

TEST(GroupAppend, FindAsksForThePaddedNameAndNoneGivesMinusOne) {
  DbTestRoot root;
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    // The group search (417) finds nothing.
    if (in.code == 417) F::Set<int32_t>(out, 307, -1);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  EXPECT_EQ(VekDb_GroupFind(&dbcb, "GRP", nullptr), -1);
  bool padded = false;
  for (const auto& r : fake.requests()) {
    const std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
    if (bytes.find("GRP             ") != std::string::npos) padded = true;
  }
  EXPECT_TRUE(padded);
}

// The group's end: the manager finishes the element being written, and the
// number is the one before the end position it answers; a refusal gives
// no number.
TEST(GroupAppend, EndGivesTheLastElementOrNoneWhenRefused) {
  DbTestRoot root;
  int32_t refusal = 0;
  F fake([&](const DbcalRequest& in) {
    DbcalRequest out = in;
    out.dbcb.position = 300;  // element 300 - 300 / 128 = 298
    if (in.code == 14) F::Set<int32_t>(out, 290, refusal);
    return std::vector<DbcalRequest>{out};
  });
  DBCB dbcb{};
  int32_t number = 0;
  ASSERT_EQ(VekDb_GroupAppendEnd(&dbcb, &number), 0);
  EXPECT_EQ(number, 297);
  refusal = 5;
  EXPECT_EQ(VekDb_GroupAppendEnd(&dbcb, &number), -1);
  EXPECT_EQ(number, -1);
}
