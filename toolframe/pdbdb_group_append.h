// Named groups built by appending: the division tool writes the head, then
// each member as it is made, then finishes the element. These are not the
// VekDb_GroupBegin/VekDb_GroupEnd of pdbdb.h (which delete an old group of
// the name and write a whole group at once); the division tool links both,
// so the appending pair carries its own names.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

constexpr int kVekGroupHeadSize = 60;  // i16 13, i16 0, name (16, blank-padded), 40 blanks

// Positions behind the last element and writes the group head; the name is
// cut or blank-padded to 16 bytes. 0, or -1.
int VekDb_GroupAppendBegin(DBCB* dbcb, const char* name);
// Writes a member's element number; -1 is skipped. 0, or -1.
int VekDb_GroupAdd(DBCB* dbcb, int32_t element);
// Finishes the group element and gives its number. 0, or -1.
int VekDb_GroupAppendEnd(DBCB* dbcb, int32_t* number);
// The group of the name (cut or padded to 16): its element number, and the
// drawing positioned on it with its head read into head (may be null); -1
// when there is none.
int32_t VekDb_GroupFind(DBCB* dbcb, const char* name, uint8_t head[kVekGroupHeadSize]);
