// What a result drawing takes over from its source besides elements: layer
// 1, the coordinate systems it lacks, and an element's extended values.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"

// Defines layer 1 in the result from the source when the result's is not
// defined (state below 1) and the source's is; an undefined source layer
// copies nothing. 0 (also when nothing was to copy), or -1.
int VekDb_CopyLayer1(DBCB* source, DBCB* result);
// Every coordinate system 1..the source's count that the result marks
// undefined and the source defines. 0, or -1 at the first failure.
int VekDb_CopyCoordSystems(DBCB* source, DBCB* result);
// The source element's extended values onto the result element, the third
// scaled by the transform. 0 (also when it has none), or -1.
int VekDb_CopyExtValues(DBCB* source, DBCB* result, int32_t source_element, int32_t result_element,
                        const Mtx* transform);
