// One piece of a drawing element as the cut stores it: a 16-bit piece kind
// and up to 104 bytes of geometry (little-endian doubles and floats), and in
// the work tables a 16-bit segment number in front of that.
//
// The records are packed, so their geometry is never addressed in place: the
// accessors copy it into and out of the naturally aligned structs below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Piece kinds.
constexpr int16_t kCutPiecePoint = 1;
constexpr int16_t kCutPieceLine = 2;
constexpr int16_t kCutPieceArc = 3;
constexpr int16_t kCutPieceCircle = 4;
constexpr int16_t kCutPieceContour = 17;
constexpr int16_t kCutPieceClothoid = 18;

constexpr size_t kCutGeometryBytes = 104;

struct CutPointGeom {  // kind 1
  double x, y;
};
struct CutLineGeom {  // kind 2
  double x1, y1, x2, y2;
};
struct CutArcGeom {  // kind 3: start, middle and end point
  double sx, sy, mx, my, ex, ey;
};
struct CutCircleGeom {  // kind 4
  double cx, cy, r;
};
// A point record of a contour line: position, tangent angle and the two
// tangent lengths the renderer uses (the cut's cubic uses the chord).
struct CutContourRecord {
  double x, y, angle;
  float len1, len2;
};
struct CutContourGeom {  // kind 17: the span's start record, then its end
  CutContourRecord start;
  double ex, ey, eangle;
};
// The clothoid data as the element stores it: parameter A, the start and end
// parts on the axis (point, radius, offset of the drawn curve), and the start
// and end point of the drawn (offset) curve.
struct CutClothoidGeom {  // kind 18
  double a;
  double sx, sy, r1, d1;
  double ex, ey, r2, d2;
  double osx, osy, oex, oey;
};

static_assert(sizeof(CutPointGeom) == 16 && sizeof(CutLineGeom) == 32);
static_assert(sizeof(CutArcGeom) == 48 && sizeof(CutCircleGeom) == 24);
static_assert(offsetof(CutContourRecord, angle) == 16 && offsetof(CutContourRecord, len1) == 24);
static_assert(offsetof(CutContourRecord, len2) == 28 && sizeof(CutContourRecord) == 32);
static_assert(offsetof(CutContourGeom, ex) == 32 && offsetof(CutContourGeom, ey) == 40);
static_assert(offsetof(CutContourGeom, eangle) == 48 && sizeof(CutContourGeom) == 56);
static_assert(offsetof(CutClothoidGeom, sx) == 8 && offsetof(CutClothoidGeom, r1) == 24);
static_assert(offsetof(CutClothoidGeom, d1) == 32 && offsetof(CutClothoidGeom, ex) == 40);
static_assert(offsetof(CutClothoidGeom, r2) == 56 && offsetof(CutClothoidGeom, d2) == 64);
static_assert(offsetof(CutClothoidGeom, osx) == 72 && offsetof(CutClothoidGeom, oex) == 88);
static_assert(offsetof(CutClothoidGeom, oey) == 96 && sizeof(CutClothoidGeom) == 104);

#pragma pack(push, 1)
struct CutPiece {
  int16_t kind;
  unsigned char geom[kCutGeometryBytes];
};
struct CutStoredPiece {
  int16_t segment;  // the element's side or span, counted from 1
  CutPiece piece;
};
#pragma pack(pop)

static_assert(offsetof(CutPiece, kind) == 0 && offsetof(CutPiece, geom) == 2);
static_assert(sizeof(CutPiece) == 106);
static_assert(offsetof(CutStoredPiece, segment) == 0 && offsetof(CutStoredPiece, piece) == 2);
static_assert(sizeof(CutStoredPiece) == 108);

// Copies the geometry out of / into a piece. T is one of the structs above.
template <typename T>
T CutPiece_Get(const CutPiece* piece) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kCutGeometryBytes);
  T v;
  std::memcpy(&v, piece->geom, sizeof v);
  return v;
}

template <typename T>
void CutPiece_Set(CutPiece* piece, int16_t kind, const T& v) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kCutGeometryBytes);
  piece->kind = kind;
  std::memcpy(piece->geom, &v, sizeof v);
}

// A value of the geometry at a byte offset (evaluation writes single fields).
inline void CutPiece_PutDouble(CutPiece* piece, size_t offset, double v) {
  if (offset + sizeof v <= kCutGeometryBytes) std::memcpy(piece->geom + offset, &v, sizeof v);
}
inline double CutPiece_GetDouble(const CutPiece* piece, size_t offset) {
  double v = 0.0;
  if (offset + sizeof v <= kCutGeometryBytes) std::memcpy(&v, piece->geom + offset, sizeof v);
  return v;
}
