/*
 * Holds one bar's values and turns them into pixels: ScrollData::Set clamps incoming SCROLLINFO,
 * Layout sizes arrows and thumb for a pixel length and thickness, HitPart maps a point on the bar
 * to a part, and PosFromThumb maps a dragged thumb back to a position. PaintScrollBar draws from
 * the same Layout, so painting and hit testing agree as long as callers pass equal length and
 * thickness. SCROLLBAR controls and window bars both use these.
 */
#include "platform/user/ctl_scroll_model.h"

#include <algorithm>

#include "platform/user/ctl_paint_util.h"

namespace ctl {

int ScrollData::MaxPos() const {
  // The last position at which a full page still fits: min 0, max 99, page 10 gives 99 - 9 = 90;
  // page 0 leaves max itself. The result is never below min.
  int reach = max - std::max(static_cast<int>(page) - 1, 0);
  return std::max(reach, min);
}

bool ScrollData::Useless() const {
  if (max <= min) return true;
  // There is nothing to scroll when the range is empty or a nonzero page exceeds max - min; the
  // 64-bit sum avoids overflow. Min 0, max 9, page 10 gives 10 > 9, so the bar is useless.
  return page != 0 && static_cast<long long>(page) > static_cast<long long>(max) - min;
}

int ScrollData::Set(const SCROLLINFO& info) {
  // The range is applied first because the page clamp uses the new span and the position clamp
  // uses the new MaxPos.
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) {
    long long span = static_cast<long long>(max) - min + 1;
    // The page is clamped to 0..span, where span is max - min + 1 and is taken as 0 when negative.
    page = static_cast<UINT>(std::clamp<long long>(static_cast<long long>(info.nPage), 0, std::max(span, 0LL)));
  }
  if (info.fMask & SIF_POS) pos = info.nPos;
  // The position is clamped even without SIF_POS, so a range or page change can move it; trackPos
  // is reset to match.
  pos = std::clamp(pos, min, MaxPos());
  trackPos = pos;
  return pos;
}

