#include "tools/pen/pen_element_pen.h"

#include <cstdlib>

#include "maker/drawdb/pen_class.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_copy_requests.h"

int VekPen_AttrPen(DBCB* dbcb, int kind, int16_t attr, int16_t* pen) {
  *pen = 0;
  int16_t a = 0;
  double d = 0, pitches[3];
  switch (DrawDb_PenAttrClass(kind)) {
    case kAttrPoint:
      return DB_GET_ATT_POINT(dbcb, attr, pen) == 0;
    case kAttrText:
      return DB_GET_ATT_TEXT(dbcb, attr, pen, &a, &d) == 0;
    case kAttrMark:
      return DB_GET_ATT_MARK(dbcb, attr, pen, &a, &d) == 0;
    case kAttrLine:
      return DB_GET_ATT_LINE(dbcb, attr, pen, &a, pitches) == 0;
    default:
      return 0;
  }
}

int VekPen_ElementLayerPen(DBCB* dbcb, int32_t element, int16_t* layer, int16_t* pen, int* kind) {
  int16_t head[4] = {};
  if (DB_SEEK(dbcb, element) != 0 || DB_READ_DATA(dbcb, head, sizeof head) != 0) return 0;
  *kind = std::abs(head[0]);
  *layer = head[1];
  return VekPen_AttrPen(dbcb, head[0], head[3], pen);
}
