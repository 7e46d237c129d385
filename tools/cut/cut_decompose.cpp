/*
 * Takes an element's header and data bytes apart into stored pieces: points, lines, arcs, circles,
 * contour segments or a clothoid, each with a segment number from 1. The absolute kind word picks
 * an entry in a kind table, and the entry says where in the header or data the geometry lies. The
 * two tables differ in which kinds give geometry and what that geometry is. Each result is
 * kCutDecompOk, kCutDecompSkip for a kind that gives nothing, or kCutDecompUnusable for non-finite
 * values or data too short. CutGeom_Decompose first reads the data from the database, then hands
 * it on.
 */
#include "tools/cut/cut_decompose.h"

#include <cmath>
#include <cstring>

#include "drawlib/cutgeometry/cut_geometry.h"

namespace {

using D = CutDecomp;

// Copies eight bytes in native order, so the offset need not be aligned.
double F64(const uint8_t* bytes, int offset) {
  double v;
  std::memcpy(&v, bytes + offset, 8);
  return v;
}

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

CutStoredPiece Stored(int segment, const CutPiece& piece) {
  CutStoredPiece s;
  // Segment numbers are kept in 16 bits.
  s.segment = static_cast<int16_t>(segment);
  s.piece = piece;
  return s;
}

// A point is a single piece with segment 1; a non-finite coordinate adds nothing.
int AddPoint(double x, double y, std::vector<CutStoredPiece>* out) {
  const double v[2] = {x, y};
  if (!Finite(v, 2)) return kCutDecompUnusable;
  CutPiece p{};
  CutPiece_Set(&p, kCutPiecePoint, CutPointGeom{x, y});
  out->push_back(Stored(1, p));
  return kCutDecompOk;
}

template <typename G>
int AddFromDoubles(int16_t kind, const double* v, int n, int segment, std::vector<CutStoredPiece>* out) {
  if (!Finite(v, n)) return kCutDecompUnusable;
  G g;
  // Copies sizeof(G) bytes, so G must begin with the n checked doubles in order and fit within v.
  std::memcpy(&g, v, sizeof g);
  CutPiece p{};
  CutPiece_Set(&p, kind, g);
  out->push_back(Stored(segment, p));
  return kCutDecompOk;
}

int AddHeadGeometry(int16_t kind, const uint8_t* head, int at, std::vector<CutStoredPiece>* out) {
  double v[6];
  switch (kind) {
    case kCutPieceLine:
      for (int i = 0; i < 4; ++i) v[i] = F64(head, at + 8 * i);
      return AddFromDoubles<CutLineGeom>(kind, v, 4, 1, out);
    case kCutPieceArc: {
      for (int i = 0; i < 6; ++i) v[i] = F64(head, at + 8 * i);
      int rc = AddFromDoubles<CutArcGeom>(kind, v, 6, 1, out);
      if (rc != kCutDecompOk) return rc;
      // Three points on one line make no arc: nothing of it can be cut.
      CutCurve curve;
      // If Cut_SetPiece fails on the stored arc, the arc is removed again, leaving out as it was.
      if (Cut_SetPiece(&curve, &out->back().piece) != 0) {
        out->pop_back();
        return kCutDecompUnusable;
      }
      return kCutDecompOk;
    }
    default:  // circle
      for (int i = 0; i < 3; ++i) v[i] = F64(head, at + 8 * i);
      // A radius not above zero is made absolute when all three values are finite: -5 becomes 5
      // and 0 stays 0. NaN is left for the check below to reject.
      if (!(v[2] > 0.0) && Finite(v, 3)) v[2] = std::fabs(v[2]);
      return AddFromDoubles<CutCircleGeom>(kind, v, 3, 1, out);
  }
}

// Lines between consecutive points of the data: `closed_run` false.
int AddPointLines(const uint8_t* data, int length, std::vector<CutStoredPiece>* out) {
  // Each point is 16 bytes, and trailing bytes are ignored; 48 bytes give 3 points and two lines
  // with segments 1 and 2.
  const int n = length / 16;
  if (n < 2) return kCutDecompUnusable;
  for (int i = 0; i + 1 < n; ++i) {
    double v[4];
    // 32 bytes from point i take in point i + 1 as the line's end. On failure, the lines already
    // added stay in out.
    std::memcpy(v, data + 16 * i, 32);
    int rc = AddFromDoubles<CutLineGeom>(kCutPieceLine, v, 4, i + 1, out);
    if (rc != kCutDecompOk) return rc;
  }
  return kCutDecompOk;
}

int AddContour(const uint8_t* data, int length, std::vector<CutStoredPiece>* out) {
  // Records are 32 bytes. Segment i starts at record i, and its ex, ey and eangle are the first 24
  // bytes of record i + 1.
  const int n = length / 32;
  if (n < 2) return kCutDecompUnusable;
  for (int i = 0; i + 1 < n; ++i) {
    CutContourGeom g;
    std::memcpy(&g.start, data + 32 * i, sizeof g.start);
    std::memcpy(&g.ex, data + 32 * (i + 1), 24);
    const double v[6] = {g.start.x, g.start.y, g.start.angle, g.ex, g.ey, g.eangle};
    if (!Finite(v, 6)) return kCutDecompUnusable;
    CutPiece p{};
    CutPiece_Set(&p, kCutPieceContour, g);
    out->push_back(Stored(i + 1, p));
  }
  return kCutDecompOk;
}

int AddClothoid(const uint8_t* head, std::vector<CutStoredPiece>* out) {
  CutPiece p{};
  p.kind = kCutPieceClothoid;
  // The geometry is the header bytes from offset 34; only its first 13 doubles are checked for
  // finiteness.
  std::memcpy(p.geom, head + 34, kCutGeometryBytes);
  double v[13];
  std::memcpy(v, p.geom, sizeof v);
  if (!Finite(v, 13)) return kCutDecompUnusable;
  out->push_back(Stored(1, p));
  return kCutDecompOk;
}

}  // namespace

