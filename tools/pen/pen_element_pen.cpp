/*
 * Reads an element's four-short head (kind, layer, attribute at index 3) and gets its pen from the
 * attribute read that the kind's class names. The point, text, mark and line classes carry a pen,
 * and any other class answers 0.
 */
#include "tools/pen/pen_element_pen.h"

#include <cstdlib>

#include "maker/drawdb/pen_class.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_copy_requests.h"

int VekPen_ElementLayerPen(DBCB* dbcb, int32_t element, int16_t* layer, int16_t* pen, int* kind) {
  int16_t head[4] = {};
  if (DB_SEEK(dbcb, element) != 0 || DB_READ_DATA(dbcb, head, sizeof head) != 0) return 0;
  *kind = std::abs(head[0]);
  *layer = head[1];
  *pen = 0;
  int16_t a = 0;
  double d = 0, pitches[3];
  int rc = -1;
  switch (DrawDb_PenAttrClass(head[0])) {
    case kAttrPoint:
      rc = DB_GET_ATT_POINT(dbcb, head[3], pen);
      break;
    case kAttrText:
      rc = DB_GET_ATT_TEXT(dbcb, head[3], pen, &a, &d);
      break;
    case kAttrMark:
      rc = DB_GET_ATT_MARK(dbcb, head[3], pen, &a, &d);
      break;
    case kAttrLine:
      rc = DB_GET_ATT_LINE(dbcb, head[3], pen, &a, pitches);
      break;
    default:
      return 0;
  }
  // Only the pen is kept; the other values each attribute read fills are thrown away.
  return rc == 0 ? 1 : 0;
}
