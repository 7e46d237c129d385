// Geometry requests: the whole drawing through a 4x4 transform or mirrored
// about a line, and the fill outlines (holes) of filled elements item by item.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "outside/dbserve/dbsv_state.h"
#include "toolframe/geometry/mtx.h"

using namespace dbsv;

namespace {

// Request codes handled here; one 50-byte outline item travels at kFillItemAt, and each fill
// request answers 0 (done) or 1 (refused or no more items) at kFillResult.
constexpr int16_t kMirror = 29;
constexpr int16_t kTransform = 30;
constexpr int16_t kFillFirst = 1446;
constexpr int16_t kFillNext = 1447;
constexpr int16_t kFillPutFirst = 1448;
constexpr int16_t kFillPutNext = 1449;
constexpr int16_t kFillEnd = 1450;
constexpr int16_t kFillCount = 1461;
constexpr size_t kFillItemAt = 298;
constexpr size_t kFillResult = 348;
constexpr size_t kItemSize = 50;

// How points, lengths and angles change. A transform turns angles by its
// rotation (the direction of (100,100) against the diagonal); a mirror
// reflects them about the line.
struct Mapping {
  // m moves points, scale multiplies lengths, and mirror picks between reflecting angles about
  // line_angle and adding rotation.
  Mtx m{};
  double scale = 1.0;
  bool mirror = false;
  double line_angle = 0.0;
  double rotation = 0.0;

  void point(double* x, double* y) const { Mtx_ApplyPoint(&m, x, y); }
  double length(double l) const { return l * scale; }
  double angle(double a) const { return mirror ? 2.0 * line_angle - a : a + rotation; }
};

// Sends (0,0) and (100,100) through the matrix and measures the diagonal: a uniform scale by 2
// gives 282.8 / 141.4 = 2 and atan2(200,200) - pi/4 = 0 rotation. Lengths everywhere use this one
// diagonal factor.
Mapping transformMapping(const Mtx& m) {
  Mapping map;
  map.m = m;
  double x0 = 0, y0 = 0, x1 = 100, y1 = 100;
  Mtx_ApplyPoint(&m, &x0, &y0);
  Mtx_ApplyPoint(&m, &x1, &y1);
  double before = std::hypot(100.0, 100.0);
  map.scale = std::hypot(x1 - x0, y1 - y0) / before;
  map.rotation = std::atan2(y1 - y0, x1 - x0) - M_PI / 4;
  return map;
}

// Returns false, leaving map unchanged, when the two points coincide within 1e-9 or differ by a
// non-finite amount. Angles reflect as 2t - a.
bool mirrorMapping(double x1, double y1, double x2, double y2, Mapping* map) {
  double dx = x2 - x1, dy = y2 - y1;
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::hypot(dx, dy) <= 1e-9) return false;
  double t = std::atan2(dy, dx);
  double c = std::cos(2 * t), s = std::sin(2 * t);
  Mtx_Identity(&map->m);
  // p' = p1 + R (p - p1) with R the reflection about the line's direction.
  map->m.m[0] = c;
  map->m.m[1] = s;
  map->m.m[4] = s;
  map->m.m[5] = -c;
  // The translation terms are p1 - R p1, so p1 maps to itself; for the x-axis (t = 0, c = 1, s =
  // 0) a point (x, y) becomes (x, 2*y1 - y).
  map->m.m[12] = x1 - (c * x1 + s * y1);
  map->m.m[13] = y1 - (s * x1 - c * y1);
  map->mirror = true;
  map->line_angle = t;
  map->scale = 1.0;
  return true;
}

// Field mappers; a field the record is too short for stays as it is.
template <typename T>
bool getAt(const uint8_t* p, size_t size, size_t at, T* v) {
  // A field that does not fully fit returns false, so the caller skips it rather than reading past
  // the record.
  if (at + sizeof(T) > size) return false;
  std::memcpy(v, p + at, sizeof(T));
  return true;
}
template <typename T>
void setAt(uint8_t* p, size_t at, T v) {
  // No bound check: every caller writes only after getAt succeeded at the same offset.
  std::memcpy(p + at, &v, sizeof(T));
}

