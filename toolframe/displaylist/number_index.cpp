#include "toolframe/displaylist/number_index.h"

#include <algorithm>

namespace {

// Below this bound a number indexes the flat table (4 bytes a number at
// most, 16 MiB at the bound); beyond it, or below 0, the hash map.
constexpr int32_t kDenseLimit = 1 << 22;

bool Dense(int32_t number) { return number >= 0 && number < kDenseLimit; }

}  // namespace

uint32_t DlNumberIndex::Get(int32_t number) const {
  if (Dense(number)) {
    size_t at = static_cast<size_t>(number);
    return at < dense_.size() ? dense_[at] : 0;
  }
  auto it = sparse_.find(number);
  return it == sparse_.end() ? 0 : it->second;
}

void DlNumberIndex::Put(int32_t number, uint32_t value) {
  if (Dense(number)) {
    size_t at = static_cast<size_t>(number);
    // Doubling keeps a load of positions 1..N linear.
    if (at >= dense_.size()) dense_.resize(std::max(at + 1, dense_.size() * 2), 0);
    dense_[at] = value;
  } else {
    sparse_[number] = value;
  }
}

void DlNumberIndex::Drop(int32_t number) {
  if (Dense(number)) {
    if (static_cast<size_t>(number) < dense_.size()) dense_[static_cast<size_t>(number)] = 0;
  } else {
    sparse_.erase(number);
  }
}

void DlNumberIndex::Reserve(int32_t numbers) {
  if (numbers >= 0 && Dense(numbers) && static_cast<size_t>(numbers) >= dense_.size())
    dense_.resize(static_cast<size_t>(numbers) + 1, 0);
}

void DlNumberIndex::Clear() {
  dense_.clear();
  dense_.shrink_to_fit();
  sparse_.clear();
}
