// The record walk of the reader, inline: programs that read whole drawings
// call these four once per element, so they must cost no more than a few
// loads. A per-thread cursor remembers the last DBCB walked and the
// pointers of its open; the DBCB's reader area (slot and token) is compared
// on every call, so a DBCB closed or reopened since falls back to the slot
// table. A close through another DBCB (a copy), on any thread, clears the
// key of every cursor that names the closed open, so no call reads through
// it. Included by reader.h; not for direct use.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "maker/drawdb/dbcb.h"

struct DrawDbWalkCursor {
  const DBCB* dbcb = nullptr;
  // Slot and token as the reader area holds them; cleared by the close of
  // that open on any thread (a relaxed load is a plain load).
  std::atomic<uint64_t> key{0};
  int32_t* current = nullptr;    // the open's current element (shared with the reader)
  int32_t count = 0;
  const uint8_t* index = nullptr;
  const uint8_t* records = nullptr;
};

inline thread_local DrawDbWalkCursor g_drawdb_walk;

// Fills the cursor from the slot table; false when the DBCB names no open.
__attribute__((cold)) bool DrawDbWalk_Attach(DBCB* dbcb, DrawDbWalkCursor* cursor);
// Forgets the calling thread's cursor (close).
inline void DrawDbWalk_Forget() {
  g_drawdb_walk.dbcb = nullptr;
  g_drawdb_walk.key.store(0, std::memory_order_relaxed);
}

inline DrawDbWalkCursor* DrawDbWalk_Find(DBCB* dbcb) {
  if (!dbcb) return nullptr;
  uint64_t key;
  std::memcpy(&key, dbcb->reader_area, 8);
  DrawDbWalkCursor* c = &g_drawdb_walk;
  // The hit is the rule: laid out straight, the refill out of the way.
  if (__builtin_expect(key != 0 && c->dbcb == dbcb && c->key.load(std::memory_order_relaxed) == key, 1)) return c;
  return DrawDbWalk_Attach(dbcb, c) ? c : nullptr;
}

inline void DrawDbWalk_Entry(const DrawDbWalkCursor* c, uint32_t* offset, uint32_t* length) {
  const uint8_t* e = c->index + static_cast<size_t>(*c->current - 1) * 8;
  std::memcpy(offset, e, 4);
  std::memcpy(length, e + 4, 4);
}

// Most records are a few dozen bytes: copy those with fixed-size moves the
// compiler inlines (two overlapping halves), the rest with memcpy.
inline void DrawDbWalk_Copy(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n > 32 && n <= 64) {
    std::memcpy(to, from, 32);
    std::memcpy(to + n - 32, from + n - 32, 32);
  } else {
    std::memcpy(to, from, n);
  }
}

inline int ODB_SKP(DBCB* dbcb) {
  DrawDbWalkCursor* c = DrawDbWalk_Find(dbcb);
  if (!c) return -1;
  if (*c->current <= c->count) ++*c->current;
  dbcb->end_flag = *c->current > c->count ? 1 : 0;
  dbcb->position = DrawDb_EncodePosition(*c->current);
  return 0;
}

inline int ODB_RTN(DBCB* dbcb, int32_t* position) {
  DrawDbWalkCursor* c = DrawDbWalk_Find(dbcb);
  if (!c) {
    if (position) *position = 0;
    return -1;
  }
  if (position) *position = *c->current;
  return *c->current > c->count ? 1 : 0;
}

inline int ODB_REST_RECORD(DBCB* dbcb, int32_t* length) {
  DrawDbWalkCursor* c = DrawDbWalk_Find(dbcb);
  if (!c || *c->current > c->count) {
    if (length) *length = 0;
    return c ? 0 : -1;
  }
  uint32_t offset, n;
  DrawDbWalk_Entry(c, &offset, &n);
  if (length) *length = static_cast<int32_t>(n);
  return 0;
}

inline int ODB_GET(DBCB* dbcb, void* buffer, int32_t length) {
  DrawDbWalkCursor* c = DrawDbWalk_Find(dbcb);
  if (!c || !buffer || length < 0 || *c->current > c->count) return -1;
  uint32_t offset, n;
  DrawDbWalk_Entry(c, &offset, &n);
  if (n > static_cast<uint32_t>(length)) n = static_cast<uint32_t>(length);
  DrawDbWalk_Copy(static_cast<uint8_t*>(buffer), c->records + offset, n);
  return static_cast<int>(n);
}
