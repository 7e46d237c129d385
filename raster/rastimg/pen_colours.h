// The colours the pens of a primitive text file (the vector stage's records,
// which the rasteriser draws) draw in, joined to a target with a palette:
// the rasteriser draws a pen in the nearest entry the target has, and
// planning gathers only the images' and the outline texts' colours, so a
// pen colour that no image brings would print in some image's colour.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/gdi/gdi_types.h"

// The colours of the pens that draw (a pen record followed by a record that
// draws), each once, in the order met, the first 256 of them: enough to fill
// any palette, since at most 256 can be there already. The file is read from
// its four head lines at its current position to its end; false when it
// cannot be read.
bool RastImg_PenColours(std::FILE* primitives, std::vector<RGBQUAD>* colours);

// Appends those colours to the target's palette while its room lasts: the
// number appended (0 for 24 bits, whose file is not read), -9151 when the
// primitive file cannot be read, or the target's negative code.
int RastImg_AddPenColours(const char* target_path, std::FILE* primitives);
