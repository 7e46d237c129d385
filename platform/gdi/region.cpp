/*
 * Implements the banded region algebra. Bands stay sorted by top, and each holds an ascending list
 * of runs. A band merges into the one above when they touch and have equal runs. FromRect,
 * FromRects and AppendRow build that form. Combine sweeps the band edges of both regions and
 * merges each slice's runs through Combine1D and Op. Box, Contains, Rects and operator== read the
 * bands directly and rely on that form.
 */
#include "platform/gdi/region.h"

#include <algorithm>
#include <limits>

namespace gdi {
namespace {

// Clamps to half the int range, so sums such as y + 1 or right - left of clamped values cannot
// overflow int. For example, 3,000,000,000 becomes 1,073,741,823.
int Clamp32(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min() / 2,
                                              std::numeric_limits<int>::max() / 2));
}

bool Op(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Each edge toggles between inside and outside, and all edges at the same x are applied together
// before the mode is tested. Example, RGN_OR of {0,5} and {5,9}: at x = 5 inA turns off and inB
// turns on, so the output stays inside. The result is {0,9} rather than {0,5,5,9}.
void Combine1D(const std::vector<int>& a, const std::vector<int>& b, int mode,
               std::vector<int>& out) {
  out.clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  while (i < a.size() || j < b.size()) {
    int x;
    if (j >= b.size() || (i < a.size() && a[i] <= b[j])) x = a[i];
    else x = b[j];
    while (i < a.size() && a[i] == x) { inA = !inA; ++i; }
    while (j < b.size() && b[j] == x) { inB = !inB; ++j; }
    bool now = Op(mode, inA, inB);
    if (now != inOut) {
      if (!now && !out.empty() && out.back() == x) out.pop_back();  // empty run
      else out.push_back(x);
      inOut = now;
    }
  }
}

}  // namespace

// Reversed corners are swapped before clamping, so FromRect(10, 0, 0, 5) gives one band covering
// rows 0 to 5 with run {0,10}. Zero width or zero height gives the empty region.
Region Region::FromRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  Region r;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int l = Clamp32(left), t = Clamp32(top), rr = Clamp32(right), b = Clamp32(bottom);
  if (l < rr && t < b) r.bands_.push_back(Band{t, b, {l, rr}});
  return r;
}

// Rows must come in increasing y, and their runs must be sorted and disjoint. A row directly below
// the last band with identical runs extends that band by one row. An empty row adds nothing and
// leaves a gap that no later row merges across.
void Region::AppendRow(int y, const std::vector<int>& xs) {
  if (xs.empty()) return;
  if (!bands_.empty() && bands_.back().bottom == y && bands_.back().xs == xs) {
    bands_.back().bottom = y + 1;
    return;
  }
  bands_.push_back(Band{y, y + 1, xs});
}

// Sweeps the distinct top and bottom edges. Within each slice the set of covering rectangles is
// fixed, so their x intervals are sorted and merged into runs.
Region Region::FromRects(const std::vector<RECT>& rects) {
  std::vector<RECT> rs;
  rs.reserve(rects.size());
  std::vector<int> ys;
  for (RECT rc : rects) {
    if (rc.left > rc.right) std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);
    if (rc.left >= rc.right || rc.top >= rc.bottom) continue;
    rs.push_back(rc);
    ys.push_back(rc.top);
    ys.push_back(rc.bottom);
  }
  Region out;
  if (rs.empty()) return out;
  std::sort(rs.begin(), rs.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<const RECT*> active;
  size_t next = 0;
  std::vector<std::pair<int, int>> runs;
  std::vector<int> xs;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (next < rs.size() && rs[next].top <= y0) active.push_back(&rs[next++]);
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](const RECT* r) { return r->bottom <= y0; }),
                 active.end());
    if (active.empty()) continue;
    runs.clear();
    for (const RECT* r : active) runs.emplace_back(r->left, r->right);
    std::sort(runs.begin(), runs.end());
    xs.clear();
    for (auto [a, b] : runs) {
      // The test a <= back also joins intervals that only touch, so {0,5} and {5,8} become {0,8},
      // as Band's non-touching runs require.
      if (!xs.empty() && a <= xs.back()) xs.back() = std::max(xs.back(), b);
      else { xs.push_back(a); xs.push_back(b); }
    }
    if (!out.bands_.empty() && out.bands_.back().bottom == y0 && out.bands_.back().xs == xs)
      out.bands_.back().bottom = y1;
    else
      out.bands_.push_back(Band{y0, y1, xs});
  }
  return out;
}

