// Elements as the drawing-database client reads them (the 136-byte header
// and the data), and the regions of the sample drawing, for the clipping
// tests.
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "drawlib/cutgeometry/cut_piece.h"
#include "drawlib/geometry/curves.h"
#include "toolframe/geometry/plane.h"
#include "tools/cut/cut_clip_plan.h"
#include "tools/cut/cut_decompose.h"
#include "tools/cut/cut_work_store.h"

namespace cuttest {

// An element as the client reads it: a fixed header of kCutHeadBytes and variable data. The
// builders write values at byte offsets in host byte order, so a wrong offset silently overwrites
// a neighbouring field.
struct Elem {
  std::array<uint8_t, kCutHeadBytes> head{};
  std::vector<uint8_t> data;

  Elem& I16(int at, int16_t v) {
    std::memcpy(head.data() + at, &v, 2);
    return *this;
  }
  // Doubles go into consecutive 8-byte slots starting at `at`: F64(34, {x1, y1, x2, y2}) fills
  // offsets 34 to 65.
  Elem& F64(int at, std::initializer_list<double> v) {
    for (double x : v) {
      std::memcpy(head.data() + at, &x, 8);
      at += 8;
    }
    return *this;
  }
  // Appends each double's 8 bytes to the data, so a polyline of n points has 16 n bytes of data.
  Elem& Data(std::initializer_list<double> v) {
    for (double x : v) {
      const auto* b = reinterpret_cast<const uint8_t*>(&x);
      data.insert(data.end(), b, b + 8);
    }
    return *this;
  }
  Elem& Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
    return *this;
  }
};

// Sets the kind word at offset 0 and sets the words at 2, 4 and 6 to 1. Every builder below starts
// from this.
inline Elem Kind(int16_t kind) {
  Elem e;
  e.I16(0, kind).I16(2, 1).I16(4, 1).I16(6, 1);
  return e;
}
inline Elem Line(double x1, double y1, double x2, double y2) { return Kind(2).F64(34, {x1, y1, x2, y2}); }
inline Elem Arc(double sx, double sy, double mx, double my, double ex, double ey) {
  return Kind(3).F64(34, {sx, sy, mx, my, ex, ey});
}
inline Elem Circle(double cx, double cy, double r, int16_t kind = 4) { return Kind(kind).F64(34, {cx, cy, r}); }
inline Elem Polyline(std::initializer_list<double> xy) { return Kind(6).Data(xy); }
inline Elem Text(double x1, double y1, double x2, double y2) {
  // The first point goes at offset 18 and the second at 34. The data is a length word of 2
  // followed by the two characters, with no terminator.
  Elem e = Kind(7).F64(18, {x1, y1}).F64(34, {x2, y2});
  int16_t n = 2;
  e.Bytes(&n, 2).Bytes("AB", 2);
  return e;
}
inline Elem Leader(int16_t mode, std::initializer_list<double> xy) { return Kind(10).I16(36, mode).Data(xy); }
inline Elem Dimension(double x1, double y1, double x2, double y2) { return Kind(11).F64(46, {x1, y1, x2, y2}); }
inline Elem PaintedCircle(double cx, double cy, double r) { return Kind(5).F64(38, {cx, cy, r}); }
inline Elem Spline(std::initializer_list<double> xy) { return Kind(15).Data(xy); }
// A filled figure of mode 4 whose boundary is the given line segments.
inline Elem Fill(std::initializer_list<std::array<double, 4>> lines) {
  // Mode word 4 goes at offset 38. Each boundary line becomes a 50-byte segment: kind word 2, the
  // four coordinates in bytes 2 to 33, then sixteen zero bytes.
  Elem e = Kind(16).I16(38, 4);
  for (const auto& l : lines) {
    uint8_t seg[50] = {};
    int16_t kind = 2;
    std::memcpy(seg, &kind, 2);
    std::memcpy(seg + 2, l.data(), 32);
    e.Bytes(seg, sizeof seg);
  }
  return e;
}
inline Elem Contour(std::initializer_list<std::array<double, 3>> recs, float len) {
  Elem e = Kind(17);
  for (const auto& r : recs) {
    // Both float fields of every record get the same len.
    CutContourRecord c{r[0], r[1], r[2], len, len};
    e.Bytes(&c, sizeof c);
  }
  return e;
}
// A clothoid of parameter a from (x, y) heading +x, radius r1 at the start
// and r2 at the end, offset 0.
inline Elem Clothoid(double a, double x, double y, double r1, double r2) {
  // The arc length at which the radius is reached is a²/|r|, and a radius below 1e-5 gives length
  // 0. For example, a = 10 and r1 = 50 give l1 = 2.
  const double l1 = std::fabs(r1) < 1e-5 ? 0.0 : a * a / std::fabs(r1);
  const double l2 = std::fabs(r2) < 1e-5 ? 0.0 : a * a / std::fabs(r2);
  double x1, y1, x2, y2;
  Math_Clothoid(a, 0, l1, &x1, &y1, nullptr);
  Math_Clothoid(a, 0, l2, &x2, &y2, nullptr);
  // The end is the start moved by the difference between the curve's points at l2 and l1, so the
  // drawn piece begins exactly at (x, y).
  const double ex = x + x2 - x1, ey = y + y2 - y1;
  CutClothoidGeom g{a, x, y, r1, 0, ex, ey, r2, 0, x, y, ex, ey};
  Elem e = Kind(18);
  // The geometry struct is copied raw into the header from offset 34.
  std::memcpy(e.head.data() + 34, &g, sizeof g);
  return e;
}

