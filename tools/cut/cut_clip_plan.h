// What of one marked element lies inside the cut, worked out without the
// drawing database: the element (header and data) is taken apart, every
// piece is split where it meets any record of any region, each part is
// tested, and the parts inside become the elements to write.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/cutgeometry/cut_geometry.h"
#include "tools/cut/cut_crossings.h"
#include "tools/cut/cut_decompose.h"
#include "tools/cut/cut_work_store.h"

// One element to write into the cut drawing.
struct CutOutElement {
  // The source element copied as it stands (header, data, extended
  // values); for painted circles, polylines and filled figures with its fill
  // outlines.
  bool whole = false;
  bool fill_outlines = false;
  // Otherwise a part: the source header (and extra word) with the part's
  // geometry, and its data (polyline points, contour records).
  uint8_t head[kCutHeadBytes] = {};
  std::vector<uint8_t> data;
};

// The part of a split piece: the source piece (index into the element's
// pieces) and the parameters of its ends along it.
struct CutSpan {
  int source;
  double t0, t1;
};

// A circle record's polygon, kept while the record stays the same.
struct CutCachedPolygon {
  double cx = 0, cy = 0, r = -1;
  std::vector<MathPt> pts;
  std::vector<CutBox> side_boxes, block_boxes;
};

// Buffers the clipping of one element after another reuses.
struct CutClipWork {
  std::vector<CutStoredPiece> sources;
  std::vector<CutSpan> spans;
  std::vector<uint8_t> inside;
  CutClothoidWalk walk;
  std::vector<CutCachedPolygon> polygons;  // by record number
  // The records' boxes, worked out once per element rather than once per
  // piece and record, and each group's box (the union of its records'), by
  // the number of the group's first record: a piece that misses a group's
  // box passes over all its records (a polygon has hundreds).
  std::vector<CutBox> record_boxes;
  std::vector<uint8_t> record_boxed;
  std::vector<CutBox> group_boxes;
  std::vector<int> group_last;  // 0: no box for the group (or not its first record)
};

// Splits the pieces in the store's piece list (the element's, as taken
// apart) at every record of every region: afterwards the list holds the
// parts and `work->spans` where each lies on its source piece. 0, or
// kCutDecompUnusable for a piece that cannot be parametrised.
int CutGeom_SplitPieces(CutWorkStore* store, CutClipWork* work);

// Whether a part lies inside any region (regions in order, the first that
// holds its test point decides): the point 5 % of the way along it.
bool CutGeom_SpanInside(const CutWorkStore& store, const CutClipWork& work, int index, double far);

// The elements to write for the element (kind by the header's absolute kind
// word; the sign is kept). kCutDecompOk (the list may be empty: nothing lies
// inside), kCutDecompSkip for a kind without geometry, kCutDecompUnusable
// for unusable geometry.
int CutClip_Plan(CutWorkStore* store, CutClipWork* work, const uint8_t head[kCutHeadBytes], const uint8_t* data,
                 int length, double far, std::vector<CutOutElement>* out);