void mapPoint(uint8_t* p, size_t size, size_t at, const Mapping& m) {
  // A point is two doubles, x at at and y at at+8; both must fit or neither changes.
  double x, y;
  if (!getAt(p, size, at, &x) || !getAt(p, size, at + 8, &y)) return;
  m.point(&x, &y);
  setAt(p, at, x);
  setAt(p, at + 8, y);
}
void mapPoints(uint8_t* p, size_t size, size_t at, int count, const Mapping& m) {
  // Consecutive points lie 16 bytes apart.
  for (int i = 0; i < count; ++i) mapPoint(p, size, at + 16 * i, m);
}
void mapLength(uint8_t* p, size_t size, size_t at, const Mapping& m) {
  double l;
  if (getAt(p, size, at, &l)) setAt(p, at, m.length(l));
}
void mapFloatLength(uint8_t* p, size_t size, size_t at, const Mapping& m) {
  float l;
  // Kind 17 keeps its lengths as floats, so they are scaled in double and narrowed back.
  if (getAt(p, size, at, &l)) setAt(p, at, static_cast<float>(m.length(l)));
}
void mapAngle(uint8_t* p, size_t size, size_t at, const Mapping& m) {
  double a;
  if (getAt(p, size, at, &a)) setAt(p, at, m.angle(a));
}

// A 50-byte outline item: i16 kind, six doubles.
void mapOutlineItem(uint8_t* item, const Mapping& m) {
  int16_t kind;
  std::memcpy(&kind, item, 2);
  // Item kinds 2 and 6 hold two points after the kind word, kind 3 three, kind 4 a centre with a
  // length at +18; any other item kind is left as it is.
  switch (kind) {
    case 2: case 6: mapPoints(item, kItemSize, 2, 2, m); break;
    case 3: mapPoints(item, kItemSize, 2, 3, m); break;
    case 4:
      mapPoint(item, kItemSize, 2, m);
      mapLength(item, kItemSize, 18, m);
      break;
    default: break;
  }
}

void mapRecord(DrawDbBytes& r, const Mapping& m) {
  // A record too short for its kind word stays untouched; the sign of the kind word is ignored
  // below.
  if (r.size() < 2) return;
  int16_t word;
  std::memcpy(&word, r.data(), 2);
  const int kind = std::abs(static_cast<int>(word));
  uint8_t* p = r.data();
  const size_t n = r.size();
  switch (kind) {
    // Kinds 5, 6 and 10 to 12 start their points at +10 because their header keeps a second
    // attribute number at +8.
    case 1: case 9: mapPoint(p, n, 8, m); break;
    case 2: case 7: mapPoints(p, n, 8, 2, m); break;
    case 3: mapPoints(p, n, 8, 3, m); break;
    case 4:
      mapPoint(p, n, 8, m);
      mapLength(p, n, 24, m);
      break;
    case 5:
      mapPoint(p, n, 10, m);
      mapLength(p, n, 26, m);
      break;
    case 8:
      mapPoint(p, n, 8, m);
      mapAngle(p, n, 24, m);
      break;
    case 11: mapPoints(p, n, 10, 2, m); break;
    case 12: mapPoints(p, n, 10, 3, m); break;
    case 6: case 10:
      // Every whole 16-byte pair from +10 to the record's end is a point, so a trailing partial
      // pair is left alone.
      for (size_t at = 10; at + 16 <= n; at += 16) mapPoint(p, n, at, m);
      break;
    case 16: {
      int16_t mode = 0;
      // A record too short for the mode word leaves mode 0, so no items are mapped.
      getAt(p, n, 10, &mode);
      // Mode -4 names other elements; they are mapped on their own.
      if (mode == 4)
        for (size_t at = 60; at + kItemSize <= n; at += kItemSize) mapOutlineItem(p + at, m);
      break;
    }
    case 17:
      // 32-byte entries from +8: a point, an angle double at +16 and two float lengths at +24 and
      // +28.
      for (size_t at = 8; at + 32 <= n; at += 32) {
        mapPoint(p, n, at, m);
        mapAngle(p, n, at + 16, m);
        mapFloatLength(p, n, at + 24, m);
        mapFloatLength(p, n, at + 28, m);
      }
      break;
    case 18: {
      // Thirteen doubles from +8: length, start x, y, radius, offset, end
      // x, y, radius, offset, then two more points.
      mapPoint(p, n, 8 + 8 * 1, m);
      mapPoint(p, n, 8 + 8 * 5, m);
      mapPoint(p, n, 8 + 8 * 9, m);
      mapPoint(p, n, 8 + 8 * 11, m);
      for (int i : {0, 3, 4, 7, 8}) mapLength(p, n, 8 + 8 * i, m);
      break;
    }
    case 19:
      // Kind 19 has a point at +10 and an angle at +26.
      mapPoint(p, n, 10, m);
      mapAngle(p, n, 26, m);
      break;
    default: break;  // groups, opaque kinds and pasted images keep their bytes
  }
}

