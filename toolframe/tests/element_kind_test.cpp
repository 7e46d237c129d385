#include "toolframe/element_kind.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ElementKindName, Table) {
  struct Case {
    int32_t kind;
    const char* name;
  } cases[] = {
      {1, "点"},
      {19, "シンボル"},
      {21, "ﾌﾟﾛｸﾞﾗﾑｽﾄｯﾌﾟ"},
      {22, "強制ｽﾄｯﾌﾟ"},
      {20, "未定義[20]"},
      {0, "未定義[0]"},
      {23, "未定義[23]"},
      // Negative kinds: the magnitude names the kind, its bit 0x8000 marks it.
      {-3, "円弧"},
      {-22, "強制ｽﾄｯﾌﾟ"},
      {-0x8002, "線分(不可能)"},
      {-0x8016, "強制ｽﾄｯﾌﾟ(不可能)"},
      {-20, "未定義[-20]"},
      {-0x8014, "未定義[-32788](不可能)"},
      {-0x8000, "未定義[-32768](不可能)"},
      // A 16-bit 0x8002 read back as -32766 has magnitude 0x7FFE: no kind.
      {static_cast<int16_t>(0x8002), "未定義[-32766]"},
      {INT32_MIN, "未定義[-2147483648]"},
      // Positive kinds by the same rule: only bit 0x8000 is masked off.
      {0x8002, "線分(不可能)"},
      {0x8000, "未定義[32768](不可能)"},
      {0x10002, "未定義[65538]"},
      {0x18002, "未定義[98306](不可能)"},
  };
  for (const auto& c : cases) {
    char out[kElementKindNameSize];
    EXPECT_STREQ(VekDb_ElementKindName(c.kind, out), c.name) << c.kind;
  }
}

}  // namespace
