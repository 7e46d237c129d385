#include "toolframe/element_kind.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ElementKindName, Table) {
  struct Case {
    int32_t kind;
    const char* name;
  } cases[] = {
      {-3, "円弧"},
      {0x8002, "線分(不可能)"},
      {20, "未定義[20]"},
      {1, "点"},
      {19, "シンボル"},
      {21, "ﾌﾟﾛｸﾞﾗﾑｽﾄｯﾌﾟ"},
      {22, "強制ｽﾄｯﾌﾟ"},
      // A 16-bit kind with bit 0x8000 read back as a negative number.
      {static_cast<int16_t>(0x8002), "線分(不可能)"},
      {static_cast<int16_t>(0x8016), "強制ｽﾄｯﾌﾟ(不可能)"},
      {-22, "強制ｽﾄｯﾌﾟ"},
      {-20, "未定義[-20](不可能)"},
      {0x18002, "線分(不可能)"},
      {0x10002, "線分"},
      {0, "未定義[0]"},
      {23, "未定義[23]"},
      {0x8000, "未定義[32768](不可能)"},
      {INT32_MIN, "未定義[-2147483648]"},
  };
  for (const auto& c : cases) {
    char out[kElementKindNameSize];
    EXPECT_STREQ(VekDb_ElementKindName(c.kind, out), c.name) << c.kind;
  }
}

}  // namespace
