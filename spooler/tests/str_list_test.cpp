/*
 * Tests VekStrList, a block of zero-terminated strings ended by one more zero, whose length field
 * counts every byte including that final zero. Add appends a string, SetFrom replaces the block
 * with a copy, Serialize copies the block out, and Get numbers the strings from 1. Functions that
 * report success answer 1, or 0 when they refuse.
 */
#include "spooler/str_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// With a null buffer Serialize returns the size it needs. The string is prefilled with 0x7F so any
// byte the second call leaves unwritten would show.
std::string Serialized(const VekStrList* list) {
  int size = VekStrList_Serialize(list, nullptr);
  std::string out(static_cast<size_t>(size), '\x7F');
  EXPECT_EQ(VekStrList_Serialize(list, out.data()), size);
  return out;
}

TEST(VekStrListTest, SerialisesAsDoubleZeroTerminatedBlock) {
  VekStrList* list = VekStrList_Create();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->length, 1u);
  EXPECT_EQ(Serialized(list), std::string("\0\0", 2));  // at least two bytes

  EXPECT_EQ(VekStrList_Add(list, "a"), 1);
  EXPECT_EQ(VekStrList_Add(list, ""), 1);  // adds nothing
  EXPECT_EQ(VekStrList_Add(list, nullptr), 1);
  EXPECT_EQ(VekStrList_Add(list, "bc"), 1);
  // "a" and "bc" with their zeros take 5 bytes, plus the final zero makes 6; the empty and null
  // adds added nothing.
  EXPECT_EQ(list->length, 6u);
  EXPECT_EQ(Serialized(list), std::string("a\0bc\0\0", 6));

  EXPECT_STREQ(VekStrList_Get(list, 1), "a");
  EXPECT_STREQ(VekStrList_Get(list, 2), "bc");
  EXPECT_EQ(VekStrList_Get(list, 3), nullptr);
  EXPECT_EQ(VekStrList_Get(list, 0), nullptr);
  VekStrList_Free(list);
}

TEST(VekStrListTest, SetFromCopiesTheBlock) {
  VekStrList* list = VekStrList_Create();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(VekStrList_Add(list, "old"), 1);
  const char block[] = "表\0ソ\0";  // the literal adds the final zero
  EXPECT_EQ(VekStrList_SetFrom(list, block), 1);
  // sizeof counts the literal's own zero, so the copied block ends in two zeros.
  EXPECT_EQ(list->length, sizeof block);
  EXPECT_STREQ(VekStrList_Get(list, 2), "ソ");
  EXPECT_EQ(VekStrList_Get(list, 3), nullptr);

  EXPECT_EQ(VekStrList_SetFrom(list, nullptr), 0);  // the data stays
  EXPECT_STREQ(VekStrList_Get(list, 1), "表");

  // An empty text sets the empty list, whose length is 1.
  EXPECT_EQ(VekStrList_SetFrom(list, ""), 1);  // the empty list
  EXPECT_EQ(list->length, 1u);
  EXPECT_EQ(VekStrList_Get(list, 1), nullptr);
  VekStrList_Free(list);
}

TEST(VekStrListTest, RefusesWhatIsNoList) {
  // Every call on this list returns 0 or null and Free leaves it alone. A null list is refused as
  // well.
  VekStrList fake{kVekStrListTag, 1, nullptr};  // right tag, but no global block
  EXPECT_EQ(VekStrList_Add(&fake, "a"), 0);
  EXPECT_EQ(VekStrList_Serialize(&fake, nullptr), 0);
  EXPECT_EQ(VekStrList_SetFrom(&fake, "a\0"), 0);
  EXPECT_EQ(VekStrList_Get(&fake, 1), nullptr);
  VekStrList_Free(&fake);  // left alone
  EXPECT_EQ(VekStrList_Add(nullptr, "a"), 0);
}

}  // namespace
