/*
 * Decides whether a pen-group row covers a drawing's (layer, pen) pair, and gathers the pairs no
 * row covers in a capped set that keeps them sorted by layer and then pen.
 */
#include "tools/pen/pen_cover.h"

bool VekPen_Covers(const VekLayerPenEntry* rows, int count, int layer, int pen) {
  if (count > 50) count = 50;
  for (int i = 0; i < count; ++i) {
    const VekLayerPenEntry r = rows[i];
    if (r.vek_pen == -1) continue;
    if (r.layer == 0 && r.pen == 0 && r.vek_pen > 0) return true;
    if (r.layer == 0 && r.pen != 0 && r.pen == pen) return true;
    if (r.layer != 0 && r.layer == layer && (r.pen == 0 || r.pen == pen)) return true;
  }
  return false;
}

bool VekPenNotSet::Add(int16_t layer, int16_t pen) {
  const std::pair<int16_t, int16_t> p{layer, pen};
  // At the cap a new pair is refused with false, while a pair already held still answers true, so
  // the set keeps the first kVekPenNotSetMax distinct pairs met.
  if (pairs_.size() >= kVekPenNotSetMax) return pairs_.count(p) != 0;
  pairs_.insert(p);
  return true;
}
