// A byte stream into a caller's buffer, for records built in memory.
#pragma once

#include <cstdint>

constexpr int kMemStreamWrite = 2;

struct MemStream {
  uint8_t* buffer = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
  int mode = 0;
};

// Appends length bytes. 0; -9343 for an invalid stream or bytes, -9348 for
// a stream not in write mode, -9345 when they do not fit (nothing written).
int MemStream_Write(MemStream* stream, const void* bytes, uint64_t length);
