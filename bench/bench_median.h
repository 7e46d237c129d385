// The middle of a benchmark's rounds (the upper one of an even count): one
// slow or fast round moves it no more than any other.
#pragma once

#include <algorithm>
#include <vector>

inline double Bench_Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
