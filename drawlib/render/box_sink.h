// The bounding box of an element: everything its drawer can draw at any
// scale (texts as glyphs, frames and TrueType runs; marks, symbols and
// arrowheads as strokes and as their small-scale circles; line symbols as
// strokes and as plain lines), in drawing units. A view of the display list
// skips the elements whose box misses the window.
#pragma once

#include "drawlib/render/prim_sink.h"

struct RenderBox {
  double min_x = 1, min_y = 1, max_x = 0, max_y = 0;  // empty while min > max
  bool Empty() const { return !(min_x <= max_x && min_y <= max_y); }
  void Add(double x, double y);
  void Add(const RenderBox& other);
};

// 1 with the box (empty when the element draws nothing), 0 when it cannot be
// told from the element alone (pasted images). `mirror` is the list's flag.
int Render_ElementBox(const ElementView& view, int mirror, RenderBox* box);
