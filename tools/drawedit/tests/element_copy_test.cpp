// Attributes of a copied element registered once per number with their
// sizes scaled, the record's numbers replaced; fill outlines mapped item by
// item.
#include "tools/drawedit/element_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "toolframe/dbcal_copy_requests.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

namespace {

using F = FakeDbMan;

// A 40-byte record with the kind at 0, the first attribute number at 6 and the second at 8.
std::vector<uint8_t> Record(int16_t kind, int16_t attr, int16_t attr2 = 0) {
  std::vector<uint8_t> r(40, 0);
  std::memcpy(r.data(), &kind, 2);
  std::memcpy(r.data() + 6, &attr, 2);
  std::memcpy(r.data() + 8, &attr2, 2);
  return r;
}

int16_t At16(const std::vector<uint8_t>& r, int at) {
  int16_t v;
  std::memcpy(&v, r.data() + at, 2);
  return v;
}

}  // namespace

TEST(ElementCopy, AttributesAreRegisteredOncePerNumberWithScaledSizes) {
  DbTestRoot root;
  // The source answers every read with pen 3, kind 3 (dashed) and sizes
  // 2, 4, 6;
  // the target registers under 100 + the request code.
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    // Even codes 32 to 42 are treated as reads and all get the same answer: two i16 values of 3
    // and the sizes 2, 4, 6.
    if (in.code % 2 == 0 && in.code >= 32 && in.code <= 42) {
      F::Set<int16_t>(out, 290, 3);
      F::Set<int16_t>(out, 292, 3);
      F::Set<double>(out, 294, 2);
      F::Set<double>(out, 302, 4);
      F::Set<double>(out, 310, 6);
    } else if (in.code == 31 || in.code == 33 || in.code == 35 || in.code == 37 || in.code == 39 || in.code == 41) {
      // Each registering code returns its number at its own offset: 31 at 292, 33 at 318, 35 at
      // 294, the rest at 302.
      const int at = in.code == 31 ? 292 : in.code == 33 ? 318 : in.code == 35 ? 294 : 302;
      F::Set<int16_t>(out, at, static_cast<int16_t>(100 + in.code));
    }
    return std::vector<DbcalRequest>{out};
  });
  Mtx scale2{};
  Mtx_Compose(&scale2, 0, 0, 0, 2, 2);
  DBCB source{}, target{};
  VekAttCopyCache cache;
  std::vector<uint8_t> line = Record(2, 5), again = Record(3, 5), face = Record(6, 5, 7), text = Record(7, 9),
                       group = Record(13, 11);
  ASSERT_EQ(VekDb_CopyElementAttributes(&source, &target, &scale2, &cache, line.data(), 40), 0);
  // 133 is 100 + 33, the code that registers a line attribute.
  EXPECT_EQ(At16(line, 6), 133);
  const size_t after_line = fake.requests().size();
  // The same number 5 on a kind 3 element must come from the cache, so no request is added.
  ASSERT_EQ(VekDb_CopyElementAttributes(&source, &target, &scale2, &cache, again.data(), 40), 0);
  EXPECT_EQ(At16(again, 6), 133);
  EXPECT_EQ(fake.requests().size(), after_line);  // number 5 was read once
  ASSERT_EQ(VekDb_CopyElementAttributes(&source, &target, &scale2, &cache, face.data(), 40), 0);
  EXPECT_EQ(At16(face, 6), 133);
  // The face's line attribute 5 is reused from the cache as 133; its own attribute 7 is registered
  // with code 35, giving 135.
  EXPECT_EQ(At16(face, 8), 135);
  ASSERT_EQ(VekDb_CopyElementAttributes(&source, &target, &scale2, &cache, text.data(), 40), 0);
  EXPECT_EQ(At16(text, 6), 137);
  ASSERT_EQ(VekDb_CopyElementAttributes(&source, &target, &scale2, &cache, group.data(), 40), 0);
  // Kind 13 has no attributes, so number 11 stays in the record.
  EXPECT_EQ(At16(group, 6), 11);
  // The registrations carried the scaled sizes: line pitches 4, 8, 12
  // (a dashed line scales the third), text height 4.
  for (const DbcalRequest& r : fake.requests()) {
    if (r.code == 33) {
      // The pitches 2 and 6 are doubled to 4 and 12, since a line kind of 3 scales the third.
      EXPECT_EQ(F::Get<double>(r, 294), 4);
      EXPECT_EQ(F::Get<double>(r, 310), 12);
    }
    if (r.code == 37) { EXPECT_EQ(F::Get<double>(r, 294), 4); }
  }
}

TEST(ElementCopy, FillOutlinesAreMappedAndEndedOnlyWhenWritten) {
  DbTestRoot root;
  // Outline 1: one circle at (10, 0) radius 3; outline 2: nothing.
  F fake([](const DbcalRequest& in) {
    DbcalRequest out = in;
    const int32_t outline = F::Get<int32_t>(in, 294);
    switch (in.code) {
      // The count request answers 2 outlines; get-first succeeds only for outline 1, with a circle
      // item of kind 4.
      case 1461: F::Set<int32_t>(out, 348, 2); break;
      case 1446:
        F::Set<int32_t>(out, 348, outline == 1 ? 0 : 1);
        F::Set<int16_t>(out, 298, 4);
        F::Set<double>(out, 300, 10);
        F::Set<double>(out, 308, 0);
        F::Set<double>(out, 316, 3);
        break;
      // Get-next always fails, so outline 1 has exactly one item.
      case 1447: F::Set<int32_t>(out, 348, 1); break;
      default: F::Set<int32_t>(out, 348, 0); break;
    }
    return std::vector<DbcalRequest>{out};
  });
  Mtx turn{};
  // A quarter turn about the origin should move the centre (10, 0) to (0, 10) and leave the radius
  // 3 as it is at scale 1.
  Mtx_Compose(&turn, 0, 0, M_PI / 2, 1, 1);
  DBCB source{}, target{};
  EXPECT_EQ(VekDb_CopyFillOutlines(&source, &target, 5, 6, &turn), 1);
  std::vector<int16_t> codes = fake.codes();
  // Count, get-first, put-first, get-next, end for outline 1, then a failed get-first for outline
  // 2 with no put or end after it.
  EXPECT_EQ(codes, (std::vector<int16_t>{1461, 1446, 1448, 1447, 1450, 1446}));
  // The third request is the put-first, addressed to target element 6.
  const DbcalRequest put = fake.requests()[2];
  EXPECT_EQ(F::Get<int32_t>(put, 290), 6);
  EXPECT_NEAR(F::Get<double>(put, 300), 0, 1e-9);
  EXPECT_NEAR(F::Get<double>(put, 308), 10, 1e-9);
  EXPECT_NEAR(F::Get<double>(put, 316), 3, 1e-9);
}
