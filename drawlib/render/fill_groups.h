// The load of the groups that bound a filled area (kind 16, mode -4) and of
// their outline members, one routine for every list a drawing is loaded
// into (the monitor's, the plot driver's memory database), so that they take
// the same members and a fill looks alike on the screen and on paper.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/render/record_fields.h"
#include "maker/drawdb/dbcb.h"
#include "toolframe/displaylist/display_list.h"

// Where the load looks elements up and adds them.
class FillGroupList {
 public:
  virtual ~FillGroupList() = default;
  // The element's node, null when the list lacks it.
  virtual const DlNode* Find(int32_t number) const = 0;
  // Adds element `number`'s record (a group, or a member with its kind
  // negated when it lies off the printed layers). `kind`: its absolute kind.
  virtual void Add(DBCB* dbcb, int32_t number, int kind, const uint8_t* bytes, int length) = 0;
};

// The reader's current record into the buffer, cut to the buffer's size:
// its length, 0 when there is none.
int Render_ReadRecord(DBCB* dbcb, std::vector<uint8_t>* buffer);

// For each group the fill names (its kind-16 record): the group when the
// list lacks it, then the members the list lacks that give the fill an
// outline (lines, arcs, circles, polylines), each only when its record holds
// its own kind's fixed fields; members off layers 1..999 are added negated,
// for the outline only. buffer: the load's record buffer.
void Render_LoadFillGroups(DBCB* dbcb, const RecordFields& fill, FillGroupList& list, std::vector<uint8_t>* buffer);
