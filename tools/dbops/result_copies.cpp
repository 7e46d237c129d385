/*
 * Copies into a result drawing what it lacks from its source: layer 1, coordinate systems and one
 * element's extended values. The layer and coordinate copies read the result first, so anything it
 * already defines is kept. Any failed manager call gives -1, while "nothing to copy" gives 0.
 */
#include "tools/dbops/result_copies.h"

#include "drawlib/cutgeometry/cut_geometry.h"
#include "tools/dbops/cut_requests.h"

int VekDb_CopyLayer1(DBCB* source, DBCB* result) {
  DbLayerDef have, from;
  if (DB_GET_LAYER(result, 1, &have) != 0) return -1;
  // The result already has its own layer 1, so the source is not even read.
  if (have.state >= 1) return 0;
  if (DB_GET_LAYER(source, 1, &from) != 0) return -1;
  if (from.state < 1) return 0;
  return DB_DEF_LAYER(result, 1, from.name, from.values);
}

int VekDb_CopyCoordSystems(DBCB* source, DBCB* result) {
  const int count = DB_COUNT_COORD(source);
  if (count < 0) return -1;
  for (int n = 1; n <= count; ++n) {
    char name[17];
    int16_t a, b;
    double values[9];
    uint16_t result_undefined = 0, source_undefined = 0;
    // The result's undefined flag is read first; the name, words and values this read fills are
    // overwritten by the source's read before anything is written.
    if (DB_GET_COORD(result, static_cast<int16_t>(n), name, &a, &b, values, &result_undefined)) return -1;
    if (!result_undefined) continue;
    if (DB_GET_COORD(source, static_cast<int16_t>(n), name, &a, &b, values, &source_undefined)) return -1;
    if (source_undefined) continue;
    if (DB_PUT_COORD(result, static_cast<int16_t>(n), name, a, b, values)) return -1;
  }
  return 0;
}

int VekDb_CopyExtValues(DBCB* source, DBCB* result, int32_t source_element, int32_t result_element,
                        const Mtx* transform) {
  double a = 0, b = 0, c = 0;
  int32_t n = 0;
  const int rc = DB_GET_EXTVAL(source, source_element, &a, &n, &b, &c);
  if (rc < 0) return -1;
  // A positive return from the get means no values are stored, which is not an error.
  if (rc != 0) return 0;  // the element has none
  // Only the third value is scaled as a length: a scale of 2 turns 3.0 into 6.0. A null transform
  // copies it unchanged.
  if (transform) c = Mtx_ScaleLength(transform, c);
  return DB_PUT_EXTVAL(result, result_element, a, n, b, c) == 0 ? 0 : -1;
}
