// The 740-byte request block of "\PIPE\DBMAN" and the little-endian field
// access the handlers use. Offsets are block offsets; the DBCB starts at 2.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "maker/drawdb/dbcb.h"

inline constexpr size_t kDbsvBlockSize = 740;
using DbsvBlock = std::array<uint8_t, kDbsvBlockSize>;

namespace dbsv {

inline constexpr size_t kCode = 0;
inline constexpr size_t kDbcb = 2;
inline constexpr size_t kDbcbSize = 288;
inline constexpr size_t kArgs = 290;

// DBCB fields the client reads (block offsets).
inline constexpr size_t kEndFlag = kDbcb + offsetof(DBCB, end_flag);
inline constexpr size_t kRecordPos = kDbcb + offsetof(DBCB, position);
inline constexpr size_t kDataEnd = kDbcb + offsetof(DBCB, data_end);
inline constexpr size_t kDataStart = kDbcb + offsetof(DBCB, data_start);
inline constexpr size_t kMonitorFlag = kDbcb + offsetof(DBCB, monitor_flag);
inline constexpr size_t kSessionFlag = kDbcb + offsetof(DBCB, session_flag);
// The answer of DB_NEXT / DB_REWRITE (i32 at the arguments): 0, or
// kFinishRefused when the element being written was refused and nothing of
// it was stored.
inline constexpr size_t kFinishResult = kArgs;
inline constexpr int32_t kFinishRefused = 1;
// Bytes of the DBCB that belong to the manager: which open this is.
inline constexpr size_t kOpenMagic = kDbcb + offsetof(DBCB, manager_area);  // "DBSV"
inline constexpr size_t kOpenId = kOpenMagic + 4;                           // u32
inline constexpr size_t kOpenToken = kOpenMagic + 8;                        // u64

template <typename T>
inline T get(const DbsvBlock& b, size_t at) {
  T v{};
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}
template <typename T>
inline void put(DbsvBlock& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}
inline int16_t i16(const DbsvBlock& b, size_t at) { return get<int16_t>(b, at); }
inline uint16_t u16(const DbsvBlock& b, size_t at) { return get<uint16_t>(b, at); }
inline int32_t i32(const DbsvBlock& b, size_t at) { return get<int32_t>(b, at); }
inline double f64(const DbsvBlock& b, size_t at) { return get<double>(b, at); }

// A length-prefixed text in a field of `field` bytes (length byte
// included): the length byte is bounded by the field. False when it claims
// more than the field holds.
inline bool getPascal(const DbsvBlock& b, size_t at, size_t field, std::string* out) {
  size_t n = b[at];
  if (n + 1 > field) return false;
  out->assign(reinterpret_cast<const char*>(b.data() + at + 1), n);
  return true;
}
// Writes a text as length byte and bytes into a field, cut to the field.
inline void putPascal(DbsvBlock& b, size_t at, size_t field, std::string_view text) {
  size_t n = std::min(text.size(), field - 1);
  std::memset(b.data() + at, 0, field);
  b[at] = static_cast<uint8_t>(n);
  std::memcpy(b.data() + at + 1, text.data(), n);
}
// A zero-terminated text inside a field; false when the field has no zero.
inline bool getZ(const DbsvBlock& b, size_t at, size_t field, std::string* out) {
  const void* zero = std::memchr(b.data() + at, 0, field);
  if (!zero) return false;
  out->assign(reinterpret_cast<const char*>(b.data() + at),
              static_cast<const uint8_t*>(zero) - (b.data() + at));
  return true;
}
inline void putZ(DbsvBlock& b, size_t at, size_t field, std::string_view text) {
  size_t n = std::min(text.size(), field - 1);
  std::memset(b.data() + at, 0, field);
  std::memcpy(b.data() + at, text.data(), n);
}

// The record position the client turns back into an element number with
// p - p / 128.
inline int32_t encodePosition(int32_t n) { return DrawDb_EncodePosition(n); }

}  // namespace dbsv
