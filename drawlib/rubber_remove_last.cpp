// Taking a rubber band's last fixed point back: the cut and pick tools step
// back through a polygon's vertices while the band stays on screen.
#include "drawlib/rubber_band.h"

int Rubber_RemoveLast(HRUBBER band) {
  if (!Rubber_IsBand(band)) return -9368;
  if (band->points.empty()) return 0;
  // What shows is the fixed edges plus the moving part: erase the moving
  // part and the last edge, then draw the moving part of what is left.
  Rubber_ToggleMoving(band);
  Rubber_ToggleFixedEdge(band, static_cast<int>(band->points.size()) - 1);
  band->points.pop_back();
  Rubber_ToggleMoving(band);
  return 0;
}