// The regions of the sample: R, C and the concave polygon P.
inline void AddPolygon(CutWorkStore* store, std::initializer_list<MathPt> pts) {
  std::vector<MathPt> v(pts);
  for (size_t i = 0; i < v.size(); ++i) {
    const MathPt& a = v[i];
    // The modulo closes the polygon: the last edge runs from the last point back to the first, so
    // P's six points give six edges.
    const MathPt& b = v[(i + 1) % v.size()];
    store->AddRecord(i == 0, CutRegion_Edge(a.x, a.y, b.x, b.y));
  }
}
inline void AddSampleRegions(CutWorkStore* store) {
  store->AddRecord(true, CutRegion_Rect(10, 10, 50, 30));
  store->AddRecord(true, CutRegion_Circle(100, 25, 15));
  AddPolygon(store, {{140, 10}, {200, 10}, {200, 30}, {160, 30}, {160, 60}, {140, 60}});
}

constexpr double kFar = 150000.0;

inline int Plan(CutWorkStore* store, const Elem& e, std::vector<CutOutElement>* out) {
  CutClipWork work;
  // Each call gets a fresh work area, so separate plans never share state.
  return CutClip_Plan(store, &work, e.head.data(), e.data.data(), static_cast<int>(e.data.size()), kFar, out);
}

inline int16_t KindOf(const CutOutElement& o) {
  int16_t k;
  std::memcpy(&k, o.head, 2);
  return k;
}

// The points of a written part: a line's ends, an arc's three points, a
// polyline's vertices, a contour's record positions, a clothoid's drawn
// start and end.
inline std::vector<MathPt> PointsOf(const CutOutElement& o) {
  std::vector<MathPt> pts;
  auto at = [&o](int off) {
    MathPt p;
    std::memcpy(&p, o.head + off, 16);
    return p;
  };
  // A negative kind is read the same as its absolute value.
  switch (std::abs(KindOf(o))) {
    case 2: return {at(34), at(50)};
    case 3: return {at(34), at(50), at(66)};
    case 6:
      // Vertices are 16 bytes apart, and a trailing piece shorter than 16 bytes is ignored.
      for (size_t i = 0; i + 16 <= o.data.size(); i += 16) {
        MathPt p;
        std::memcpy(&p, o.data.data() + i, 16);
        pts.push_back(p);
      }
      return pts;
    case 17:
      // Contour records are 32 bytes, and only the first 16 bytes of each, the position, are read.
      for (size_t i = 0; i + 32 <= o.data.size(); i += 32) {
        MathPt p;
        std::memcpy(&p, o.data.data() + i, 16);
        pts.push_back(p);
      }
      return pts;
    case 18: {
      CutClothoidGeom c;
      std::memcpy(&c, o.head + 34, sizeof c);
      return {{c.osx, c.osy}, {c.oex, c.oey}};
    }
    default: return pts;
  }
}

}  // namespace cuttest
