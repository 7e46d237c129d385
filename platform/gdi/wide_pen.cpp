// Geometric pens: the dash pattern cut along each line, then the outline of
// the pen (segments, caps, joins) as pieces the backend fills by winding.
#include "platform/gdi/wide_pen.h"

#include <algorithm>
#include <cmath>

namespace gdi {
// Defined elsewhere in the layer; here it gives the polygon for each round cap and round join, a
// circle of radius half the pen width around a vertex.
std::vector<PointD> EllipsePoints(double cx, double cy, double rx, double ry);

namespace {

// Where a line stands in the dash pattern.
struct DashState {
  const std::vector<double>& d;
  double period;
  size_t i = 0;
  double rem;
  bool on = true;
  DashState(const std::vector<double>& dashes, double p) : d(dashes), period(p), rem(dashes[0]) {}
  // Wraps to entry 0 after the last one, and even entries are on, so with d = {3, 1} the state
  // runs on 3, off 1, on 3.
  void Next() {
    i = (i + 1) % d.size();
    rem = d[i];
    on = (i % 2) == 0;
  }
  // Moves on by len without cutting pieces; whole periods at once.
  void Skip(double len) {
    if (len <= rem) {
      rem -= len;
      return;
    }
    len -= rem;
    Next();
    // After Next the state sits at the start of an entry, and a whole period brings it back there,
    // so only the remainder is walked. Example d = {3, 1} from the start: Skip(10) takes 3, moves
    // to off, fmod(7, 4) = 3 takes 1 and moves to on, leaving rem = 1.
    len = std::fmod(len, period);
    while (len > rem) {
      len -= rem;
      Next();
    }
    rem -= len;
  }
};

// The part [t0, t1] (in length along a -> b) inside the box, false when none.
bool VisiblePart(PointD a, PointD b, double len, const RECT* keep, double& t0, double& t1) {
  t0 = 0;
  t1 = len;
  if (!keep) return true;
  double dx = b.x - a.x, dy = b.y - a.y;
  // Parametric clipping of a + u(b - a), u in [0, 1], against each side: p is the direction
  // against that side, q how far a is inside it; points on the box's edges count as inside.
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {a.x - keep->left, keep->right - a.x, a.y - keep->top, keep->bottom - a.y};
  double u0 = 0, u1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    double u = q[k] / p[k];
    if (p[k] < 0) u0 = std::max(u0, u);
    else u1 = std::min(u1, u);
    if (u0 > u1) return false;
  }
  // u is a fraction of the segment, turned into length. Example: box x 0..10, a.x = -5, b.x = 5,
  // len 10: the left side gives u0 = 0.5, so [t0, t1] = [5, 10].
  t0 = u0 * len;
  t1 = u1 * len;
  return true;
}

double SignedArea(const std::vector<PointD>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const PointD& u = p[i];
    const PointD& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

void AddPiece(std::vector<std::vector<PointD>>& out, std::vector<PointD> piece) {
  // Every piece gets the same orientation, so overlapping pieces add up under WINDING instead of
  // cancelling.
  if (SignedArea(piece) < 0) std::reverse(piece.begin(), piece.end());
  out.push_back(std::move(piece));
}

void LineOutline(const WideLine& f, const GeometricPen& pen, std::vector<std::vector<PointD>>& out) {
  std::vector<PointD> pts;
  // Shifts each vertex to its pixel centre and drops vertices equal to the one before, so no
  // segment has zero length and normal() never divides by zero.
  for (const PointD& p : f.pts)
    if (pts.empty() || p.x + 0.5 != pts.back().x || p.y + 0.5 != pts.back().y) pts.push_back(PointD{p.x + 0.5, p.y + 0.5});
  if (pts.empty()) return;
  bool closed = f.closed && pts.size() > 2;
  if (closed && (pts.front().x != pts.back().x || pts.front().y != pts.back().y)) pts.push_back(pts.front());
  double hw = pen.width / 2;
  auto circle = [&](PointD c) { AddPiece(out, EllipsePoints(c.x, c.y, hw, hw)); };
  if (pts.size() == 1) {
    if (pen.cap == PS_ENDCAP_ROUND) circle(pts[0]);
    else if (pen.cap == PS_ENDCAP_SQUARE)
      AddPiece(out, {PointD{pts[0].x - hw, pts[0].y - hw}, PointD{pts[0].x + hw, pts[0].y - hw},
                     PointD{pts[0].x + hw, pts[0].y + hw}, PointD{pts[0].x - hw, pts[0].y + hw}});
    return;
  }
  size_t nseg = pts.size() - 1;
  auto normal = [&](size_t i) {
    double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y, len = std::hypot(dx, dy);
    return PointD{-dy / len * hw, dx / len * hw};
  };
  for (size_t i = 0; i < nseg; ++i) {
    PointD a = pts[i], b = pts[i + 1];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    PointD n = normal(i);
    if (!closed && pen.cap == PS_ENDCAP_SQUARE) {
      if (i == 0) { a.x -= dx / len * hw; a.y -= dy / len * hw; }
      if (i + 1 == nseg) { b.x += dx / len * hw; b.y += dy / len * hw; }
    }
    AddPiece(out, {PointD{a.x + n.x, a.y + n.y}, PointD{b.x + n.x, b.y + n.y}, PointD{b.x - n.x, b.y - n.y},
                   PointD{a.x - n.x, a.y - n.y}});
  }
  if (!closed && pen.cap == PS_ENDCAP_ROUND) {
    circle(pts.front());
    circle(pts.back());
  }
  // An open line has a join at each inner vertex; a closed one also where its last segment meets
  // the first (pts[nseg] equals pts[0], and i2 wraps to 0).
  size_t joins = closed ? nseg : nseg - 1;
  for (size_t j = 0; j < joins; ++j) {
    size_t i1 = j, i2 = (j + 1) % nseg;
    PointD p = pts[j + 1];
    if (pen.join == PS_JOIN_ROUND) {
      circle(p);
      continue;
    }
    PointD n1 = normal(i1), n2 = normal(i2);
    for (int side : {1, -1}) {
      PointD a{p.x + side * n1.x, p.y + side * n1.y}, b{p.x + side * n2.x, p.y + side * n2.y};
      bool mitered = false;
      if (pen.join == PS_JOIN_MITER) {
        // cosT is the cosine of the turn between the segments and ratio is 1 / cos(turn / 2): a
        // right angle gives 1.414, a straight run 1; the 1e-12 floor keeps a full reversal finite.
        double cosT = (n1.x * n2.x + n1.y * n2.y) / (hw * hw);
        double ratio = 1 / std::sqrt(std::max(1e-12, (1 + cosT) / 2));  // miter length / width
        if (ratio <= pen.miterLimit) {
          PointD mid{(n1.x + n2.x) / 2, (n1.y + n2.y) / 2};
          double ml = std::hypot(mid.x, mid.y);
          if (ml > 1e-9) {
            // mid lies on the bisector with length hw cos(turn / 2); k scales it to hw times
            // ratio, the miter tip's distance. Example hw = 5, right angle: ml 3.54, k = 2, tip
            // 7.07 from the vertex.
            double k = hw * ratio / ml;
            AddPiece(out, {p, a, PointD{p.x + side * mid.x * k, p.y + side * mid.y * k}, b});
            mitered = true;
          }
        }
      }
      if (!mitered) AddPiece(out, {p, a, b});
    }
  }
}

}  // namespace

std::vector<WideLine> DashLines(const std::vector<WideLine>& lines, const std::vector<double>& dashesIn,
                                const RECT* keep) {
  std::vector<double> dashes;
  for (double d : dashesIn) dashes.push_back(std::isfinite(d) ? std::max(d, 0.0) : 0.0);
  // An odd pattern is repeated so on and off alternate over the period: {2, 3, 4} becomes {2, 3,
  // 4, 2, 3, 4}, the second 2 being off.
  if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  double period = 0;
  for (double d : dashes) period += d;
  if (dashes.empty() || !(period > 0) || !std::isfinite(period)) return lines;
  std::vector<WideLine> out;
  for (const WideLine& line : lines) {
    std::vector<PointD> pts = line.pts;
    if (pts.empty()) continue;
    if (line.closed && pts.size() > 2) pts.push_back(pts.front());
    DashState st(dashes, period);
    // Kept so the last piece of a closed line can be merged into its first one below.
    size_t firstPiece = out.size();
    bool firstAtStart = st.on;
    std::vector<PointD> piece;
    if (st.on) piece.push_back(pts[0]);
    auto endPiece = [&](PointD q) {
      if (piece.empty()) return;
      piece.push_back(q);
      out.push_back(WideLine{std::move(piece), false});
      piece.clear();
    };
    for (size_t s = 0; s + 1 < pts.size(); ++s) {
      PointD a = pts[s], b = pts[s + 1];
      double len = std::hypot(b.x - a.x, b.y - a.y);
      if (!std::isfinite(len)) continue;
      if (len == 0) continue;
      auto at = [&](double t) { return PointD{a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len}; };
      double t0, t1;
      // A segment outside the box ends the current piece at its start and only advances the
      // pattern.
      if (!VisiblePart(a, b, len, keep, t0, t1)) {
        endPiece(a);
        st.Skip(len);
        continue;
      }
      if (t0 > 0) {
        endPiece(a);
        st.Skip(t0);
      }
      if (st.on && piece.empty()) piece.push_back(at(t0));
      double t = t0;
      // Each dash boundary inside the visible span ends or starts a piece; one exactly at t1 is
      // left with rem 0 and crossed at the next segment.
      while (t1 - t > st.rem) {
        t += st.rem;
        PointD q = at(t);
        if (st.on) endPiece(q);
        st.Next();
        if (st.on) piece = {q};
      }
      st.rem -= t1 - t;
      if (st.on) piece.push_back(at(t1));
      if (t1 < len) {
        endPiece(at(t1));
        st.Skip(len - t1);
      }
    }
    if (!piece.empty()) {
      // A closed line whose pattern is on across its start is one piece there.
      if (line.closed && firstAtStart && out.size() > firstPiece && piece.back().x == pts.back().x &&
          piece.back().y == pts.back().y && out[firstPiece].pts.front().x == pts.front().x &&
          out[firstPiece].pts.front().y == pts.front().y) {
        // The last piece, ending at the closing vertex, takes the first piece's points after their
        // shared start and replaces it, so the seam gets a join instead of two caps.
        piece.insert(piece.end(), out[firstPiece].pts.begin() + 1, out[firstPiece].pts.end());
        out[firstPiece].pts = std::move(piece);
      } else {
        out.push_back(WideLine{std::move(piece), false});
      }
    }
  }
  return out;
}

std::vector<std::vector<PointD>> WideOutline(const std::vector<WideLine>& lines, const GeometricPen& pen) {
  std::vector<std::vector<PointD>> out;
  for (const WideLine& l : lines) LineOutline(l, pen, out);
  return out;
}

void Backend::StrokeWide(const std::vector<WideLine>& lines, const GeometricPen& pen, int rop2, const Region& clip) {
  if (clip.Empty()) return;
  // Dashes are only cut inside the clip's bounds grown by the pen width plus 2 pixels, so every
  // piece whose outline can reach the clip is still made; the growth is capped at 1e8 to fit LONG.
  RECT keep = clip.Box();
  LONG grow = static_cast<LONG>(std::min(std::ceil(pen.width) + 2, 1e8));
  keep = RECT{keep.left - grow, keep.top - grow, keep.right + grow, keep.bottom + grow};
  FillPolygons(WideOutline(DashLines(lines, pen.dashes, &keep), pen), WINDING, SolidPaint(pen.color), rop2,
               clip);
}

}  // namespace gdi
