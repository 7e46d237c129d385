/*
 * Writes the figure of one region record into the monitor drawing as a raw element record, using
 * the attribute numbers CutOutline_Prepare registered when the drawing was opened.
 */
#include "exprn/cutdraw/cut_outline.h"

#include <cstring>
#include <vector>

#include "platform/kernel/win_types.h"

CutOutlineAttrs CutOutline_Prepare(DBCB* monitor) {
  CutOutlineAttrs attrs;
  attrs.word512 = static_cast<int16_t>(DB_GET_HEADWORD512(monitor));
  const int32_t zeros[6] = {};
  attrs.line = DB_PUT_ATT_LINE(monitor, -1, -1, zeros);
  attrs.face = DB_PUT_ATT_FACE(monitor, -1, 0);
  return attrs;
}

int32_t CutOutline_Write(DBCB* monitor, const CutRegion& r, const CutOutlineAttrs& attrs) {
  int16_t kind = 0;
  std::vector<double> values;
  if (r.type == kCutRegionCircle) {
    kind = 4;
    values = {r.v[0], r.v[1], r.v[2]};
  } else if (r.type == kCutRegionRect) {
    kind = 6;
    const double x = r.v[0], y = r.v[1], w = r.v[2], h = r.v[3];
    // Five points closing on the start: x=1, y=2, w=3, h=4 give (1,2), (4,2), (4,6), (1,6), (1,2).
    values = {x, y, x + w, y, x + w, y + h, x, y + h, x, y};
  } else if (r.type == kCutRegionEdge) {
    kind = 2;
    values = {r.v[0], r.v[1], r.v[2], r.v[3]};
  } else {
    return 0;
  }
  // Kind, layer, header word and line attribute, in that order.
  const int16_t fields[4] = {kind, 32767, attrs.word512, attrs.line};
  // Only the polyline carries the two-byte face attribute between the fields and the coordinates.
  std::vector<uint8_t> record(sizeof fields + (kind == 6 ? 2 : 0) + values.size() * sizeof(double));
  uint8_t* at = record.data();
  std::memcpy(at, fields, sizeof fields);
  at += sizeof fields;
  if (kind == 6) {
    std::memcpy(at, &attrs.face, 2);
    at += 2;
  }
  std::memcpy(at, values.data(), values.size() * sizeof(double));
  if (DB_APPEND(monitor) || DB_WRITE_DATA(monitor, record.data(), static_cast<int>(record.size()))) return -1;
  // The new element's number is where the end stood before it was stored,
  // the numbering the manager gives every appended element.
  int32_t number = -1;
  DB_EOF(monitor, &number);
  // A failed DB_NEXT also gives -1, although the figure was stored.
  if (DB_NEXT(monitor)) return -1;
  return number;
}
