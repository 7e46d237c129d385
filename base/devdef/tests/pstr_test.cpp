/*
 * Runs PStr_ToCStr and PStr_FromCStr on a field of `capacity` bytes with four '~' bytes on each
 * side, and checks the returned lengths, where texts are cut and that neither function touched a
 * guard byte.
 */
#include "base/devdef/pstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A field of `capacity` bytes inside a guarded buffer.
struct Guarded {
  // The field starts four bytes in, so `bytes` is the field plus four guard bytes before and four
  // after it.
  explicit Guarded(size_t capacity) : bytes(capacity + 8, '\x7E'), capacity(capacity) {}
  char* field() { return &bytes[4]; }
  bool GuardsIntact() const {
    return bytes.compare(0, 4, "~~~~") == 0 && bytes.compare(4 + capacity, 4, "~~~~") == 0;
  }
  std::string bytes;
  size_t capacity;
};

TEST(PStr, LengthByteBeyondCapacityStaysInsideTheField) {
  Guarded g(11);
  g.field()[0] = '\xFF';
  std::memcpy(g.field() + 1, "0123456789", 10);
  // The length byte says 255, but it is cut to capacity - 1 = 10, so the ten digits are moved down
  // and the terminator lands inside the field.
  EXPECT_EQ(PStr_ToCStr(g.field(), g.capacity), 10);
  EXPECT_STREQ(g.field(), "0123456789");
  EXPECT_TRUE(g.GuardsIntact());
}

TEST(PStr, CutsOnCharacterBoundary) {
  // Length 255 over "a" and lead/trail pairs: the pair across the end goes.
  Guarded g(6);
  g.field()[0] = '\xFF';
  std::memcpy(g.field() + 1, "a\x95\x5C\x95\x5C", 5);  // a 表 表
  // 255 is cut to 5; taking \x95 as a lead byte as the test does, the walk goes a to 1, the first
  // pair to 3 and the second pair to 5, so all five bytes stay.
  EXPECT_EQ(PStr_ToCStr(g.field(), g.capacity), 5);
  EXPECT_EQ(std::string(g.field(), 6), std::string("a\x95\x5C\x95\x5C\0", 6));
  Guarded h(5);
  h.field()[0] = 4;
  std::memcpy(h.field() + 1, "a\x95\x5C\x95", 4);  // the last lead byte has no trail
  // Length 4: a to 1, the pair to 3, then the lead byte at 3 has no fourth byte after it (3 + 1 >=
  // 4), so the cut is at 3.
  EXPECT_EQ(PStr_ToCStr(h.field(), h.capacity), 3);
  EXPECT_STREQ(h.field(), "a\x95\x5C");
  EXPECT_TRUE(g.GuardsIntact());
  EXPECT_TRUE(h.GuardsIntact());
}

TEST(PStr, FromCStrOfFieldWithoutZero) {
  Guarded g(8);
  std::memcpy(g.field(), "abcdefgh", 8);
  // strnlen finds no zero and gives 8, which is cut to 7; the result is 7 + 1, and 'h' is
  // overwritten.
  EXPECT_EQ(PStr_FromCStr(g.field(), g.capacity), 8);
  EXPECT_EQ(std::string(g.field(), 8), std::string("\x07" "abcdefg"));
  EXPECT_TRUE(g.GuardsIntact());
}

TEST(PStr, RoundTripRestoresTheField) {
  Guarded g(17);
  std::memcpy(g.field(), "NAME\x95\x5C\0zzzzzzzzzz", 17);
  const std::string before = g.bytes;
  // strnlen stops at the zero after NAME and the pair, so L is 6 and 7 bytes are written; ToCStr
  // then puts back the zero at position 6, and that restores every byte.
  EXPECT_EQ(PStr_FromCStr(g.field(), g.capacity), 7);
  EXPECT_EQ(static_cast<unsigned char>(g.field()[0]), 6);
  EXPECT_EQ(PStr_ToCStr(g.field(), g.capacity), 6);
  EXPECT_EQ(g.bytes, before);
  EXPECT_EQ(PStr_ToCStr(nullptr, 5), 0);
  EXPECT_EQ(PStr_FromCStr(g.field(), 0), 0);
}

}  // namespace
