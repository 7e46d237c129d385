// Writers of the paint colour text and the fill pattern file, beside their
// readers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drawlib/paint.h"

using PaintRgb = std::array<uint8_t, 3>;

// One " n r g b" line per colour, CR LF ends.
std::string PaintWrite_Text(const std::vector<PaintRgb>& colours);
PPatternRecord PPatternWrite_Density(int percent);
PPatternRecord PPatternWrite_Hatch(int kind, double angle, double pitch, double width);
bool PPatternWrite_File(const char* path, const std::vector<PPatternRecord>& records);
