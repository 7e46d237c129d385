/*
 * Reads one bit of a byte array: n = 10 tests bit 2 of byte 1, and n = -1 becomes 65535.
 */
#include "base/devdef/bit_set.h"

#include <cstdint>

int BitSet_Test(int n, const unsigned char* bytes, int length, int minimum) {
  const unsigned number = static_cast<uint16_t>(n);
  if (!bytes || static_cast<int>(number) < minimum) return 0;
  if (static_cast<int>(number / 8) >= length) return 0;
  return (bytes[number / 8] >> (number % 8)) & 1;
}
