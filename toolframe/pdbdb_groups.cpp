// Named groups: a kind-13 element whose data is the 60-byte head (name, 40
// blanks, 4 bytes) followed by the members' element numbers.
#include <cstring>
#include <vector>

#include "toolframe/pdbdb.h"
#include "toolframe/pdbdb_internal.h"

namespace {

constexpr int kGroupHead = 60;

struct GroupCounter {
  int count = 0;
  int32_t first = 0;
  int32_t last = 0;
};
GroupCounter g_group;

// The name padded with blanks to 16 bytes; false for a name longer than
// the field.
bool PaddedName(const char* name, char out[17]) {
  size_t n = name ? std::strlen(name) : 0;
  if (n > 16) return false;
  std::memset(out, ' ', 16);
  if (n) std::memcpy(out, name, n);
  out[16] = 0;
  return true;
}

}  // namespace

void VekDb_GroupCountReset() { g_group = GroupCounter{}; }

void VekDb_GroupCountAdd(int32_t element) {
  if (element < 0) return;
  if (g_group.count == 0) g_group.first = element;
  g_group.last = element;
  ++g_group.count;
}

int VekDb_GroupCount() { return g_group.count; }

int VekDb_GroupBegin(DBCB* dbcb, const char* name) {
  VekDb_GroupCountReset();
  char padded[17];
  if (!PaddedName(name, padded)) return -1;
  int32_t group = DB_FIND_GROUP(dbcb, padded);
  if (group < 0) return 0;
  uint8_t header[kDbHeadSize];
  if (DB_SEEK(dbcb, group) || DB_HEAD(dbcb, header, nullptr)) return -1;
  int length = DB_DATALEN(dbcb);
  if (length > kGroupHead) {
    std::vector<uint8_t> data(length);
    if (DB_READ_DATA(dbcb, data.data(), length)) return -1;
    for (int at = kGroupHead; at + 4 <= length; at += 4) {
      int32_t member;
      std::memcpy(&member, data.data() + at, 4);
      if (DB_DELETE(dbcb, member)) return -1;
    }
  }
  return DB_DELETE(dbcb, group);
}

int VekDb_GroupEnd(DBCB* dbcb, int32_t* number, const char* name) {
  if (number) *number = -1;
  char padded[17];
  if (!PaddedName(name, padded)) return -1;
  std::vector<uint8_t> data(kGroupHead, ' ');
  std::memcpy(data.data(), padded, 16);
  std::memset(data.data() + 56, 0, 4);
  if (g_group.count > 0) {
    for (int32_t e = g_group.first; e <= g_group.last; ++e) {
      uint8_t bytes[4];
      std::memcpy(bytes, &e, 4);
      data.insert(data.end(), bytes, bytes + 4);
    }
  }
  // A group has no pen: layer 1, pen word 0.
  pdbdb::Header header;
  if (!pdbdb::Begin(dbcb, header, 13, 0) ||
      pdbdb::Write(dbcb, header, data.data(), static_cast<int>(data.size()), number)) {
    return -1;
  }
  VekDb_GroupCountReset();
  return 0;
}
