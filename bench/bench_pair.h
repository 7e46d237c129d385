// A call against its baseline in a Google benchmark: each iteration runs
// the call and then the baseline over the same bytes, and the two are timed
// apart. Both run once before the first iteration, so that the first
// touches of their pages are not measured.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/bench_clock.h"

struct BenchPairTimes {
  double call = 0;      // seconds over all iterations
  double baseline = 0;
};

template <typename Call, typename Baseline>
BenchPairTimes Bench_RunPair(benchmark::State& state, Call call, Baseline baseline) {
  call();
  baseline();
  BenchPairTimes t;
  for (auto _ : state) {
    const double t0 = Bench_Now();
    call();
    benchmark::ClobberMemory();
    const double t1 = Bench_Now();
    baseline();
    benchmark::ClobberMemory();
    t.baseline += Bench_Now() - t1;
    t.call += t1 - t0;
  }
  return t;
}
