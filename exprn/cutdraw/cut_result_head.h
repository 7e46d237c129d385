// What a cut or pick result drawing holds before its elements: header items
// A and D, layer 1 and the coordinate systems of the monitor drawing, and
// the reference-point element.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

// Item A: the drawing's file name without folder and extension, cut to 16
// bytes on a character boundary and padded with blanks (17 bytes).
void CutResult_ItemA(const char* drawing_path, char out[17]);

// Writes items A (value 0) and D: again after the header data was copied
// from the monitor drawing, which carries the monitor drawing's own. 0, or
// -1.
int CutResult_PutItems(DBCB* result, const char* drawing_path, const char* item_d);

// Writes item A (value 0), item D, layer 1, the missing coordinate systems
// and the point element at (x, y): layer the negated header word 512 of the
// monitor drawing, its current coordinate system, a point attribute of its
// header word 544. 0, or -1 at the first failure.
int CutResult_WriteHead(DBCB* monitor, DBCB* result, const char* drawing_path, const char* item_d, double x,
                        double y);

