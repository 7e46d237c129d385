// Reader of the Hershey vector fonts in James Hurt's .jhf format: a glyph
// is a five-column number, a three-column vertex count (the margin pair
// included) and the vertices as letter pairs (value - 'R'), " R" lifting the
// pen, y pointing down. A glyph may run over several lines.
#pragma once

#include <string>
#include <vector>

#include "drawlib/str_font_writer.h"

struct HersheyGlyph {
  int left = 0;
  int right = 0;
  StrFontStrokes strokes;  // source units, y down
};

// The glyphs of a .jhf file in order; false when it cannot be read.
bool Hershey_Read(const std::string& path, std::vector<HersheyGlyph>* out, std::string* error);

// One affine map (uniform scale, y flipped) of a set of glyphs into the unit
// cell, keeping a margin; applied to every glyph of a source alike.
struct HersheyMap {
  double scale = 1;
  double x0 = 0;
  double y0 = 0;
  StrFontStrokes Apply(const StrFontStrokes& strokes) const;
};
HersheyMap Hershey_FitMap(const std::vector<const HersheyGlyph*>& glyphs, double margin);
