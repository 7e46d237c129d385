// Copying one drawing's header data to another drawing.
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/pdbdb.h"

namespace {

// Header lines the copy carries over (the sheet tools use the first ones).
constexpr int kHeadLines = 16;

// Copies the four head items, the first kHeadLines header lines, both header rectangles and every
// defined coordinate system from source to target. The first failed read returns -1, and anything
// already copied stays in the target.
int CopyItems(DBCB* target, DBCB* source) {
  char text[256];
  int16_t word = 0;
  if (DB_GET_HEADITEM_A(source, text, &word)) return -1;
  DB_PUT_HEADITEM_A(target, text, word);
  if (DB_GET_HEADITEM_B(source, text, &word)) return -1;
  DB_PUT_HEADITEM_B(target, text, word);
  if (DB_GET_HEADITEM_C(source, text)) return -1;
  DB_PUT_HEADITEM_C(target, text);
  if (DB_GET_HEADITEM_D(source, text)) return -1;
  DB_PUT_HEADITEM_D(target, text);
  for (int16_t line = 0; line < kHeadLines; ++line) {
    if (DB_GET_HEADLINE(source, line, text)) return -1;
    // Empty source lines are skipped, so the target keeps whatever it already had at that line.
    if (text[0]) DB_PUT_HEADLINE(target, line, text);
  }
  double rect[4];
  if (DB_GET_HEADRECT_A(source, rect)) return -1;
  DB_PUT_HEADRECT_A(target, rect);
  if (DB_GET_HEADRECT_B(source, rect)) return -1;
  DB_PUT_HEADRECT_B(target, rect);
  int count = DB_COUNT_COORD(source);
  if (count < 0) return -1;
  // Coordinate systems are numbered from 1 to count. Only those the read reports as defined, with
  // undefined cleared, are written.
  for (int16_t n = 1; n <= count; ++n) {
    char name[17];
    int16_t a, b;
    double values[9];
    uint16_t undefined = 1;
    if (DB_GET_COORD(source, n, name, &a, &b, values, &undefined)) return -1;
    if (!undefined) DB_PUT_COORD(target, n, name, a, b, values);
  }
  return 0;
}

// Reads a whole table in one call and writes it in one call. A negative count or a failed read
// gives -1. An empty table succeeds without writing, so the target's table is left as it was.
template <typename Entry>
int CopyTable(DBCB* target, DBCB* source, int32_t (*count_of)(DBCB*),
              int (*get_all)(DBCB*, int32_t, Entry*), int (*put_all)(DBCB*, int32_t, const Entry*)) {
  int32_t count = count_of(source);
  if (count < 0) return -1;
  if (count == 0) return 0;
  std::vector<Entry> entries(count);
  if (get_all(source, count, entries.data()) != 0) return -1;
  put_all(target, count, entries.data());
  return 0;
}

}  // namespace

// Runs the stages in a fixed order: items, head info, extended layers, pens, paint pens, then
// TrueType names. Each stage runs only when the one before succeeded, so the first failure skips
// the rest.
void VekDb_DBCBHead_Copy(DBCB* target, DBCB* source, int* result) {
  int rc = CopyItems(target, source);
  if (rc == 0) {
    DbgPrt_Printf("PDBDB.LIB  DBCBのヘッダーコピー  VekDb_PDBheadInfo_Copy()\n");
    int32_t value1 = 0, value2 = 0;
    // Only the second head-info value is written to the target.
    if (DB_GET_HEADINFO(source, &value1, &value2) != 0) rc = -1;
    else DB_PUT_HEADINFO(target, value2);
  }
  if (rc == 0) {
    DbgPrt_Printf("PDBDB.LIB  DBCBのヘッダーコピー  VekDb_ExLayer_Copy()\n");
    rc = CopyTable<DbExLayer>(target, source, DB_COUNT_EXLAYER, DB_GET_EXLAYERS, DB_PUT_EXLAYERS);
  }
  if (rc == 0) {
    DbgPrt_Printf("PDBDB.LIB  DBCBのヘッダーコピー  VekDb_penColorThick_Copy()\n");
    rc = CopyTable<DbPenInfo>(target, source, DB_COUNT_PENINFO, DB_GET_PENINFOS, DB_PUT_PENINFOS);
    if (rc == 0) {
      rc = CopyTable<DbPenInfo>(target, source, DB_COUNT_PAINTPEN, DB_GET_PAINTPENS, DB_PUT_PAINTPENS);
    }
  }
  if (rc == 0) {
    DbgPrt_Printf("PDBDB.LIB  DBCBのヘッダーコピー  VekDb_TrueTypeName_Copy()\n");
    rc = CopyTable<DbTtFont>(target, source, DB_COUNT_TTFONT, DB_GET_TTFONTS, DB_PUT_TTFONTS);
  }
  if (rc == 0) DbgPrt_Printf("PDBDB.LIB  DBCBのヘッダーコピー  終了\n");
  // *result is 0 or -1, and it is set only when result is non-null.
  if (result) *result = rc;
}
