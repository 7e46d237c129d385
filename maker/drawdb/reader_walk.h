// The record walk of the reader, inline: programs that read whole drawings
// call these four once per element, so they must cost no more than a few
// loads. Every open has a walk block in a fixed table, at its slot: the key
// (slot and token) it was opened with, its current element, its count and
// where its index and records lie. A call takes the slot from the DBCB's
// reader area, checks it against the table and compares the whole key with
// the block's, so a DBCB closed or reopened since (or a copy of it, on any
// thread) answers -1 and never reads through the closed open: a close
// clears the block's key before it unmaps, and the table itself is never
// freed.
//
// Shaped for the compiler: no call is made on any path, so what a call has
// loaded from the block stays in registers for the next one until the
// caller stores through a pointer that may alias it (the record buffer, the
// DBCB); and each call reads what it needs into locals before it stores
// anything.
// Included by reader.h; not for direct use.
#pragma once

#include <cstdint>
#include <cstring>

#include "maker/drawdb/dbcb.h"

constexpr uint32_t kDrawDbReaderSlots = 4096;

// One cache line per open, so threads walking different drawings do not
// share one.
struct alignas(64) DrawDbWalkBlock {
  // Slot and token as the reader area holds them; 0 while the slot is free.
  // Set (once the fields below are valid) and cleared under the reader's
  // open mutex, read without it: a plain load, so that the compiler keeps
  // the block in registers from one call to the next (an atomic load, even
  // relaxed, makes it load everything again). Nothing writes the key of a
  // live open; a stale DBCB may read its slot's key while another open takes
  // the slot, and sees 0 or the new key, never its own, as every open of a
  // slot takes a token other than the last one.
  uint64_t key;
  int32_t current;  // 1..N + 1
  int32_t count;    // N
  const uint8_t* index;
  const uint8_t* records;
};

extern DrawDbWalkBlock g_drawdb_walks[kDrawDbReaderSlots];

// The walk block of the DBCB's open; null when the DBCB names none.
inline DrawDbWalkBlock* DrawDbWalk_Find(const DBCB* dbcb) {
  if (!dbcb) return nullptr;
  uint64_t key;
  std::memcpy(&key, dbcb->reader_area, 8);
  const uint32_t slot = static_cast<uint32_t>(key);  // the slot is the key's low half
  // Slot 0 (a cleared DBCB) wraps round and fails the bound with the rest.
  if (slot - 1 >= kDrawDbReaderSlots) return nullptr;
  DrawDbWalkBlock* b = &g_drawdb_walks[slot - 1];
  return b->key == key ? b : nullptr;
}

// The current record and its length; false at the end (position N + 1).
// Offsets and lengths were checked against the records section at open.
inline bool DrawDbWalk_Entry(const DrawDbWalkBlock* b, const uint8_t** record, uint32_t* length) {
  const int32_t n = b->current;
  if (n > b->count) return false;
  // n is at least 1: in unsigned arithmetic the address is one lea.
  const uint8_t* e = b->index + (static_cast<size_t>(static_cast<uint32_t>(n)) * 8 - 8);
  uint32_t offset;
  std::memcpy(&offset, e, 4);
  std::memcpy(length, e + 4, 4);
  *record = b->records + offset;
  return true;
}

// The copy ODB_GET makes: one case per length up to 64 bytes, each a copy of
// that fixed size. A copy by two overlapping halves puts its stores at
// addresses that hang on the length, and every load after a store whose
// address is not known yet waits for it: the next call's loads of the walk
// block would wait for this record's index entry, so that a walk ran at the
// speed of one index load after another.
// Here the processor knows where the stores go once it has predicted the
// case, and the calls go on while the entry is still on its way. Inlined
// always (the compiler would call it for its size): a call in the walk makes
// the caller keep and reload its values around it.
// ODB_GET bounds n by the caller's buffer before the copy; optimising
// little (-Og), g++ does not carry that bound into the cases and warns, for
// a small buffer, of the larger cases the bound rules out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
[[gnu::always_inline]] inline void DrawDbWalk_CopyRecord(uint8_t* to, const uint8_t* from, uint32_t n) {
#define VEK_DRAWDB_COPY(k) \
  case k: std::memcpy(to, from, k); return;
#define VEK_DRAWDB_COPY8(k)                                                                     \
  VEK_DRAWDB_COPY(k) VEK_DRAWDB_COPY(k + 1) VEK_DRAWDB_COPY(k + 2) VEK_DRAWDB_COPY(k + 3)       \
  VEK_DRAWDB_COPY(k + 4) VEK_DRAWDB_COPY(k + 5) VEK_DRAWDB_COPY(k + 6) VEK_DRAWDB_COPY(k + 7)
  switch (n) {
    VEK_DRAWDB_COPY8(0) VEK_DRAWDB_COPY8(8) VEK_DRAWDB_COPY8(16) VEK_DRAWDB_COPY8(24)
    VEK_DRAWDB_COPY8(32) VEK_DRAWDB_COPY8(40) VEK_DRAWDB_COPY8(48) VEK_DRAWDB_COPY8(56)
    VEK_DRAWDB_COPY(64)
    default: std::memcpy(to, from, n);
  }
#undef VEK_DRAWDB_COPY8
#undef VEK_DRAWDB_COPY
}
#pragma GCC diagnostic pop

