// Waiting in tests by the clock, not by counting tries. On a loaded machine
// a try costs more than its sleep (a window search, a file read, a posted
// click that waits its turn), so a wait counted as tries times the sleep
// stretches from the seconds it names to minutes, and a stalled test hangs
// a whole run instead of failing. The clock is the kernel's monotonic one.
#pragma once

#include <errno.h>
#include <time.h>

#include <functional>

#include "platform/kernel/deadline.h"

namespace testwait {

// Milliseconds of the monotonic clock.
inline long long NowMs() { return Kernel_MonotonicMs(); }

inline void SleepMs(int ms) {
  timespec span{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&span, &span) != 0 && errno == EINTR) {
  }
}

// The moment `ms` milliseconds from its making.
using Deadline = KernelDeadline;

// Asks `done` every `step_ms` until it answers true or `ms` have passed;
// true as soon as it does, else its answer once the time is up.
inline bool Until(const std::function<bool()>& done, int ms, int step_ms = 10) {
  for (const Deadline deadline(ms); !deadline.Passed(); SleepMs(step_ms))
    if (done()) return true;
  return done();
}

}  // namespace testwait
