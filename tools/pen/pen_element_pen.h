// The layer and pen of one element of an open drawing, asked of the
// manager: its head (kind, layer, attribute) and the attribute's pen by the
// class its kind reads.
#pragma once

#include <cstdint>

#include "maker/drawdb/dbcb.h"

// 1 with the layer, pen and kind (absolute); 0 when the element cannot be
// read or its kind carries no pen (5, 13..16 and kinds outside 1..19).
int VekPen_ElementLayerPen(DBCB* dbcb, int32_t element, int16_t* layer, int16_t* pen, int* kind);