// Each slice between consecutive distinct edges of both regions holds at most one band from each
// region. Empty results are dropped and equal neighbours are merged, so the output keeps the same
// form as the inputs.
Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.Empty() || b.Empty())) return Region();
  if (mode == RGN_DIFF && b.Empty()) return a;
  std::vector<int> ys;
  ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
  for (const Band& bd : a.bands_) { ys.push_back(bd.top); ys.push_back(bd.bottom); }
  for (const Band& bd : b.bands_) { ys.push_back(bd.top); ys.push_back(bd.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  static const std::vector<int> kNone;
  size_t ia = 0, ib = 0;
  std::vector<int> xs;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
    const std::vector<int>& xa =
        (ia < a.bands_.size() && a.bands_[ia].top <= y0) ? a.bands_[ia].xs : kNone;
    const std::vector<int>& xb =
        (ib < b.bands_.size() && b.bands_[ib].top <= y0) ? b.bands_[ib].xs : kNone;
    Combine1D(xa, xb, mode, xs);
    if (xs.empty()) continue;
    if (!out.bands_.empty() && out.bands_.back().bottom == y0 && out.bands_.back().xs == xs)
      out.bands_.back().bottom = y1;
    else
      out.bands_.push_back(Band{y0, y1, xs});
  }
  return out;
}

RECT Region::Box() const {
  RECT rc{0, 0, 0, 0};
  if (bands_.empty()) return rc;
  rc.top = bands_.front().top;
  rc.bottom = bands_.back().bottom;
  rc.left = std::numeric_limits<int>::max();
  rc.right = std::numeric_limits<int>::min();
  for (const Band& b : bands_) {
    rc.left = std::min(rc.left, b.xs.front());
    rc.right = std::max(rc.right, b.xs.back());
  }
  return rc;
}

int Region::Kind() const {
  if (bands_.empty()) return NULLREGION;
  if (bands_.size() == 1 && bands_[0].xs.size() == 2) return SIMPLEREGION;
  return COMPLEXREGION;
}

// upper_bound finds the first band whose bottom is greater than y, which is the only candidate. If
// that band's top is greater than y, then y falls in a gap. Right and bottom edges count as
// outside.
bool Region::Contains(int x, int y) const {
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int v, const Band& b) { return v < b.bottom; });
  if (it == bands_.end() || it->top > y) return false;
  for (size_t i = 0; i + 1 < it->xs.size(); i += 2)
    if (x >= it->xs[i] && x < it->xs[i + 1]) return true;
  return false;
}

void Region::Offset(int64_t dx, int64_t dy) {
  for (Band& b : bands_) {
    b.top = Clamp32(b.top + dy);
    b.bottom = Clamp32(b.bottom + dy);
    for (int& x : b.xs) x = Clamp32(x + dx);
  }
}

std::vector<RECT> Region::Rects() const {
  std::vector<RECT> out;
  for (const Band& b : bands_)
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
      out.push_back(RECT{b.xs[i], b.top, b.xs[i + 1], b.bottom});
  return out;
}

bool Region::operator==(const Region& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i].top != o.bands_[i].top || bands_[i].bottom != o.bands_[i].bottom ||
        bands_[i].xs != o.bands_[i].xs)
      return false;
  return true;
}

}  // namespace gdi
