/*
 * Builds, expands and searches -1-ended lists of sheet kinds, and walks the record chain to the
 * next record whose kind a list accepts. Every write into a list goes through Append, which keeps
 * at most kSheetKindsMax kinds, so index 19 is always free for the -1. Overflow only sets a flag,
 * and each caller reports it once in a trace line. SheetList_NextOfKinds collects its variadic
 * kinds and normalizes them: Normalize expands -2, and Complement applies -3. SheetKinds_Has then
 * tests each following record's kind against the list.
 */
#include "exprn/sheet_kinds.h"

#include <cstdarg>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

// The eleven kinds that -2 expands to and that a complement is taken over; Complement writes its
// output in this array's order.
constexpr int kEveryKind[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

void Append(int32_t* list, int* at, int32_t kind, bool* dropped) {
  if (*at < kSheetKindsMax) list[(*at)++] = kind;
  else *dropped = true;
}

}  // namespace

void SheetKinds_All(int32_t list[kSheetKindListSize], int* position) {
  bool dropped = false;
  for (int kind : kEveryKind) Append(list, position, kind, &dropped);
  if (dropped) DbgPrt_Printf("SheetKinds_All: list full, kinds dropped\n");
}

void SheetKinds_Normalize(int32_t list[kSheetKindListSize]) {
  int32_t out[kSheetKindListSize];
  int at = 0;
  bool complement = false;
  bool dropped = false;
  // Reading stops at the first -1 or after 20 entries. A -3 anywhere only sets a flag, and the
  // complement is taken after -2 has been expanded, so {-3, 1, 12, -1} becomes 2..10.
  for (int i = 0; i < kSheetKindListSize && list[i] != -1; ++i) {
    if (list[i] == -2) {
      for (int kind : kEveryKind) Append(out, &at, kind, &dropped);
    } else if (list[i] == -3) {
      complement = true;
    } else {
      Append(out, &at, list[i], &dropped);
    }
  }
  if (dropped) DbgPrt_Printf("SheetKinds_Normalize: more than %d kinds, the rest dropped\n", kSheetKindsMax);
  out[at] = -1;
  // Copies the terminator as well; at never exceeds 19, so out[at] stays inside the list.
  for (int i = 0; i <= at; ++i) list[i] = out[i];
  if (complement) SheetKinds_Complement(list);
}

void SheetKinds_Complement(int32_t list[kSheetKindListSize]) {
  int32_t out[kSheetKindListSize];
  int at = 0;
  for (int kind : kEveryKind)
    if (!SheetKinds_Has(kind, list)) out[at++] = kind;
  out[at] = -1;
  for (int i = 0; i <= at; ++i) list[i] = out[i];
}

int SheetKinds_Has(int kind, const int32_t list[kSheetKindListSize]) {
  for (int i = 0; i < kSheetKindListSize && list[i] != -1; ++i)
    if (list[i] == kind) return 1;
  return 0;
}

void SheetList_NextOfKinds(VekSheetRecord** cursor, ...) {
  int32_t kinds[kSheetKindListSize];
  int at = 0;
  bool dropped = false;
  va_list args;
  va_start(args, cursor);
  // Each argument is read as an int until a -1 arrives, so every call must end its kinds with -1.
  for (int kind = va_arg(args, int); kind != -1; kind = va_arg(args, int)) Append(kinds, &at, kind, &dropped);
  va_end(args);
  if (dropped) DbgPrt_Printf("SheetList_NextOfKinds: more than %d kinds, the rest dropped\n", kSheetKindsMax);
  kinds[at] = -1;
  SheetKinds_Normalize(kinds);
  // The kinds are read before the cursor is checked, so a null cursor still consumes the
  // arguments, and it returns without moving.
  if (!cursor || !*cursor) return;
  VekSheetRecord* record = VekSheet_Next(*cursor);
  while (record && !SheetKinds_Has(VekSheet_Kind(record), kinds)) record = VekSheet_Next(record);
  *cursor = record;
}
