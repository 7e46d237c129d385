#include "spooler/pinfo/draw_kind_id.h"

#include <cstring>

#include "maker/drawimage/drawimage.h"

int VekImg_DrawIdOfName(const char* name) {
  char text[17] = {};
  // At most 16 bytes: the header's field need not end with a zero.
  if (name) std::memcpy(text, name, strnlen(name, 16));
  int32_t id = 0;
  if (VekIMG_ZFile_GetDrawID(text, &id, 0) == 0) return kVekDrawKindGeneral;
  return id;
}
