// Lists of sheet kinds and the walk over the sheet records of a frame by
// kind. A list holds at most 20 entries: kinds ending with -1. Besides the
// kinds (1..10 and 12, the value at record offset 1918) it may hold -2,
// every kind, and -3, every kind except those listed.
#pragma once

#include <cstdint>

struct VekSheetRecord;

constexpr int kSheetKindListSize = 20;
// The kinds a list can hold before its -1.
constexpr int kSheetKindsMax = kSheetKindListSize - 1;

// Expands -2 into every kind and applies -3 (the list becomes its
// complement). Kinds beyond the 19 a list holds are dropped with a trace
// line, so two -2 entries never write past the list.
void SheetKinds_Normalize(int32_t list[kSheetKindListSize]);
// Writes every kind (1..10, 12) from list[*position] on, as far as the
// list's 19 kinds go; *position moves past them.
void SheetKinds_All(int32_t list[kSheetKindListSize], int* position);
// The kinds among 1..10 and 12 the list does not hold, ascending, then -1.
void SheetKinds_Complement(int32_t list[kSheetKindListSize]);
// 1 when the kind is in the list (up to its -1).
int SheetKinds_Has(int kind, const int32_t list[kSheetKindListSize]);

// Moves *cursor to the next record after it (VekSheet_Next) whose kind is
// among the kinds given (ints ending with -1; -2 and -3 as above; kinds
// past the 19th are dropped); null when none follows.
void SheetList_NextOfKinds(VekSheetRecord** cursor, ...);
