// The size of a file in bytes, kilobytes or megabytes.
#pragma once

#include <cstdint>

constexpr int kVekSizeKilobytes = 2;
constexpr int kVekSizeMegabytes = 3;

// The file's size in whole units (2: size / 2^10, 3: size / 2^20, any other
// unit: bytes); -1 when that needs more than 32 bits; 0 for a missing path
// or a file that cannot be opened. out_bytes (optional) gets the exact byte
// count whenever the file could be measured.
int64_t VekDos_FileSizeInUnits(const char* path, int unit, double* out_bytes);
