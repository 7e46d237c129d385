// An index from element number (a drawing's record position) to a value,
// with lookups of equal cost for every number: positions 1..N go to a flat
// table, numbers far beyond it or below 0 to a hash map. The display list
// finds its nodes with it; a renderer's per-load lists (extended text
// values, dash patterns, holes, kept as record lists) find the record of a
// position with it instead of searching.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class DlNumberIndex {
 public:
  // The value stored for the number; 0 when there is none (so a value must
  // not be 0: keep record numbers from 1, or slots + 1).
  uint32_t Get(int32_t number) const;
  // Stores (or replaces) the number's value. May throw std::bad_alloc, and
  // then nothing changed.
  void Put(int32_t number, uint32_t value);
  void Drop(int32_t number);
  void Clear();
  // Makes the flat table hold positions 0..numbers at once (zeros).
  void Reserve(int32_t numbers);

 private:
  std::vector<uint32_t> dense_;
  std::unordered_map<int32_t, uint32_t> sparse_;
};
