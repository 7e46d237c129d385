// Whole reads and writes of a descriptor for the benchmarks' bare socket
// and pipe baselines: a short transfer is carried on, an end or error is
// false.
#pragma once

#include <unistd.h>

#include <cstddef>

inline bool Bench_ReadAll(int fd, void* to, size_t n) {
  auto* p = static_cast<char*>(to);
  while (n) {
    const ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

inline bool Bench_WriteAll(int fd, const void* from, size_t n) {
  auto* p = static_cast<const char*>(from);
  while (n) {
    const ssize_t r = ::write(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}
