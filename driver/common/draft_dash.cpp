/*
 * Cuts lines into the visible pieces of a dash pattern in three ways. DraftDash carries one
 * pattern from segment to segment: DraftRast_DashSet loads it, DraftRast_DashPhase may shift its
 * start, and each DraftRast_DashLine call resumes where the last one stopped. DraftDashIter places
 * centred gaps on a single segment; DraftRast_DashSegment drives it and cuts the tail with a fresh
 * DraftDash. DraftDashRepeat hands out the dashes of whole periods from a piece's start, one per
 * call. All three place points by distance along the segment's unit direction through Length,
 * Direction and Along.
 */
#include "driver/common/draft_dash.h"

#include <cmath>

namespace {

constexpr double kDashTolerance = 0.00001;
// Shortest piece, remainder or period that is still drawn or walked.
constexpr double kShortest = 0.01;

double Length(const DraftSeg& s) { return std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y); }

MathPt Along(const DraftSeg& s, double cosine, double sine, double d) {
  return MathPt{s.p1.x + cosine * d, s.p1.y + sine * d};
}

// A zero-length segment gets direction (1, 0), so that Along still gives finite points.
void Direction(const DraftSeg& s, double length, double* cosine, double* sine) {
  *cosine = length > 0 ? (s.p2.x - s.p1.x) / length : 1;
  *sine = length > 0 ? (s.p2.y - s.p1.y) / length : 0;
}

void Emit(const DraftSeg& s, double cosine, double sine, double from, double to, DraftPieceFn piece, void* user) {
  DraftSeg p{Along(s, cosine, sine, from), Along(s, cosine, sine, to)};
  piece(&p, user);
}

// Wraps to element 0 after the last one and loads the new element whole; count must not be 0.
void NextElement(DraftDash* d) {
  d->current = (d->current + 1) % d->count;
  d->left = d->elements[d->current].length;
}

// Sum of the element lengths that DraftRast_DashSet loads for the same kind; kinds 1 and 2 share a
// period.
double Period(int kind, double a, double b, double c) {
  switch (kind) {
    case 1: case 2: return a + b;
    case 3: return a + 2 * b + c;
    case 4: return a + 3 * b + 2 * c;
  }
  return 0;
}

}  // namespace

void DraftRast_DashSet(DraftDash* d, int kind, double a, double b, double c) {
  *d = DraftDash{};
  auto add = [d](int on, double length) { d->elements[d->count++] = {on, length}; };
  switch (kind) {
    case 1: case 2: add(1, a), add(0, b); break;
    case 3: add(1, a), add(0, b), add(1, c), add(0, b); break;
    case 4: add(1, a), add(0, b), add(1, c), add(0, b), add(1, c), add(0, b); break;
    default: return;
  }
  // A pattern with no length would never move along the line.
  if (Period(kind, a, b, c) < kShortest || a < 0 || b < 0 || c < 0) {
    d->count = 0;
    return;
  }
  d->left = d->elements[0].length;
}

// The sign of length is ignored and the pattern restarts at element 0; only the first element's
// remaining length changes. With a 4, b 2 (period 6), length 5 gives 4 + (5 - 6)/2 = 3.5. Length
// 14 is first reduced by multiples of 2, the period without its first dash, to 0; it then gives 4
// - (4 - 0)/2 = 2.
void DraftRast_DashPhase(DraftDash* d, double length) {
  if (d->count == 0) return;
  double l = std::fabs(length);
  double s = 0;
  for (int i = 0; i < d->count; ++i) s += d->elements[i].length;
  double f = d->elements[0].length;
  d->current = 0;
  if (l > s) {
    const double rest_of_period = s - f;
    if (rest_of_period >= kShortest) l -= rest_of_period * std::floor(l / rest_of_period);
    if (f > l) f -= (f - l) / 2;
  } else {
    f += (l - s) / 2;
    // Shrinking past nothing falls back to the whole first element.
    if (f <= 0) f = d->elements[0].length;
  }
  d->left = f;
}

void DraftRast_DashLine(DraftDash* d, const DraftSeg* segment, DraftPieceFn piece, void* user) {
  const DraftSeg& s = *segment;
  if (d->count == 0) {
    piece(segment, user);
    return;
  }
  // g is the part of the segment still to cut and at is how far along it the cut has come.
  double g = Length(s), cosine, sine;
  Direction(s, g, &cosine, &sine);
  double at = 0;
  while (g >= kShortest) {
    const bool on = d->elements[d->current].on;
    // The rest of the segment fits in the current element: the element is consumed only partly,
    // and the next segment continues inside it. With a 4, b 2 from a fresh start, a 5-long segment
    // draws 0..4 and leaves 1 of the gap for the next segment.
    if (g <= d->left) {
      if (on) Emit(s, cosine, sine, at, at + g, piece, user);
      d->left -= g;
      // A leftover under 0.01 is skipped rather than drawn as a speck.
      if (d->left < kShortest) NextElement(d);
      return;
    }
    if (on) Emit(s, cosine, sine, at, at + d->left, piece, user);
    at += d->left;
    g -= d->left;
    NextElement(d);
  }
}