void ScrollData::Get(SCROLLINFO* info) const {
  // Only the masked fields are written; the rest of info stays as the caller left it.
  if (info->fMask & SIF_RANGE) {
    info->nMin = min;
    info->nMax = max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = page;
  if (info->fMask & SIF_POS) info->nPos = pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = trackPos;
}

ScrollGeometry Layout(const ScrollData& data, int length, int thickness) {
  ScrollGeometry g;
  g.length = std::max(length, 0);
  // Each arrow is as long as the bar is thick, but at most half the length, so a short bar is
  // split between its two arrows.
  g.arrow = std::min(thickness, g.length / 2);
  int track = g.length - 2 * g.arrow;
  long long span = static_cast<long long>(data.max) - data.min + 1;
  // If the track is under 8 pixels, the values are useless or the span is empty, the thumb stays
  // hidden and only the arrows remain.
  if (track < 8 || data.Useless() || span <= 0) return g;
  // The thumb length follows page/span, and page 0 gives a square thumb: track 100, page 10, span
  // 100 gives 10 pixels, which is then held between 8 (or the track, if shorter) and the track.
  int thumb = data.page == 0 ? thickness
                             : static_cast<int>(static_cast<long long>(track) * data.page / span);
  thumb = std::clamp(thumb, std::min(8, track), track);
  int movable = track - thumb;
  int range = data.MaxPos() - data.min;
  // pos - min is spread over the movable pixels: movable 90, range 90, pos - min 45 gives offset
  // 45.
  int offset = range <= 0 ? 0 : static_cast<int>(static_cast<long long>(movable) * (data.pos - data.min) / range);
  g.thumbStart = g.arrow + offset;
  g.thumbLength = thumb;
  g.thumbShown = true;
  return g;
}

ScrollPart HitPart(const ScrollGeometry& g, int along) {
  // The arrows are tested before the thumb, so with a hidden thumb the arrows still hit and the
  // track answers None.
  if (along < 0 || along >= g.length) return ScrollPart::None;
  if (along < g.arrow) return ScrollPart::ArrowBack;
  if (along >= g.length - g.arrow) return ScrollPart::ArrowForward;
  if (!g.thumbShown) return ScrollPart::None;
  if (along < g.thumbStart) return ScrollPart::PageBack;
  if (along >= g.thumbStart + g.thumbLength) return ScrollPart::PageForward;
  return ScrollPart::Thumb;
}

int PosFromThumb(const ScrollData& data, const ScrollGeometry& g, int thumbStart) {
  int track = g.length - 2 * g.arrow;
  int movable = track - g.thumbLength;
  int range = data.MaxPos() - data.min;
  if (movable <= 0 || range <= 0) return data.min;
  int offset = std::clamp(thumbStart - g.arrow, 0, movable);
  // This reverses Layout's offset, rounding to the nearest position by adding movable/2. With
  // movable 90 and range 90, offset 45 gives min + 45; a thumb dragged past either end is held to
  // min or MaxPos.
  return data.min + static_cast<int>((static_cast<long long>(offset) * range + movable / 2) / movable);
}

UINT ScrollCodeFor(ScrollPart part) {
  switch (part) {
    case ScrollPart::ArrowBack: return SB_LINEUP;
    case ScrollPart::ArrowForward: return SB_LINEDOWN;
    case ScrollPart::PageBack: return SB_PAGEUP;
    case ScrollPart::PageForward: return SB_PAGEDOWN;
    // A thumb press maps to SB_THUMBTRACK; None falls through to SB_ENDSCROLL.
    case ScrollPart::Thumb: return SB_THUMBTRACK;
    case ScrollPart::None: break;
  }
  return SB_ENDSCROLL;
}

namespace {

void RaisedBox(HDC hdc, RECT r) {
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
}

// A small filled triangle pointing along the bar (back or forward).
void Arrow(HDC hdc, const RECT& r, bool vertical, bool forward, bool enabled) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // s is a quarter of the box's smaller side, at least 2; the triangle is about s long along the
  // bar and 2s wide across it.
  int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT p[3];
  if (vertical) {
    int tip = forward ? cy + s / 2 : cy - s / 2, base = forward ? cy - s / 2 : cy + s / 2;
    p[0] = {cx, tip};
    p[1] = {cx - s, base};
    p[2] = {cx + s, base};
  } else {
    int tip = forward ? cx + s / 2 : cx - s / 2, base = forward ? cx - s / 2 : cx + s / 2;
    p[0] = {tip, cy};
    p[1] = {base, cy - s};
    p[2] = {base, cy + s};
  }
  FillPolygonColour(hdc, p, 3, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

}  // namespace

void PaintScrollBar(HDC hdc, const RECT& rect, bool vertical, const ScrollData& data, bool enabled) {
  int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
  if (length <= 0 || thickness <= 0) return;
  ScrollGeometry g = Layout(data, length, thickness);
  // Maps a [from, to) span along the bar to a rect in DC coordinates, across the bar's full
  // thickness.
  auto span = [&](int from, int to) {
    return vertical ? RECT{rect.left, rect.top + from, rect.right, rect.top + to}
                    : RECT{rect.left + from, rect.top, rect.left + to, rect.bottom};
  };
  RECT track = span(g.arrow, g.length - g.arrow);
  // The track is filled first and the arrow and thumb boxes are drawn over it.
  FillRect(hdc, &track, GetSysColorBrush(COLOR_3DLIGHT));
  RECT back = span(0, g.arrow), fwd = span(g.length - g.arrow, g.length);
  // The arrows grey out when the bar is disabled or useless, or when disabledArrows switches them
  // off; the thumb is drawn only on a live bar.
  bool live = enabled && !data.Useless();
  RaisedBox(hdc, back);
  Arrow(hdc, back, vertical, false, live && (data.disabledArrows & ESB_DISABLE_UP) == 0);
  RaisedBox(hdc, fwd);
  Arrow(hdc, fwd, vertical, true, live && (data.disabledArrows & ESB_DISABLE_DOWN) == 0);
  if (live && g.thumbShown) RaisedBox(hdc, span(g.thumbStart, g.thumbStart + g.thumbLength));
}

}  // namespace ctl
