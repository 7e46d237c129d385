#include "drawlib/render/fill_groups.h"

#include <algorithm>
#include <cstring>

#include "maker/drawdb/reader.h"

namespace {

constexpr int kGroupKind = 13;
constexpr int kGroupFixed = 60;  // the members follow the name block

bool OutlineKind(int kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 6; }

// Positions the reader on a live element.
bool Seek(DBCB* dbcb, int32_t number) { return ODB_SEEK(dbcb, number) == 0 && ODB_RTN(dbcb, nullptr) == 0; }

// The group's node, read from the drawing when the list lacks it; null when
// the number names no group.
const DlNode* GroupOf(DBCB* dbcb, int32_t number, FillGroupList& list, std::vector<uint8_t>* buffer) {
  if (!list.Find(number) && Seek(dbcb, number)) {
    const int length = Render_ReadRecord(dbcb, buffer);
    if (length >= kGroupFixed && RecordFields(buffer->data(), length).I16(0) == kGroupKind)
      list.Add(dbcb, number, kGroupKind, buffer->data(), length);
  }
  const DlNode* group = list.Find(number);
  return group && group->kind() == kGroupKind ? group : nullptr;
}

void LoadMember(DBCB* dbcb, int32_t number, FillGroupList& list, std::vector<uint8_t>* buffer) {
  if (list.Find(number) || !Seek(dbcb, number)) return;
  const int length = Render_ReadRecord(dbcb, buffer);
  // The kind first (a bounded read), then that kind's own fixed length: a
  // circle's record is shorter than a line's.
  RecordFields rec(buffer->data(), length);
  const int16_t kind = rec.I16(0), layer = rec.I16(2);
  if (!OutlineKind(kind) || length < Render_FixedLength(kind)) return;
  if (layer < 1 || layer > 999) {
    const int16_t negated = int16_t(-kind);
    std::memcpy(buffer->data(), &negated, 2);
  }
  list.Add(dbcb, number, kind, buffer->data(), length);
}

}  // namespace

int Render_ReadRecord(DBCB* dbcb, std::vector<uint8_t>* buffer) {
  int32_t length = 0;
  ODB_REST_RECORD(dbcb, &length);
  if (length < 2) return 0;
  length = std::min<int32_t>(length, int32_t(buffer->size()));
  const int got = ODB_GET(dbcb, buffer->data(), length);
  return got < 2 ? 0 : got;
}

void Render_LoadFillGroups(DBCB* dbcb, const RecordFields& fill, FillGroupList& list, std::vector<uint8_t>* buffer) {
  for (int at = kGroupFixed; fill.Has(at, 4); at += 4) {
    const DlNode* group = GroupOf(dbcb, fill.I32(at), list, buffer);
    if (!group) continue;
    // The member numbers are copied before the list grows under them.
    std::vector<int32_t> members;
    RecordFields g(group->data(), group->length());
    for (int m = kGroupFixed; g.Has(m, 4); m += 4) members.push_back(g.I32(m));
    for (int32_t member : members) LoadMember(dbcb, member, list, buffer);
  }
}