// No bound check: callers pass offsets 0, 8 and 16 into the attribute's data array.
void scaleDouble(uint8_t* data, size_t at, double s) {
  double v;
  std::memcpy(&v, data + at, 8);
  v *= s;
  std::memcpy(data + at, &v, 8);
}

void mapDrawing(DrawDbDrawing& d, const Mapping& m) {
  // Records first, then every hole outline of every element; both use the same mapping so outlines
  // stay with their elements.
  for (auto& r : d.records) mapRecord(r, m);
  for (auto& [element, holes] : d.holes)
    for (auto& h : holes)
      for (auto& item : h.segments) mapOutlineItem(item.data(), m);
  // A mirror sets scale to exactly 1.0, so it never reaches the attribute table; only a transform
  // whose diagonal factor differs from 1 does.
  if (m.scale == 1.0) return;
  for (auto& [element, e] : d.ext_values) e.c = m.length(e.c);
  // Attributes are shared by number, so their widths and sizes are scaled once here rather than
  // per element; a line attribute's third double is skipped when v2 is 2.
  for (auto& [number, a] : d.attrs) {
    switch (a.cls) {
      case kAttrLine:
        scaleDouble(a.data, 0, m.scale);
        scaleDouble(a.data, 8, m.scale);
        if (a.v2 != 2) scaleDouble(a.data, 16, m.scale);
        break;
      case kAttrText: case kAttrMark: case kAttrArrow:
        scaleDouble(a.data, 0, m.scale);
        break;
      default: break;
    }
  }
}

// Elements that carry fill outlines: face circles, face polylines, filled areas.
bool carriesOutlines(const DrawDbDrawing& d, int32_t element) {
  const DrawDbBytes* r = DrawDb_Record(d, element);
  if (!r || r->size() < 2) return false;
  int16_t word;
  std::memcpy(&word, r->data(), 2);
  int kind = std::abs(static_cast<int>(word));
  return kind == 5 || kind == 6 || kind == 16;
}

// Outline numbers count from 1; 0, a negative number, an element without outlines or a number past
// the last outline give nullptr.
const std::vector<std::array<uint8_t, 50>>* outline(const DrawDbDrawing& d, int32_t element, int32_t i) {
  auto it = d.holes.find(element);
  if (it == d.holes.end() || i < 1 || static_cast<size_t>(i) > it->second.size()) return nullptr;
  return &it->second[i - 1].segments;
}

