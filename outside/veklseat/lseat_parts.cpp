#include <algorithm>
#include <cmath>

#include "outside/veklseat/lseat_cut.h"

namespace {

struct Pt {
  double x, y;
};

// Line k's polyline from its top to its bottom; 0 the left edge, n + 1 the
// right one.
std::vector<Pt> Polyline(const DivTable& t, int k) {
  if (k <= 0) return {{0.0, t.height}, {0.0, 0.0}};
  if (k > t.count) return {{t.length, t.height}, {t.length, 0.0}};
  const DivLineEntry& e = t.lines[k - 1];
  std::vector<Pt> p{{e.x, t.height}};
  for (int j = 0; j < e.bend_count; ++j) p.push_back({e.bends[j].x, e.bends[j].y});
  p.push_back({e.x, 0.0});
  return p;
}

// The part of a polyline (falling in y) between y_top and y_bottom, from
// the top down, its ends cut where it crosses them.
std::vector<Pt> Between(const std::vector<Pt>& line, double y_top, double y_bottom) {
  std::vector<Pt> out;
  auto at = [](const Pt& a, const Pt& b, double y) {
    const double t = (a.y - y) / (a.y - b.y);
    return Pt{a.x + (b.x - a.x) * t, y};
  };
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Pt& a = line[i];
    const Pt& b = line[i + 1];
    if (b.y >= y_top || a.y <= y_bottom) continue;  // wholly above or below
    out.push_back(a.y > y_top ? at(a, b, y_top) : a);
    if (b.y <= y_bottom) {
      out.push_back(b.y < y_bottom ? at(a, b, y_bottom) : b);
      break;
    }
    if (i + 2 == line.size()) out.push_back(b);
  }
  // Drop a repeated point where a segment ended on the cut.
  out.erase(std::unique(out.begin(), out.end(), [](const Pt& a, const Pt& b) { return a.x == b.x && a.y == b.y; }),
            out.end());
  return out;
}

}  // namespace

std::string LSeat_CheckTable(const DivTable& t) {
  if (t.count > kDivMaxLines) return "the table holds " + std::to_string(t.count) + " lines, at most 9";
  if (!(t.height > 0)) return "the sheet's height is not above 0";
  double before = 0.0;
  for (int k = 1; k <= t.count; ++k) {
    const DivLineEntry& e = t.lines[k - 1];
    if (e.bend_count > kDivMaxBends) return "line " + std::to_string(k) + " has more than 10 bend points";
    if (!(e.x > before) || !(e.x < t.length)) return "line " + std::to_string(k) + " is out of order";
    before = e.x;
    double y = t.height;
    for (int j = 0; j < e.bend_count; ++j) {
      if (!(e.bends[j].y < y) || !(e.bends[j].y > 0) || !(e.bends[j].x > 0) || !(e.bends[j].x < t.length))
        return "line " + std::to_string(k) + " does not run down from the top to the bottom";
      y = e.bends[j].y;
    }
  }
  return {};
}

std::vector<LSeatPart> LSeat_Parts(const DivTable& t) {
  std::vector<std::pair<double, double>> rows;  // bottom, top
  // By value: the table is packed, and a pair binds its arguments by reference.
  const double height = t.height, long_y = t.long_y;
  if (long_y >= height) {
    rows.push_back({0.0, height});
  } else {
    rows.push_back({0.0, long_y});
    rows.push_back({long_y, height});
  }
  std::vector<LSeatPart> parts;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int k = 0; k <= t.count; ++k) {
      const std::vector<Pt> left = Between(Polyline(t, k), rows[r].second, rows[r].first);
      const std::vector<Pt> right = Between(Polyline(t, k + 1), rows[r].second, rows[r].first);
      LSeatPart part;
      part.row = static_cast<int>(r);
      part.column = k;
      // Down the right side, then up the left one.
      for (const Pt& p : right) part.xy.insert(part.xy.end(), {p.x, p.y});
      for (auto it = left.rbegin(); it != left.rend(); ++it) part.xy.insert(part.xy.end(), {it->x, it->y});
      parts.push_back(std::move(part));
    }
  }
  return parts;
}
