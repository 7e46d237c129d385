// The regions of a cut or pick as the work store keeps them, and the search
// area a region search sends to the drawing-database manager.
#pragma once

#include <cstddef>
#include <cstdint>

// Record types.
constexpr int16_t kCutRegionCircle = 1;
constexpr int16_t kCutRegionRect = 2;
constexpr int16_t kCutRegionEdge = 3;

// One boundary record: a circle (centre x, y, radius), a rectangle
// (lower-left x, y, width, height, rotation angle, always 0 here) or one
// polygon edge (start x, y, end x, y), and the number of the outline element
// that shows it in the monitor drawing (0 until one is drawn).
struct CutRegion {
  int16_t type = 0;
  double v[5] = {};
  int32_t outline = 0;
};

inline CutRegion CutRegion_Make(int16_t type, double a, double b, double c, double d = 0.0) {
  CutRegion rec;
  rec.type = type;
  rec.v[0] = a;
  rec.v[1] = b;
  rec.v[2] = c;
  rec.v[3] = d;
  return rec;
}
inline CutRegion CutRegion_Circle(double cx, double cy, double r) {
  return CutRegion_Make(kCutRegionCircle, cx, cy, r);
}
inline CutRegion CutRegion_Rect(double x, double y, double w, double h) {
  return CutRegion_Make(kCutRegionRect, x, y, w, h);
}
inline CutRegion CutRegion_Edge(double x1, double y1, double x2, double y2) {
  return CutRegion_Make(kCutRegionEdge, x1, y1, x2, y2);
}

// A region: its records and its run of the marked-element list (record and
// element numbers count from 1).
struct CutRegionGroup {
  int16_t first_record = 0;
  int16_t record_count = 0;
  int16_t first_element = 0;
  int16_t element_count = 0;
};

// The search area of a region search as the requests carry it (42 bytes):
// shape code 0 rectangle (lower-left x, y, width, height) or 1 circle
// (centre x, y, radius; the fourth value unused), then two words that stay 0.
constexpr int16_t kCutAreaRect = 0;
constexpr int16_t kCutAreaCircle = 1;
#pragma pack(push, 1)
struct CutArea {
  int16_t shape;
  double v[4];
  int32_t words[2];
};
#pragma pack(pop)
static_assert(sizeof(CutArea) == 42);
static_assert(offsetof(CutArea, shape) == 0 && offsetof(CutArea, v) == 2);
static_assert(offsetof(CutArea, words) == 34);

inline CutArea CutArea_Rect(double x, double y, double w, double h) {
  return CutArea{kCutAreaRect, {x, y, w, h}, {0, 0}};
}
inline CutArea CutArea_Circle(double cx, double cy, double r) {
  return CutArea{kCutAreaCircle, {cx, cy, r, 0.0}, {0, 0}};
}