void DraftRast_DashIterInit(DraftDashIter* it, const DraftSeg* segment, int kind, double a, double b, double c) {
  *it = DraftDashIter{};
  it->segment = *segment;
  it->kind = kind;
  it->a = a, it->b = b, it->c = c;
  it->length = Length(*segment);
  Direction(*segment, it->length, &it->cosine, &it->sine);
  const double p = Period(kind, a, b, c);
  // For kind 1, solid kinds or bad lengths has_gap stays 0, so the iterator yields no gap and a
  // rest covering the whole segment.
  if (kind < 2 || kind > 4 || p < kShortest || a < 0 || b < 0 || c < 0) return;
  const double l = it->length;
  double n = std::floor(l / p);
  double u = std::fmod(l, p);
  // A remainder within the tolerance of a full period counts as one more period.
  if (std::fabs(u - p) <= kDashTolerance) n += 1, u = 0;
  // q is what a period holds besides its main dash.
  const double q = p - a;
  double s = 0;
  // With a 4, b 2 (p 6, q 2) and length 20: n 3, u 2, s (4 + 2)/2 = 3. Gaps fall at 3..5, 9..11
  // and 15..17, so the segment ends with a 3-long stretch, like its start.
  if (n >= 1 && u < a + kDashTolerance) {
    s = (a + u) / 2;
    it->has_gap = 1;
  } else if (n >= 1) {
    // Length 23 gives u 5 and s (5 - 2)/2 = 1.5: gaps at 1.5, 7.5, 13.5 and 19.5, leaving 1.5 at
    // each end.
    s = (u - q) / 2;
    it->has_gap = !(u + a < q || s < kDashTolerance);
  } else {
    // A segment shorter than a period gets one centred gap only if it is at least 2q long.
    s = (l - q) / 2;
    it->has_gap = !(2 * q > l);
  }
  it->next_gap = s;
}

int DraftRast_DashIterNext(DraftDashIter* it, DraftSeg* gap, DraftSeg* rest) {
  // The gaps of one period and the stretch drawn after each: kind 2 gap then
  // dash; kinds 3, 4 gap, dot, gap (, dot, gap) then dash.
  const int gaps_per_period = it->kind == 2 ? 1 : it->kind == 3 ? 2 : 3;
  if (it->has_gap) {
    const double start = it->next_gap, end = start + it->b;
    if (end <= it->length + kDashTolerance) {
      if (gap) *gap = DraftSeg{Along(it->segment, it->cosine, it->sine, start),
                               Along(it->segment, it->cosine, it->sine, end)};
      const bool last_of_period = ++it->step % gaps_per_period == 0;
      // Dots are separated by c; after the period's last gap comes the dash a.
      it->next_gap = end + (last_of_period ? it->a : it->c);
      it->rest_from = end;
      return 1;
    }
    // Once a gap fails to fit, every later call reports only the rest.
    it->has_gap = 0;
  }
  if (rest) *rest = DraftSeg{Along(it->segment, it->cosine, it->sine, it->rest_from), it->segment.p2};
  return 0;
}

void DraftRast_DashSegment(const DraftSeg* segment, int kind, double a, double b, double c, DraftPieceFn piece,
                           void* user) {
  DraftDash fresh;
  DraftRast_DashSet(&fresh, kind, a, b, c);
  // The fresh pattern is solid or unusable here, so DraftRast_DashLine hands on the segment as it
  // is.
  if (kind < 2 || kind > 4 || fresh.count == 0) {
    DraftRast_DashLine(&fresh, segment, piece, user);
    return;
  }
  DraftDashIter it;
  DraftRast_DashIterInit(&it, segment, kind, a, b, c);
  DraftSeg gap, rest;
  MathPt from = segment->p1;
  while (DraftRast_DashIterNext(&it, &gap, &rest)) {
    DraftSeg drawn{from, gap.p1};
    // A stretch under 0.01 between two gaps is dropped.
    if (Length(drawn) >= kShortest) piece(&drawn, user);
    from = gap.p2;
  }
  // rest starts at the last gap's end; the fresh pattern begins with a dash of length a.
  DraftRast_DashLine(&fresh, &rest, piece, user);
}

void DraftRast_DashRepeatInit(DraftDashRepeat* it, const DraftSeg* piece, int kind, double p1, double p2, double p3) {
  *it = DraftDashRepeat{};
  it->segment = *piece;
  const double l = Length(*piece);
  Direction(*piece, l, &it->cosine, &it->sine);
  if (kind < 2 || kind > 4) return;
  DraftRast_DashSet(&it->pattern, kind, p1, p2, p3);
  const double p = Period(kind, p1, p2, p3);
  // A bad pattern leaves repeats 0, so the first call to DraftRast_DashRepeatNext returns the
  // whole piece as the rest.
  if (it->pattern.count == 0) return;
  double n = std::floor(l / p);
  if (std::fabs(std::fmod(l, p) - p) <= kDashTolerance) n += 1;
  it->repeats = static_cast<int>(n);
}

int DraftRast_DashRepeatNext(DraftDashRepeat* it, DraftSeg* piece, int* pattern) {
  const DraftDash& d = it->pattern;
  while (it->repeat < it->repeats) {
    const DraftDash::Element& e = d.elements[it->element];
    const double from = it->position, to = from + e.length;
    // Off elements have odd indices and are skipped, so only elements 0, 2 and 4 reach the caller:
    // as 0 the dash, 1 and 2 the dots.
    const int index = it->element == 0 ? 0 : it->element / 2;
    it->position = to;
    // After the last element of the period the walk wraps and counts one repeat done.
    if (++it->element == d.count) it->element = 0, ++it->repeat;
    if (!e.on) continue;
    if (piece) *piece = DraftSeg{Along(it->segment, it->cosine, it->sine, from),
                                 Along(it->segment, it->cosine, it->sine, to)};
    if (pattern) *pattern = index;
    return 1;
  }
  // A last repeat taken within the tolerance may end a hair past the piece.
  const double rest = std::fmin(it->position, Length(it->segment));
  if (piece) *piece = DraftSeg{Along(it->segment, it->cosine, it->sine, rest), it->segment.p2};
  return 0;
}
