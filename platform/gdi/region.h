// Regions in device space: y-banded lists of disjoint x runs. A band covers
// rows [top, bottom), a run columns [x0, x1).
#pragma once

#include <vector>

#include "platform/gdi/gdi_types.h"

namespace gdi {

class Region {
 public:
  struct Band {
    int top = 0;
    int bottom = 0;
    std::vector<int> xs;  // x0, x1, x0, x1, ... ascending, disjoint, not touching
  };

  Region() = default;
  static Region FromRect(int64_t left, int64_t top, int64_t right, int64_t bottom);
  static Region FromRect(const RECT& rc) { return FromRect(rc.left, rc.top, rc.right, rc.bottom); }
  // Union of any rectangles (overlapping or not).
  static Region FromRects(const std::vector<RECT>& rects);
  static Region Combine(const Region& a, const Region& b, int mode);

  // Builds a region row by row, top to bottom: rows with equal runs merge.
  void AppendRow(int y, const std::vector<int>& xs);

  bool Empty() const { return bands_.empty(); }
  RECT Box() const;
  int Kind() const;  // NULLREGION, SIMPLEREGION, COMPLEXREGION
  bool Contains(int x, int y) const;
  void Offset(int64_t dx, int64_t dy);
  std::vector<RECT> Rects() const;
  const std::vector<Band>& Bands() const { return bands_; }
  bool operator==(const Region& o) const;

 private:
  std::vector<Band> bands_;
};

}  // namespace gdi
