// Image placement: a raster image (BMP, other kinds converted to a BMP
// first) put onto the page into the rectangle of its IMAGE record.
#pragma once

#include <string>

#include "driver/pmp/pmp_reader.h"

struct DrvOutState;

// 0 placed (or no device open), 1 refused or failed; why (when given) then
// says in words what went wrong.
int DrvImg_Place(DrvOutState& s, const PmpImageRecord& rec, std::string* why = nullptr);
