// Copying a drawing's elements into another drawing through a transform:
// the division job turns a portrait sheet and turns its parts back with it,
// and the cutting program's stand-in moves its parts with it. Every
// element keeps its number (a deleted one is appended and deleted at once),
// so groups and fills that name elements by number still point at theirs.
#pragma once

#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"

// Maps one element record in place by its kind (the absolute value of its
// first i16): points through the matrix, radii and lengths scaled, angles
// turned. Kinds without geometry (13-15, unknown ones) and records too
// short for their fixed part are left as they are.
void VekDb_MapElementRecord(uint8_t* record, int length, const Mtx* matrix);

// Appends every element of the source to the target, mapped, with its
// attributes registered in the target (each source number read once), its
// fill outlines and its extended values. 0; -1 when the buffer cannot be
// had or a read or write fails (the copy stops there).
int VekDb_CopyPrimitive(DBCB* source, DBCB* target, const Mtx* matrix);

// The source's layer 1 (when the target has never defined it) and the
// coordinate systems the target lacks, then VekDb_CopyPrimitive with both
// drawings held open. 0, or -1.
int VekDb_CopyTransformed(DBCB* source, DBCB* target, const Mtx* matrix);
