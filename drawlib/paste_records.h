// Writing pasted-image records (kind-20 elements, 327 bytes) through the
// drawing-database manager.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

constexpr int kPasteRecordSize = 327;
constexpr int kPasteRecordPath = 70;     // image file name, zero-terminated
constexpr int kPasteRecordPathSize = 257;

// Rewrites the record at the element's position: 0, or -1.
int VekDb_PasteRec_Replace(DBCB* dbcb, int32_t position, const void* record);
// Appends the record; the new element's number, or -1.
int32_t VekDb_PasteRec_Append(DBCB* dbcb, const void* record);
