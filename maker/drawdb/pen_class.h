// Which attribute class holds an element's pen, by its kind. The manager's
// layer-and-pen lists and the tools that read pens through the reader or the
// manager go by this one rule, so a figure shows the same pen everywhere.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "maker/drawdb/format.h"

// 0 for the kinds that carry no pen of their own: 5 and 13 to 16 (their
// attribute, if any, is not a pen), and every kind outside 1..19.
inline uint8_t DrawDb_PenAttrClass(int kind) {
  const int k = std::abs(kind);
  if (k == 1) return kAttrPoint;
  if (k == 7 || k == 8 || k == 19) return kAttrText;
  if (k == 9) return kAttrMark;
  if (k == 5 || (k >= 13 && k <= 16) || k < 2 || k > 19) return 0;
  return kAttrLine;
}
