// The benchmarks' clock: seconds on the monotonic clock, which no change of
// the wall-clock time moves.
#pragma once

#include <time.h>

inline double Bench_Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}
