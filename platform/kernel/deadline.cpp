/*
 * Reads CLOCK_MONOTONIC in milliseconds for KernelDeadline.
 */
#include "platform/kernel/deadline.h"

#include <time.h>

int64_t Kernel_MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
