// The colours the vector stage's pens draw in, read back from the primitive
// file DRAWRAST wrote, for a target with a palette: the rasteriser draws a
// pen in the nearest entry the target has, and planning gathers the images'
// and the outline texts' colours only, so a pen colour no image brings would
// print in some image's colour.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

// The colours of the pens that draw (a pen record followed by a record that
// draws), each once, in the order met, the first 256 of them: enough to fill
// any palette, since at most 256 can be there already. False, with the path
// in *why, when the file cannot be read.
bool RastCtl_PenColours(const char* primitive_path, std::vector<RGBQUAD>* colours, std::string* why);

// Appends those colours to the target's palette while its room lasts; a
// 24-bit target is left alone. False, with what failed in *why, when the file
// or the target cannot be read or written.
bool RastCtl_AddPenColours(const char* target_path, int target_bits, const char* primitive_path, std::string* why);
