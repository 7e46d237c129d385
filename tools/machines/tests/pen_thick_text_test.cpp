// The thickness text of a pen row: pens by their width, other holders by
// their machine's table.
#include <gtest/gtest.h>

#include <cstdio>

#include "drawlib/pen_attr.h"
#include "tools/machines/pen_thick_text.h"

namespace {

TEST(PenThickText, PensByWidthOthersByTheirTable) {
  for (int kind = 1; kind <= 20; ++kind) {
    for (int code : {0, 1, 3, 12, 40}) {
      char text[kVekPenTextSize], table[kVekPenTextSize];
      PenAttr_ThickText(kind, code, text);
      if (kind <= 6) {
        double width = 0;
        VekDev_QueryPenThick(code, &width);
        char expect[kVekPenTextSize];
        std::snprintf(expect, sizeof expect, "%4.2lf", width);
        EXPECT_STREQ(text, expect) << kind << " " << code;
      } else {
        VekDev_QueryThickText(kind, code, table);
        EXPECT_STREQ(text, table) << kind << " " << code;
      }
    }
  }
}

}  // namespace
