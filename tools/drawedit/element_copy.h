// The two steps of copying an element into another drawing through a
// matrix that concern more than its record: its attributes (read once per
// number from the source, sizes scaled, registered in the target, the
// record's numbers replaced) and the outlines of a filled area.
#pragma once

#include <cstdint>
#include <vector>

#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"

// Target attribute numbers of the source numbers seen in one copy, kept in
// the attribute cache's blocks (AttCache_Slot).
class VekAttCopyCache {
 public:
  // The target number kept for a source number; 0 when not seen.
  int16_t Find(int number) const;
  void Keep(int number, int16_t target);

 private:
  std::vector<std::vector<int16_t>> blocks_;
};

// Registers the element's attributes in the target (each source number
// read and registered once per cache) and writes the target's numbers into
// the record at 6 and, for faces and arrows, 8. Kinds without attributes
// (13-15, above 19) are left. 0; -1 when a number cannot be read or
// registered, or the record is too short.
int VekDb_CopyElementAttributes(DBCB* source, DBCB* target, const Mtx* matrix, VekAttCopyCache* cache,
                                uint8_t* record, int length);

// The fill outlines of source element s written to target element t, every
// item mapped (a circle's radius scaled); an outline is ended only when an
// item of it was written. The number of outlines written, -1 when the count
// cannot be read.
int VekDb_CopyFillOutlines(DBCB* source, DBCB* target, int32_t s, int32_t t, const Mtx* matrix);
