/*
 * Rewrites or appends one raw 327-byte record, stopping at the first DB_ call that returns
 * non-zero.
 */
#include "drawlib/paste_records.h"

int VekDb_PasteRec_Replace(DBCB* dbcb, int32_t position, const void* record) {
  if (DB_SEEK(dbcb, position) || DB_WRITE_DATA(dbcb, record, kPasteRecordSize) || DB_NEXT(dbcb)) {
    return -1;
  }
  return 0;
}

int32_t VekDb_PasteRec_Append(DBCB* dbcb, const void* record) {
  if (DB_APPEND(dbcb) || DB_WRITE_DATA(dbcb, record, kPasteRecordSize) || DB_NEXT(dbcb)) return -1;
  int32_t element = 0;
  DB_EOF(dbcb, &element);
  // The count after the append, less one, is returned as the new element's number.
  return element - 1;
}
