/*
 * Inclusive y-up rectangle intersection: the larger left and bottom, the smaller top and right.
 */
#include "driver/common/vek_rect.h"

#include <algorithm>

int VekRect_Intersect(const VekRect* a, const VekRect* b, VekRect* out) {
  if (!a || !b) return 0;
  VekRect r{std::max(a->left, b->left), std::min(a->top, b->top), std::min(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  // Equal edges pass, so touching rectangles share a line.
  if (r.left > r.right || r.bottom > r.top) return 0;
  if (out) *out = r;
  return 1;
}
