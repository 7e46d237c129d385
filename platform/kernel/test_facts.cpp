/*
 * Reads a whole decimal test variable and multiplies it by unit, giving 0 for anything unusable so
 * that callers fall back to the real value.
 */
#include "platform/kernel/test_facts.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

uint64_t Kernel_TestFact(const char* variable, uint64_t unit) {
  const char* text = std::getenv(variable);
  // The leading-digit check rejects signs and spaces, which strtoull would otherwise accept.
  if (!text || *text < '0' || *text > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != 0 || value == 0) return 0;
  if (value > std::numeric_limits<uint64_t>::max() / unit) return 0;
  return static_cast<uint64_t>(value) * unit;
}
