// Which figures the pen groups cover, and the (layer, pen) pairs of a
// drawing that no row covers, as the not-set list shows them.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "toolframe/printsheet/print_condition.h"

// A row covers (layer, pen) when its VEK pen is not -1 and it is
// {0, 0, VEK pen above 0}, {0, pen}, {layer, 0} or {layer, pen}. The rows
// are the first `count` (at most 50).
bool VekPen_Covers(const VekLayerPenEntry* rows, int count, int layer, int pen);

// The pairs no row covers, each once, at most kVekPenNotSetMax (the first
// ones met), handed out sorted by layer and then pen.
constexpr size_t kVekPenNotSetMax = 1024;
class VekPenNotSet {
 public:
  // Adds a pair; false when the list is full and it is new.
  bool Add(int16_t layer, int16_t pen);
  std::vector<std::pair<int16_t, int16_t>> Pairs() const { return {pairs_.begin(), pairs_.end()}; }
  size_t size() const { return pairs_.size(); }

 private:
  std::set<std::pair<int16_t, int16_t>> pairs_;
};
