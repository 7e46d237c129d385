/*
 * Turns print colours into monitor colours and recolours a drawing's elements by pen or by layer,
 * walking the element file once under one database session.
 */
#include "tools/penau/penau_colour.h"

#include <unordered_map>

#include "drawlib/render/renderer.h"
#include "maker/drawdb/pen_class.h"
#include "toolframe/dbcal.h"
#include "tools/pen/pen_element_pen.h"

int32_t VekPenAu_MonitorColour(uint8_t r, uint8_t g, uint8_t b) {
  // 0 is black in 0x00BBGGRR.
  if (r == 255 && g == 255 && b == 255) return 0;
  if (r == 0 && g == 0 && b == 0) return 0xFFFFFF;
  // Packs as 0x00BBGGRR: r 0x12, g 0x34, b 0x56 gives 0x563412.
  return r | (g << 8) | (b << 16);
}

int VekPenAu_ColourElements(DBCB* dbcb, int mode, const VekPenAuColours& colours) {
  if (DB_SESSION_BEGIN(dbcb) != 0) return -1;
  // Mode 1 keys run 1..256 (pens); any other mode uses the layer range 1..999.
  const int last = mode == 1 ? 256 : 999;
  int coloured = 0;
  // An attribute's pen does not change during the walk: asked once per
  // attribute number and class, not once per element.
  std::unordered_map<int32_t, int16_t> pens;
  DB_REWIND(dbcb);
  for (;;) {
    int16_t head[5] = {};
    DB_READ_DATA(dbcb, head, sizeof head);
    int32_t element = 0;
    // The header is read before the end check; DB_EOF also yields the current element's number.
    if (DB_EOF(dbcb, &element)) break;
    int key = head[1];
    if (mode == 1) {
      // Class goes in the high 16 bits and the attribute number in the low 16; the uint16_t cast
      // stops a negative attribute from sign-extending over the class bits.
      const int32_t attr = DrawDb_PenAttrClass(head[0]) << 16 | static_cast<uint16_t>(head[3]);
      auto known = pens.find(attr);
      if (known == pens.end()) {
        int16_t pen = 0;
        VekPen_AttrPen(dbcb, head[0], head[3], &pen);
        known = pens.emplace(attr, pen).first;
      }
      key = known->second;
    }
    // A key outside the range or with -1 leaves the element's colour as it is.
    if (key >= 1 && key <= last && colours[key] >= 0) {
      const int32_t c = colours[key];
      MonDraw_SetElementColor(element, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
      ++coloured;
    }
    if (DB_NEXT(dbcb) != 0) break;
  }
  // Reached on end of file and on a failed step alike, so the session is always closed.
  DB_SESSION_END(dbcb);
  return coloured;
}
