// A sample long enough to time. A side of a benchmark that takes less than
// a few milliseconds is lost in the clock's and the scheduler's steps on a
// shared machine: its work is repeated inside the sample until the sample
// lasts kBenchMinSample, the same number of times on both sides.
#pragma once

inline constexpr double kBenchMinSample = 0.02;  // seconds

// How many runs of `once` (which does the work once and returns the seconds
// it took) make a sample of at least `least` seconds; at least 1, at most
// `most`.
template <typename Once>
int Bench_RepeatsFor(Once once, double least = kBenchMinSample, int most = 1 << 20) {
  int runs = 0;
  for (double spent = 0; spent < least && runs < most; ++runs) spent += once();
  return runs > 0 ? runs : 1;
}
