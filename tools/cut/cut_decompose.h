// Drawing elements taken apart into the pieces the cut splits and tests:
// lines, arcs, circles, polyline sides, contour spans, clothoids, and a
// point for the kinds that are kept or dropped whole. What each kind
// becomes is a table, so the end of the cut, the cut's polygon test and the
// pick can each take elements apart their own way.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/cutgeometry/cut_piece.h"
#include "toolframe/dbcal.h"

// What an element of a kind becomes (byte offsets are those of the
// 136-byte element header; "data" is the element's variable data).
enum class CutDecomp : uint8_t {
  kSkip,         // left out: no geometry of its own, or never taken
  kPoint8,       // a point: x, y at 8
  kPoint18,      // the reference point at 18 (circled text, mark)
  kPoint20,      // a symbol's place at 20 (its number stands at 18)
  kTextMid,      // the midpoint of the corners at 18 and 34
  kFirstData,    // the first point of the data (leader, spline)
  kRef46,        // the reference point at 46 (dimension lines)
  kCentre38,     // the centre at 38 (painted circle)
  kFillStart,    // mode 4 at 38: the start of the first boundary segment of the data
  kLine34,       // line at 34
  kArc34,        // three-point arc at 34
  kCircle34,     // circle at 34
  kPolyline,     // a line per side of the data's points
  kContour,      // a span per pair of the data's 32-byte point records
  kClothoid,     // the 104 bytes from 34 (the last two are the extra word)
  kLeaderLines,  // a line between consecutive points of the data
  kDimLine46,    // a line from the stored geometry at 46
  kDimArc46,     // an arc from the stored geometry at 46
};

// Indexed by the absolute kind 0..19; kinds above are left out.
struct CutKindTable {
  CutDecomp kinds[20];
};
// The end of the cut: every marked element.
extern const CutKindTable kCutClipTable;
// The cut's polygon test: leaders without a point list as their lines,
// dimension lines by their geometry; painted circles, groups, registered
// figures, splines and filled figures never taken.
extern const CutKindTable kCutPolygonTable;

enum CutDecompResult {
  kCutDecompOk = 0,
  kCutDecompSkip = 1,      // a kind the table leaves out
  kCutDecompUnusable = 2,  // non-finite or missing geometry, a collinear arc
};

// An element's header as the cut keeps it: the 136 bytes of DB_HEAD and
// the extra word behind them, where the manager puts the last two of a
// clothoid's 104 bytes (they start at 34).
constexpr int kCutHeadBytes = kDbHeadSize + 2;

// Appends the element's pieces (segment numbers from 1) to `out`.
int CutGeom_DecomposeData(const uint8_t head[kCutHeadBytes], const uint8_t* data, int length,
                          const CutKindTable& table, std::vector<CutStoredPiece>* out);

// The element's data from where the context stands (after DB_HEAD), then
// the pieces as above.
int CutGeom_Decompose(DBCB* dbcb, const uint8_t head[kCutHeadBytes], const CutKindTable& table,
                      std::vector<CutStoredPiece>* out, std::vector<uint8_t>* data);
