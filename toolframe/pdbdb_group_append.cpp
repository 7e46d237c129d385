/*
 * Writes a named group element piece by piece. VekDb_GroupAppendBegin appends a new element and
 * writes its 60-byte head. Each VekDb_GroupAdd then writes one member's number as further data,
 * and VekDb_GroupAppendEnd advances past the element and reports its number. VekDb_GroupFind
 * locates an existing group by the same padded name.
 */
#include "toolframe/pdbdb_group_append.h"

#include <cstring>

namespace {

// Names longer than 16 bytes are cut to 16 here rather than refused, and a null name becomes 16
// blanks.
void paddedName(const char* name, char out[17]) {
  std::memset(out, ' ', 16);
  const size_t n = name ? strnlen(name, 16) : 0;
  if (n) std::memcpy(out, name, n);
  out[16] = 0;
}

}  // namespace

int VekDb_GroupAppendBegin(DBCB* dbcb, const char* name) {
  // Layout: kind 13 at byte 0, zero at byte 2, the name at bytes 4 to 19, and the remaining bytes
  // blank.
  uint8_t head[kVekGroupHeadSize];
  std::memset(head, ' ', sizeof head);
  const int16_t kind = 13, zero = 0;
  std::memcpy(head, &kind, 2);
  std::memcpy(head + 2, &zero, 2);
  char padded[17];
  paddedName(name, padded);
  std::memcpy(head + 4, padded, 16);
  if (DB_APPEND(dbcb) != 0) return -1;
  return DB_WRITE_DATA(dbcb, head, sizeof head) == 0 ? 0 : -1;
}

int VekDb_GroupAdd(DBCB* dbcb, int32_t element) {
  if (element == -1) return 0;
  return DB_WRITE_DATA(dbcb, &element, sizeof element) == 0 ? 0 : -1;
}

int VekDb_GroupAppendEnd(DBCB* dbcb, int32_t* number) {
  if (number) *number = -1;
  if (DB_NEXT(dbcb) != 0) return -1;
  int32_t end = 0;
  DB_EOF(dbcb, &end);
  // After DB_NEXT the end position is one past the new element, so its number is end - 1; for
  // example, end 120 gives group 119.
  if (number) *number = end - 1;
  return 0;
}

int32_t VekDb_GroupFind(DBCB* dbcb, const char* name, uint8_t head[kVekGroupHeadSize]) {
  char padded[17];
  paddedName(name, padded);
  const int32_t group = DB_FIND_GROUP(dbcb, padded);
  if (group < 0) return -1;
  if (DB_SEEK(dbcb, group) != 0) return -1;
  if (head && DB_READ_DATA(dbcb, head, kVekGroupHeadSize) != 0) return -1;
  return group;
}
