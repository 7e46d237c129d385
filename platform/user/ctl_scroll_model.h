// One scroll bar's values and geometry, shared by SCROLLBAR controls and
// the bars every window may carry.
#pragma once

#include "platform/user/ctl_common.h"

namespace ctl {

struct ScrollData {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;

  // Applies the masked fields, clamps; returns the position.
  int Set(const SCROLLINFO& info);
  void Get(SCROLLINFO* info) const;
  int MaxPos() const;  // max - max(page - 1, 0), not below min
  // The values leave nothing to scroll (the bar may hide).
  bool Useless() const;
};

// The parts of a bar along its length.
enum class ScrollPart { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

struct ScrollGeometry {
  int length = 0;     // along the bar
  int arrow = 0;      // each arrow's length
  int thumbStart = 0; // from the bar's start
  int thumbLength = 0;
  bool thumbShown = false;
};
ScrollGeometry Layout(const ScrollData& data, int length, int thickness);
ScrollPart HitPart(const ScrollGeometry& g, int along);
// The position a thumb dragged to `along` (its start) stands for.
int PosFromThumb(const ScrollData& data, const ScrollGeometry& g, int thumbStart);
// WM_?SCROLL code of a click on a part (SB_ENDSCROLL for none).
UINT ScrollCodeFor(ScrollPart part);

// Draws a bar in the classic look into rect (DC coordinates).
void PaintScrollBar(HDC hdc, const RECT& rect, bool vertical, const ScrollData& data, bool enabled);

}  // namespace ctl