// Element number at 290, outline number at 294. o.fill keeps a read cursor and one outline under
// construction across requests, so a first request must precede its next requests for the same
// pair.
int32_t fillRequest(DbsvOpen& o, DbsvBlock& b, int16_t code) {
  DrawDbDrawing& d = o.file->draw;
  const int32_t element = i32(b, 290);
  const int32_t i = i32(b, 294);
  DbsvFill& f = o.fill;
  switch (code) {
    case kFillFirst:
    case kFillNext: {
      // Cleared first so an exhausted or refused read answers a zero item.
      std::memset(b.data() + kFillItemAt, 0, kItemSize);
      if (code == kFillFirst) {
        f.read_element = element;
        f.read_outline = i;
        f.read_next = 0;
      } else if (f.read_element != element || f.read_outline != i) {
        return 1;
      }
      const auto* items = outline(d, element, i);
      if (!items || f.read_next >= items->size()) return 1;
      std::memcpy(b.data() + kFillItemAt, (*items)[f.read_next].data(), kItemSize);
      f.read_next++;
      return 0;
    }
    case kFillPutFirst:
    case kFillPutNext: {
      std::array<uint8_t, 50> item;
      std::memcpy(item.data(), b.data() + kFillItemAt, kItemSize);
      // Any unfinished build is discarded; write_element 0 marks no build open, so after a refused
      // first request every next and end request is refused too.
      if (code == kFillPutFirst) {
        f.building.segments.clear();
        f.write_element = 0;
        if (!carriesOutlines(d, element) || i < 1) return 1;
        f.write_element = element;
        f.write_outline = i;
      } else if (f.write_element == 0 || f.write_element != element || f.write_outline != i ||
                 f.building.segments.size() >= 32767) {
        return 1;
      }
      f.building.segments.push_back(item);
      return 0;
    }
    case kFillEnd: {
      // The end request needs the open build's pair, at least one item, and an element that still
      // carries outlines.
      if (f.write_element == 0 || f.write_element != element || f.write_outline != i ||
          f.building.segments.empty() || !carriesOutlines(d, element))
        return 1;
      std::vector<DrawDbHole> holes;
      if (auto it = d.holes.find(element); it != d.holes.end()) holes = it->second;
      // An outline number past the end adds the outline: a copy that skips
      // an empty source outline must not lose the ones after it.
      if (static_cast<size_t>(i) <= holes.size()) holes[i - 1] = std::move(f.building);
      else holes.push_back(std::move(f.building));
      // The build is closed before storing, so a refused DrawDb_SetHoles also needs a fresh first
      // request.
      f.building.segments.clear();
      f.write_element = 0;
      if (!DrawDb_SetHoles(&d, element, holes)) return 1;
      Dbsv_MarkChanged(o);
      return 0;
    }
    default:
      return 1;
  }
}

}  // namespace

// Returns false only for codes not handled here; a refused request still returns true with the
// drawing unchanged.
bool Dbsv_GeometryRequest(DbsvServer&, DbsvOpen& o, DbsvBlock& b) {
  const int16_t code = i16(b, kCode);
  DrawDbDrawing& d = o.file->draw;
  switch (code) {
    case kTransform: {
      Mtx m;
      std::memcpy(&m, b.data() + kArgs, sizeof m);
      // All sixteen matrix values are checked before anything moves, so a non-finite one leaves
      // the whole drawing as it was.
      for (double v : m.m)
        if (!std::isfinite(v)) {
          DbgPrt_Printf("dbserve  transform with a value that is not finite refused\n");
          return true;
        }
      mapDrawing(d, transformMapping(m));
      Dbsv_MarkChanged(o);
      return true;
    }
    case kMirror: {
      Mapping m;
      // Line ends as four doubles: x1, y1 at 290 and 298, x2, y2 at 306 and 314.
      if (!mirrorMapping(f64(b, 290), f64(b, 298), f64(b, 306), f64(b, 314), &m)) {
        DbgPrt_Printf("dbserve  mirror about no line refused\n");
        return true;
      }
      mapDrawing(d, m);
      Dbsv_MarkChanged(o);
      return true;
    }
    case kFillCount: {
      auto it = d.holes.find(i32(b, 290));
      // An element without outline entries answers 0.
      put<int32_t>(b, kFillResult, it == d.holes.end() ? 0 : static_cast<int32_t>(it->second.size()));
      return true;
    }
    case kFillFirst: case kFillNext: case kFillPutFirst: case kFillPutNext: case kFillEnd:
      put<int32_t>(b, kFillResult, fillRequest(o, b, code));
      return true;
    default:
      return false;
  }
}
