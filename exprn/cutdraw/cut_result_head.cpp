/*
 * Writes the first part of a cut or pick result drawing. CutResult_ItemA turns the drawing path
 * into header item A, and CutResult_PutItems stores items A and D. CutResult_WriteHead calls
 * PutItems, copies layer 1 and the coordinate systems from the monitor drawing, and then appends
 * the reference-point element.
 */
#include "exprn/cutdraw/cut_result_head.h"

#include <cstring>

#include "toolframe/path_base_name.h"
#include "tools/dbops/head_fields.h"
#include "tools/dbops/result_copies.h"

void CutResult_ItemA(const char* drawing_path, char out[17]) {
  // Path_BaseName reports how many bytes it wrote, and the rest up to byte 16 is filled with
  // blanks: "CUTPICK" has n = 7 and gets 9 blanks.
  const size_t n = Path_BaseName(drawing_path, out, 17);
  std::memset(out + n, ' ', 16 - n);
  out[16] = '\0';
}

int CutResult_PutItems(DBCB* result, const char* drawing_path, const char* item_d) {
  char item_a[17];
  CutResult_ItemA(drawing_path, item_a);
  // If A fails, D is never written because || stops at the first failure; either failure returns
  // -1.
  return DB_PUT_HEADITEM_A(result, item_a, 0) || DB_PUT_HEADITEM_D(result, item_d) ? -1 : 0;
}

int CutResult_WriteHead(DBCB* monitor, DBCB* result, const char* drawing_path, const char* item_d, double x,
                        double y) {
  if (CutResult_PutItems(result, drawing_path, item_d)) return -1;
  if (VekDb_CopyLayer1(monitor, result) || VekDb_CopyCoordSystems(monitor, result)) return -1;
  const int word512 = DB_GET_HEADWORD512(monitor);
  const int coord = DB_GET_CURCOORD(monitor);
  if (word512 < 0 || coord < 0) return -1;
  const int16_t attr = DB_PUT_ATT_POINT(result, VekDb_HeadWord544(monitor));
  // The record is 24 bytes: four int16 fields at 0..7, then x and y as doubles at 8..23. The
  // leading 1 is the kind the tests read back as a point.
  const int16_t fields[4] = {1, static_cast<int16_t>(-word512), static_cast<int16_t>(coord), attr};
  const double xy[2] = {x, y};
  uint8_t record[24];
  std::memcpy(record, fields, 8);
  std::memcpy(record + 8, xy, 16);
  // The element is appended, its data is written, and DB_NEXT closes it. A failure at any step
  // returns -1, and whatever was already written stays in the result.
  if (DB_APPEND(result) || DB_WRITE_DATA(result, record, sizeof record) || DB_NEXT(result)) return -1;
  return 0;
}
