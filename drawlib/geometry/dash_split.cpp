#include "drawlib/geometry/dash_split.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/dbgprt/dbgprt.h"

namespace {

constexpr double kPatternMin = 1e-10;
constexpr size_t kListStep = 512;
// A pattern finer than a quarter of a device unit per dash cannot be seen
// as dashes, and cutting it costs a callback per dash: such a line (and any
// line that would need more than about four million dashes) is drawn solid.
constexpr double kDashesPerUnit = 4.0;
constexpr double kMaxDashes = 4194304.0;

// Sums of the pattern; false when it cannot be walked (a length that is
// negative or not finite, or dashes or gaps that add up to nothing).
bool UsablePattern(const DashPair* pattern, int k, double* period) {
  if (!pattern || k <= 0) return false;
  double dashes = 0.0, gaps = 0.0;
  for (int i = 0; i < k; ++i) {
    double d = pattern[i].dash, g = pattern[i].gap;
    if (!std::isfinite(d) || !std::isfinite(g) || d < 0.0 || g < 0.0) return false;
    dashes += d;
    gaps += g;
  }
  if (!(dashes > kPatternMin) || !(gaps > kPatternMin) || !std::isfinite(dashes + gaps))
    return false;
  *period = dashes + gaps;
  return true;
}

// The number of dashes the walk would cut is beyond what the line can show
// (or what a call should spend); NaN and infinite lengths count as too many.
bool TooFine(const MathPt* points, int n, double period, int k, double* dashes) {
  double length = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    double d = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    if (std::isfinite(d)) length += d;
  }
  // One period more for the phase; every pair of the pattern is one dash.
  *dashes = (length / period + 1.0) * k;
  return !(*dashes <= kDashesPerUnit * (length + 1.0) && *dashes <= kMaxDashes);
}

// Where in the pattern the walk starts: pair index, dash or gap, and the
// length of that element already used.
struct Position {
  int pair = 0;
  bool dash = true;
  double used = 0.0;
};

double Length(const DashPair* pattern, const Position& p) {
  return p.dash ? pattern[p.pair].dash : pattern[p.pair].gap;
}

void Advance(Position* p, int k) {
  if (p->dash) {
    p->dash = false;
  } else {
    p->dash = true;
    p->pair = (p->pair + 1) % k;
  }
  p->used = 0.0;
}

Position StartPosition(const DashPair* pattern, int k, double period, double phase) {
  Position p;
  if (!std::isfinite(phase) || phase == 0.0) return p;
  // The same place in the pattern, reached in at most one period.
  double rest = std::fmod(std::fabs(phase), period);
  if (phase > 0.0) {
    for (int guard = 0; guard <= 2 * k; ++guard) {
      double len = Length(pattern, p);
      if (rest - len < 0.0) break;
      rest -= len;
      Advance(&p, k);
    }
    // Rounding in the sums must not leave more used than the element has.
    double len = Length(pattern, p);
    p.used = rest < 0.0 ? 0.0 : rest > len ? len : rest;
    return p;
  }
  // Counting back from the end of the last gap reaches the same place as
  // counting forward by the rest of the period; forward, a place on the
  // border of two elements starts the later one instead of leaving an
  // element with nothing left of it.
  return rest > 0.0 ? StartPosition(pattern, k, period, period - rest) : p;
}

// The dash being built; grows by 512 points at a time.
class PointList {
 public:
  bool Push(const MathPt& pt) {
    if (points_.size() == points_.capacity()) {
      try {
        points_.reserve(points_.capacity() + kListStep);
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    points_.push_back(pt);
    return true;
  }
  void Clear() { points_.clear(); }
  const MathPt* Data() const { return points_.data(); }
  int Count() const { return static_cast<int>(points_.size()); }

 private:
  std::vector<MathPt> points_;
};

}  // namespace

int Dash_Split(const MathPt* points, int n, const DashPair* pattern, int k, double phase,
               DashCallback callback, void* user) {
  if (!points || n < 2) return kDashErrNoPoints;
  double period = 0.0;
  if (!UsablePattern(pattern, k, &period)) {
    if (callback) callback(points, n, user);
    return 0;
  }
  double dashes = 0.0;
  if (TooFine(points, n, period, k, &dashes)) {
    DbgPrt_Printf("Dash_Split !pattern too fine (period %g, %.0f dashes): drawn solid\n", period, dashes);
    if (callback) callback(points, n, user);
    return 0;
  }
  Position pos = StartPosition(pattern, k, period, phase);
  PointList list;
  if (!list.Push(points[0])) return kDashErrNoMemory;

  for (int i = 0; i + 1 < n; ++i) {
    MathPt cur = points[i];
    const MathPt end = points[i + 1];
    double r = std::hypot(end.x - cur.x, end.y - cur.y);
    // A repeated vertex has no direction to split along.
    if (!(r > 0.0) || !std::isfinite(r)) continue;
    while (r > 0.0) {
      double rest = Length(pattern, pos) - pos.used;
      if (rest > r) {
        if (pos.dash) {
          if (!list.Push(end)) return kDashErrNoMemory;
        } else {
          list.Clear();
        }
        pos.used += r;
        break;
      }
      double f = rest / r;
      MathPt split{cur.x + f * (end.x - cur.x), cur.y + f * (end.y - cur.y)};
      if (pos.dash) {
        if (!list.Push(split)) return kDashErrNoMemory;
        if (callback) callback(list.Data(), list.Count(), user);
      }
      list.Clear();
      if (!list.Push(split)) return kDashErrNoMemory;
      Advance(&pos, k);
      r -= rest;
      cur = split;
    }
  }
  if (pos.dash && list.Count() > 1 && callback) callback(list.Data(), list.Count(), user);
  return 0;
}

int Dash_SplitCentred(const MathPt* points, int n, const DashPair* pattern, int k, int centre,
                      DashCallback callback, void* user) {
  double phase = 0.0;
  double period = 0.0;
  if (centre && points && n >= 2 && UsablePattern(pattern, k, &period)) {
    double length = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
      double d = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
      if (std::isfinite(d)) length += d;
    }
    double first = pattern[0].dash;
    double d = (first + period * (std::trunc((length - first) / period) + 1.0) - length) / 2.0;
    if (std::isfinite(d) && d < first) phase = d;
  }
  return Dash_Split(points, n, pattern, k, phase, callback, user);
}
