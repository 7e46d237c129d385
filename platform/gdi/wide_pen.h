// Geometric pens in device space: dashes cut along a line and the outline a
// wide pen covers (internal to the layer).
#pragma once

#include <vector>

#include "platform/gdi/backend.h"

namespace gdi {

// The "on" pieces of lines under a dash pattern (on, off, ... device
// pixels), the pattern running on across the vertices of each line and
// restarting at each line. A closed line is walked back to its start. An
// empty or all-zero pattern gives the lines as they are. With `keep`, the
// pattern only steps through the parts of segments inside that box (the
// rest is skipped arithmetically), so far-off lines cost nothing.
std::vector<WideLine> DashLines(const std::vector<WideLine>& lines, const std::vector<double>& dashes,
                                const RECT* keep = nullptr);

// The outline of a geometric pen along lines (no dashing): pieces filled by
// WINDING; vertices on pixel positions, the pen centred on pixel centres.
std::vector<std::vector<PointD>> WideOutline(const std::vector<WideLine>& lines, const GeometricPen& pen);

}  // namespace gdi