// Indexed by the absolute kind word, 0 to 19.
const CutKindTable kCutClipTable = {{
    D::kSkip,       // 0
    D::kPoint8,     // 1 point
    D::kLine34,     // 2 line
    D::kArc34,      // 3 arc
    D::kCircle34,   // 4 circle
    D::kCentre38,   // 5 painted circle
    D::kPolyline,   // 6 polyline
    D::kTextMid,    // 7 text
    D::kPoint18,    // 8 circled text
    D::kPoint18,    // 9 mark
    D::kFirstData,  // 10 leader
    D::kRef46,      // 11 dimension line
    D::kRef46,      // 12 arc dimension line
    D::kSkip,       // 13 group figure
    D::kSkip,       // 14 registered figure
    D::kFirstData,  // 15 spline
    D::kFillStart,  // 16 filled figure
    D::kContour,    // 17 contour line
    D::kClothoid,   // 18 clothoid
    D::kPoint20,    // 19 symbol
}};

// Unlike the clip table, this table skips painted circles, splines and filled figures. Leaders
// become the lines of their data, and dimension lines and arcs take a line or arc from header
// offset 46.
const CutKindTable kCutPolygonTable = {{
    D::kSkip,        D::kPoint8,   D::kLine34,  D::kArc34,   D::kCircle34, D::kSkip,
    D::kPolyline,    D::kTextMid,  D::kPoint18, D::kPoint18, D::kLeaderLines,
    D::kDimLine46,   D::kDimArc46, D::kSkip,    D::kSkip,    D::kSkip,     D::kSkip,
    D::kContour,     D::kClothoid, D::kPoint20,
}};

int CutGeom_DecomposeData(const uint8_t head[kCutHeadBytes], const uint8_t* data, int length,
                          const CutKindTable& table, std::vector<CutStoredPiece>* out) {
  // A negative length, or a positive length without data, is read as no data, so the cases that
  // need data report unusable.
  if (length < 0 || (length > 0 && !data)) length = 0;
  int16_t kind_word;
  std::memcpy(&kind_word, head, 2);
  // The sign is dropped after widening to int; kinds from 20 up give nothing.
  const int kind = std::abs(static_cast<int>(kind_word));
  if (kind >= 20) return kCutDecompSkip;
  switch (table.kinds[kind]) {
    case D::kSkip: return kCutDecompSkip;
    case D::kPoint8: return AddPoint(F64(head, 8), F64(head, 16), out);
    case D::kPoint18: return AddPoint(F64(head, 18), F64(head, 26), out);
    case D::kPoint20: return AddPoint(F64(head, 20), F64(head, 28), out);
    case D::kTextMid:
      // Text stands as the midpoint of the points at offsets 18 and 34.
      return AddPoint((F64(head, 18) + F64(head, 34)) / 2.0, (F64(head, 26) + F64(head, 42)) / 2.0, out);
    case D::kFirstData:
      if (length < 16) return kCutDecompUnusable;
      return AddPoint(F64(data, 0), F64(data, 8), out);
    case D::kRef46: return AddPoint(F64(head, 46), F64(head, 54), out);
    case D::kCentre38: return AddPoint(F64(head, 38), F64(head, 46), out);
    case D::kFillStart: {
      int16_t mode;
      std::memcpy(&mode, head + 38, 2);
      if (mode != 4) return kCutDecompSkip;  // -4 names other elements
      // A boundary segment: i16 kind, then its first point (a circle's centre).
      if (length < 18) return kCutDecompUnusable;
      return AddPoint(F64(data, 2), F64(data, 10), out);
    }
    case D::kLine34: return AddHeadGeometry(kCutPieceLine, head, 34, out);
    case D::kArc34: return AddHeadGeometry(kCutPieceArc, head, 34, out);
    case D::kCircle34: return AddHeadGeometry(kCutPieceCircle, head, 34, out);
    case D::kPolyline:
    case D::kLeaderLines: return AddPointLines(data, length, out);
    case D::kContour: return AddContour(data, length, out);
    case D::kClothoid: return AddClothoid(head, out);
    case D::kDimLine46: return AddHeadGeometry(kCutPieceLine, head, 46, out);
    case D::kDimArc46: return AddHeadGeometry(kCutPieceArc, head, 46, out);
  }
  // A table entry without a case here gives nothing.
  return kCutDecompSkip;
}

int CutGeom_Decompose(DBCB* dbcb, const uint8_t head[kCutHeadBytes], const CutKindTable& table,
                      std::vector<CutStoredPiece>* out, std::vector<uint8_t>* data) {
  // The data goes into the caller's buffer, sized to the length or empty when the length is not
  // positive. A failed read makes the element unusable before any piece is added.
  const int length = DB_DATALEN(dbcb);
  data->assign(length > 0 ? length : 0, 0);
  if (length > 0 && DB_READ_DATA(dbcb, data->data(), length) != 0) return kCutDecompUnusable;
  return CutGeom_DecomposeData(head, data->data(), static_cast<int>(data->size()), table, out);
}
