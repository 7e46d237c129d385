// Waiting in programs by the clock, not by counting tries. A try costs more
// than its sleep on a loaded machine (a pipe probe, a process start, a
// window that waits its turn), so a wait counted as tries times the sleep
// stretches from the seconds it names to minutes. The clock is
// CLOCK_MONOTONIC (clock_gettime): <chrono>'s clocks pull in texts that some
// CP932 sources do not compile, and the wall clock may jump.
#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock (not wrapping, unlike GetTickCount).
int64_t Kernel_MonotonicMs();

// The moment `ms` milliseconds after its making.
class KernelDeadline {
 public:
  explicit KernelDeadline(int64_t ms) : end_(Kernel_MonotonicMs() + ms) {}
  bool Passed() const { return Kernel_MonotonicMs() >= end_; }
  // Milliseconds still to go, 0 once passed.
  int64_t Left() const {
    int64_t left = end_ - Kernel_MonotonicMs();
    return left > 0 ? left : 0;
  }

 private:
  int64_t end_;
};
