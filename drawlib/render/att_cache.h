// The attribute cache of a drawing load: attribute values by number, read
// once through the drawing reader and kept in blocks of 500 entries, so a
// drawing of many elements sharing few attributes asks the reader once per
// attribute. Numbers are unique across the attribute classes; a negative
// number has no place in the cache and is read directly.
#pragma once

#include <cstdint>

#include "maker/drawdb/dbcb.h"

constexpr int kAttCacheBlockEntries = 500;

// Attribute classes of a request.
constexpr int kAttClassPoint = 1;
constexpr int kAttClassLine = 2;
constexpr int kAttClassLineFace = 3;   // line, then the face attribute
constexpr int kAttClassSymbol = 4;
constexpr int kAttClassMark = 5;
constexpr int kAttClassLineArrow = 6;  // line, then the arrow attribute

// Values of one attribute: point {a pen}; line {a pen, b line kind, d[0..2]};
// face {a paint colour, b pattern}; symbol, mark, arrow {a, b, d[0]}.
struct AttValues {
  int16_t a = 0;
  int16_t b = 0;
  double d[3] = {0, 0, 0};
  int found = 0;  // the reader knew the number
};

struct AttRequest {
  int16_t cls = 0;
  int16_t number = 0;
  AttValues values;
  int16_t number2 = 0;  // classes 3 and 6: the face or arrow attribute
  AttValues values2;
};

void AttCache_Init();
void AttCache_Free();
// Block and entry of a number (-1, -1 for a negative one).
void AttCache_Slot(int number, int* block, int* entry);
// Blocks made so far, for tests.
int AttCache_Blocks();
// Fills the request's values, from the cache or the reader. 0, or -1 when
// the DBCB is missing.
int AttCache_Get(DBCB* dbcb, AttRequest* request);