// n / 127 for 0 <= n < 2^31 (every element number and N + 1) by one
// multiply: 2164392969 / 2^38 is 1 / 127 plus 19 / (127 * 2^38), so the
// product exceeds n / 127 by less than 1 / 127 while n is below 2^38 / 19,
// and the whole part stays n / 127's. The compiler's own division of a u32
// by 127 takes several more instructions, once per step of every walk.
inline uint32_t DrawDbWalk_Div127(int32_t n) {
  return static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(n)) * 2164392969u) >> 38);
}

// The DBCB's end flag and record position for element n
// (DrawDb_EncodePosition).
inline void DrawDbWalk_Publish(DBCB* dbcb, int32_t n, int32_t count) {
  dbcb->end_flag = n > count ? 1 : 0;
  dbcb->position = n + static_cast<int32_t>(DrawDbWalk_Div127(n));
}

inline int ODB_SKP(DBCB* dbcb) {
  DrawDbWalkBlock* b = DrawDbWalk_Find(dbcb);
  if (!b) return -1;
  const int32_t count = b->count;
  int32_t n = b->current;
  if (n <= count) b->current = ++n;
  DrawDbWalk_Publish(dbcb, n, count);
  return 0;
}

inline int ODB_RTN(DBCB* dbcb, int32_t* position) {
  const DrawDbWalkBlock* b = DrawDbWalk_Find(dbcb);
  const int32_t n = b ? b->current : 0;
  // The end and a DBCB that names nothing come once a walk: told so, the
  // compiler lays a caller's walking loop out with the next element falling
  // through, and the loop's test at its foot.
  const int result = __builtin_expect(!b, 0) ? -1 : __builtin_expect(n > b->count, 0) ? 1 : 0;
  if (position) *position = n;
  return result;
}

inline int ODB_REST_RECORD(DBCB* dbcb, int32_t* length) {
  const DrawDbWalkBlock* b = DrawDbWalk_Find(dbcb);
  const uint8_t* record;
  uint32_t n = 0;
  if (!b || !DrawDbWalk_Entry(b, &record, &n)) n = 0;
  if (length) *length = static_cast<int32_t>(n);
  return b ? 0 : -1;
}

// Inlined always: with the copy's cases it is past the compiler's own limit,
// and as a call it would find the walk block again after its caller did.
[[gnu::always_inline]] inline int ODB_GET(DBCB* dbcb, void* buffer, int32_t length) {
  const DrawDbWalkBlock* b = DrawDbWalk_Find(dbcb);
  const uint8_t* record;
  uint32_t n;
  if (!b || !buffer || length < 0 || !DrawDbWalk_Entry(b, &record, &n)) return -1;
  if (n > static_cast<uint32_t>(length)) n = static_cast<uint32_t>(length);
  DrawDbWalk_CopyRecord(static_cast<uint8_t*>(buffer), record, n);
  return static_cast<int>(n);
}

// Element `position` made current as ODB_SEEK makes it (1..N + 1), and its
// record in place, valid until the drawing is closed: a load of a whole
// drawing into memory copies each record once, from here, instead of
// through a buffer. False at the end, for a deleted element (length 0), a
// position outside and a DBCB that names no open (those leave the DBCB as
// it was).
inline bool ODB_RecordAt(DBCB* dbcb, int32_t position, const uint8_t** record, int32_t* length) {
  DrawDbWalkBlock* b = DrawDbWalk_Find(dbcb);
  if (!b || position < 1 || position > b->count + 1) return false;
  b->current = position;
  DrawDbWalk_Publish(dbcb, position, b->count);
  uint32_t n = 0;
  if (!DrawDbWalk_Entry(b, record, &n) || n == 0) return false;
  *length = static_cast<int32_t>(n);
  return true;
}
