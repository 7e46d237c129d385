// Shared pieces of the drawing-database client's request files.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>

#include "toolframe/dbcal.h"

namespace dbcal {

// The header block's size, and the most bytes one request carries of a
// longer item (records, texts): longer ones go in pieces.
constexpr int kHeadBlockSize = 2048;
constexpr int kPiece = 256;

// A value of type T read from any byte offset of a block (records and
// request blocks give no alignment).
template <typename T>
T Load(const void* bytes, int offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(bytes) + offset, sizeof(T));
  return value;
}

// A request block built from a caller's DBCB, with offset-based field access
// (offsets are those of the whole 740-byte block).
struct Request {
  DbcalRequest block{};

  Request(const DBCB* dbcb, int16_t code) {
    block.code = code;
    if (dbcb) block.dbcb = *dbcb;
  }
  uint8_t* at(int offset) { return reinterpret_cast<uint8_t*>(&block) + offset; }
  template <typename T>
  void put(int offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(at(offset), &value, sizeof(T));
  }
  template <typename T>
  T get(int offset) {
    return Load<T>(&block, offset);
  }
  void putBytes(int offset, const void* data, size_t n) { std::memcpy(at(offset), data, n); }
  void getBytes(int offset, void* out, size_t n) { std::memcpy(out, at(offset), n); }
  // Zero-terminated text into a field of `size` bytes; false when it does not
  // fit (nothing written).
  bool putCString(int offset, const char* text, size_t size) {
    size_t length = text ? std::strlen(text) : 0;
    if (length >= size) return false;
    std::memset(at(offset), 0, size);
    if (length) std::memcpy(at(offset), text, length);
    return true;
  }
  // A zero-terminated text out of a field of `size` bytes into out[size + 1].
  void getCString(int offset, char* out, size_t size) {
    size_t length = strnlen(reinterpret_cast<const char*>(at(offset)), size);
    std::memcpy(out, at(offset), length);
    out[length] = 0;
  }

  int transact() { return Client_Transact(&block, kDbcalRequestSize); }
  // Plain request: transaction, DBCB back to the caller when it succeeded.
  int plain(DBCB* dbcb) {
    if (transact() < 0) return -1;
    if (dbcb) *dbcb = block.dbcb;
    return 0;
  }
};

// Pipe of the DBCB, or the manager's when it names none (or its name has
// no terminator).
std::string PipeOf(const DBCB& dbcb);

}  // namespace dbcal
