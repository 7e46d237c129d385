// Drawing-database requests of cut and pick beyond the client's common set:
// finishing an element in place, an element's extended values, a layer's
// definition, point reads and writes of element data, and the appended
// polyline of an outline.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

// Finishes the element whose data was written again at its place (the
// parameter packets of the reply are gathered as for the other positioning
// requests). 0, or -1.
int DB_REWRITE(DBCB* dbcb);

// Extended values of an element (not the current one). Every output may be
// null; the request is sent all the same. The manager's result (0 when the
// element has them), -1 when the transaction failed.
int DB_GET_EXTVAL(DBCB* dbcb, int32_t element, double* a, int32_t* n, double* b, double* c);
int DB_PUT_EXTVAL(DBCB* dbcb, int32_t element, double a, int32_t n, double b, double c);

// A layer's definition: state (n defined, 0 never, -n undefined), name (at
// most 16 bytes, zero-terminated), twenty values and two words.
struct DbLayerDef {
  int16_t state;
  char name[17];
  int32_t values[20];
  int16_t words[2];
};
// 0, or -1 with the definition zeroed when the transaction failed.
int DB_GET_LAYER(DBCB* dbcb, int16_t layer, DbLayerDef* out);

// The next point (16 bytes) of the current element's data, as two doubles.
// 0, or -1.
int VekDb_ReadXY(DBCB* dbcb, double out[2]);

// Appends a polyline (kind 6) behind the last element: layer 1 (32767 for
// key -1), the current coordinate system, the key as attribute word, then
// `value`, `v1`, `v2`, sixteen zero bytes and the words 1 and 0, and the
// data. *number is the new element's number (-1 when nothing was written).
// 0, or -1.
int VekDb_AppendData(DBCB* dbcb, int32_t* number, int16_t key, int16_t value, int32_t v1, int32_t v2,
                     const void* data, int length);
