#include "tools/cut/cut_params.h"

#include <algorithm>
#include <cmath>

bool CutParamList::Add(double t) {
  if (!std::isfinite(t)) return false;
  values_.push_back(t);
  return true;
}

void CutParamList::SortMerge() {
  std::sort(values_.begin(), values_.end());
  // Compared with the kept predecessor, as the removal walk does: a chain of
  // parameters each 0.006 mm from the next keeps only its first.
  size_t kept = 0;
  for (size_t i = 1; i < values_.size(); ++i) {
    if (length_ * std::fabs(values_[kept] - values_[i]) <= 0.01) continue;
    values_[++kept] = values_[i];
  }
  if (!values_.empty()) values_.resize(kept + 1);
}
