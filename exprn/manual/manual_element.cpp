/*
 * Gives the written size of each element kind, builds a text element, and maps elements between
 * sheet and device through a matrix. Points are moved in place at fixed byte offsets, and a
 * circle's radius is scaled by the mean stretch of the two unit axes.
 */
#include "exprn/manual/manual_element.h"

#include <cstring>

#include "toolframe/geometry/plane.h"

int ManualElement_Size(int kind) {
  switch (kind) {
    case kManualLine: return 40;
    case kManualCircle: return 32;
    case kManualText: return 50;
    case kManualMark: return 24;
    default: return 0;
  }
}

ManualElement ManualElement_Text(int16_t attribute, double x1, double y1, double x2, double y2, double angle,
                                 const char* text) {
  ManualElement e{};
  e.kind = kManualText;
  e.layer = kManualDrawnLayer;
  e.attribute = attribute;
  e.v[0] = x1;
  e.v[1] = y1;
  e.v[2] = x2;
  e.v[3] = y2;
  e.angle = angle;
  // The length counts bytes up to the NUL but stops at 80 even when there is none.
  e.text_length = static_cast<int16_t>(strnlen(text, 80));
  return e;
}

// Maps the origin and both unit axes; a uniform scale of 2 gives d1 = d2 = 2, so a length of 5
// becomes (2 + 2) * 5 * 0.5 = 10.
double Mtx_MeanScale(const Mtx* m, double length) {
  double x0, y0, z0, x1, y1, z1, x2, y2, z2;
  Mtx_ApplyPoint3D(m, 0, 0, 0, &x0, &y0, &z0);
  Mtx_ApplyPoint3D(m, 1, 0, 0, &x1, &y1, &z1);
  Mtx_ApplyPoint3D(m, 0, 1, 0, &x2, &y2, &z2);
  double d1 = Math_Distance(x0, y0, x1, y1);
  double d2 = Math_Distance(x0, y0, x2, y2);
  return (d1 + d2) * length * 0.5;
}

namespace {

// The points sit at byte offsets of records whose other fields are not
// doubles, so they are copied out and back rather than referenced.
void MapAt(const Mtx* m, void* base, size_t offset) {
  auto* at = static_cast<unsigned char*>(base) + offset;
  double p[2];
  std::memcpy(p, at, sizeof p);
  Mtx_ApplyPoint(m, &p[0], &p[1]);
  std::memcpy(at, p, sizeof p);
}

}  // namespace

void Manual_TransformElement(const Mtx* m, ManualElement* e, void* side) {
  switch (e->kind) {
    case 1:
    case 9:
      MapAt(m, e, 8);
      break;
    case 2:
    case 7:
      MapAt(m, e, 8);
      MapAt(m, e, 24);
      break;
    case 3:
      MapAt(m, e, 8);
      MapAt(m, e, 24);
      MapAt(m, e, 40);
      break;
    case 4:
      MapAt(m, e, 8);
      // Only the radius at v[2] is scaled; the centre is the point at offset 8.
      e->v[2] = Mtx_MeanScale(m, e->v[2]);
      break;
    case 6:
    case 16:
      if (side) MapAt(m, side, 1);
      break;
    default:
      break;
  }
}
