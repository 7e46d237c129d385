/*
 * Keeps rubber bands drawn on a device context in XOR, so that repeating any drawing step with the
 * same points undoes it. Bands are heap objects registered in a mutex-guarded set. Create,
 * AddPoint, Move, GetCount, GetPoint and End check a handle against that set, while the two toggle
 * functions trust their argument. Every visible change follows one pattern: toggle the moving part
 * off, change the points or the cursor, then toggle it back on. Adding a point also toggles one
 * fixed edge. Rubber_End takes the handle out of the set before it erases the band and frees it.
 */
#include "drawlib/rubber_band.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

namespace {

// Band handles come from callers as plain pointers: only the ones made here
// and not yet ended are accepted.
std::mutex g_bandMutex;
// The set is a function-local static, so it is built on first use; every read or change of it here
// happens with g_bandMutex held.
std::unordered_set<const VekRubberBand*>& liveBands() {
  static std::unordered_set<const VekRubberBand*> bands;
  return bands;
}

// This test relies on the four kinds being consecutive, 101 to 104. A band created with any other
// kind draws nothing, and Rubber_Move refuses it.
bool knownKind(int kind) { return kind >= RUBBER_RECTANGLE && kind <= RUBBER_CIRCLE; }

// Every step draws in XOR and leaves the DC's mode as it found it.
class XorMode {
 public:
  // SetROP2 returns the previous mix mode, and the destructor puts it back when the drawing step
  // leaves scope, early returns included.
  explicit XorMode(HDC dc) : dc_(dc), previous_(SetROP2(dc, R2_XORPEN)) {}
  ~XorMode() { SetROP2(dc_, previous_); }
  XorMode(const XorMode&) = delete;
  XorMode& operator=(const XorMode&) = delete;

 private:
  HDC dc_;
  int previous_;
};

void line(HDC dc, POINT from, POINT to) {
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// The outline only: a filled rectangle would XOR its inside too.
void rectangle(HDC dc, POINT a, POINT b) {
  // The first corner is repeated to close the outline; a and b are opposite corners in either
  // order.
  const POINT outline[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
  Polyline(dc, outline, 5);
}

void circle(HDC dc, POINT centre, POINT through) {
  const double dx = through.x - centre.x;
  const double dy = through.y - centre.y;
  // The radius is the rounded distance to the moving point: a centre at (0,0) through (3,4) gives
  // 5. A zero radius draws nothing, so a circle band with one point shows nothing until the cursor
  // moves away.
  const int radius = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
  if (radius <= 0) return;
  // The null brush stops Ellipse from filling, which under XOR would invert the disc's inside; the
  // old brush is selected back afterwards.
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, centre.x - radius, centre.y - radius, centre.x + radius + 1, centre.y + radius + 1);
  SelectObject(dc, brush);
}

}  // namespace

bool Rubber_IsBand(HRUBBER band) {
  std::lock_guard<std::mutex> lock(g_bandMutex);
  return band && liveBands().count(band) != 0;
}

void Rubber_ToggleMoving(HRUBBER band) {
  // With no fixed points there is nothing to draw from, so the first AddPoint's opening toggle
  // draws nothing.
  if (!band || band->points.empty() || !knownKind(band->kind)) return;
  const std::vector<POINT>& p = band->points;
  XorMode mode(band->dc);
  switch (band->kind) {
    case RUBBER_RECTANGLE:
      rectangle(band->dc, p.front(), band->moving);
      break;
    case RUBBER_POLYLINE:
      line(band->dc, p.back(), band->moving);
      break;
    case RUBBER_POLYGON:
      line(band->dc, p.back(), band->moving);
      // With one fixed point a polygon shows only the line to the cursor; from two points on, the
      // closing line back to the first point is added.
      if (p.size() >= 2) line(band->dc, band->moving, p.front());
      break;
    case RUBBER_CIRCLE:
      circle(band->dc, p.front(), band->moving);
      break;
  }
}

void Rubber_ToggleFixedEdge(HRUBBER band, int n) {
  if (!band || (band->kind != RUBBER_POLYLINE && band->kind != RUBBER_POLYGON)) return;
  // Edge n joins points n-1 and n, so n must be in 1..count-1; rectangles and circles have no
  // fixed edges.
  if (n < 1 || n >= static_cast<int>(band->points.size())) return;
  XorMode mode(band->dc);
  line(band->dc, band->points[n - 1], band->points[n]);
}

HRUBBER Rubber_Create(HDC dc, int kind) {
  if (!dc) return nullptr;
  auto* band = new VekRubberBand;
  band->dc = dc;
  band->kind = kind;
  std::lock_guard<std::mutex> lock(g_bandMutex);
  liveBands().insert(band);
  return band;
}

int Rubber_AddPoint(HRUBBER band, POINT point) {
  if (!Rubber_IsBand(band)) return -9367;
  // What shows is always the fixed edges plus the moving part, so a later
  // move or the end erases exactly what was drawn.
  Rubber_ToggleMoving(band);
  band->points.push_back(point);
  // The first point also becomes the moving point, so the band starts with a zero-length moving
  // part instead of one reaching to a default cursor.
  if (band->points.size() == 1) band->moving = point;
  // This draws the edge from the previous point to the new one; for the first point n is 0 and
  // nothing is drawn.
  Rubber_ToggleFixedEdge(band, static_cast<int>(band->points.size()) - 1);
  Rubber_ToggleMoving(band);
  return 0;
}

int Rubber_Move(HRUBBER band, POINT point) {
  if (!Rubber_IsBand(band)) return -9369;
  if (!knownKind(band->kind)) return -9370;
  // The erase must use the old moving point before it is replaced; reversing the order would leave
  // the old outline on screen.
  Rubber_ToggleMoving(band);
  band->moving = point;
  Rubber_ToggleMoving(band);
  return 0;
}

int Rubber_GetCount(HRUBBER band) {
  if (!Rubber_IsBand(band)) return -9371;
  return static_cast<int>(band->points.size());
}

int Rubber_GetPoint(HRUBBER band, int n, POINT* out) {
  if (!Rubber_IsBand(band)) return -9371;
  const int count = static_cast<int>(band->points.size());
  if (!out) return count;
  if (n < 0 || n >= count) return -9372;
  *out = band->points[n];
  return 0;
}

int Rubber_End(HRUBBER band) {
  {
    std::lock_guard<std::mutex> lock(g_bandMutex);
    // The handle leaves the set before anything is drawn, so a second End on the same pointer
    // finds it gone and returns -9371 instead of deleting again.
    if (!band || liveBands().erase(band) == 0) return -9371;
  }
  Rubber_ToggleMoving(band);
  delete band;
  return 0;
}
