// Single fields of a drawing's 2048-byte header block, read through the
// manager. A block that cannot be read reads as zeros.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

int16_t VekDb_HeadWord544(DBCB* dbcb);
// The word at 512 when the word at 4 is 0, else 0.
int16_t VekDb_HeadWord512If4Zero(DBCB* dbcb);
// 1 when the byte is 1, else 0 (1185 selects the alternative region search).
int VekDb_HeadFlag1185(DBCB* dbcb);
int VekDb_HeadFlag1184(DBCB* dbcb);
// The line kind at 560 and its pitches: kind 2 two words at 576, kind 3
// three at 580, kind 4 three at 586, each times 0.1; the others 0.
int16_t VekDb_HeadLineType(DBCB* dbcb, double pitches[3]);
