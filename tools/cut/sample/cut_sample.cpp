/*
 * Builds a small drawing for checking the cut, together with its regions and the results expected
 * after cutting. Twenty elements are appended in order, so their numbers 1..20 match the trailing
 * comments. The three regions are a rectangle, a circle and a six-vertex polygon. CutSample_Values
 * reads the same values back from a drawing's record, so each expected entry can be compared value
 * by value within its tolerance. CutSample_Write builds the drawing and saves it in one call.
 */
#include "tools/cut/sample/cut_sample.h"

#include <cmath>
#include <cstring>

#include "drawlib/geometry/curves.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/text.h"

namespace {

struct Attrs {
  // Indexed by pen number; line[0] is never set and stays 0.
  int16_t line[5];  // by pen 1..4
  int16_t face;
  int16_t text;
  int16_t arrow_leader;  // point mode 2
  int16_t arrow_dim;
};

// The first 8 bytes of the 24-byte parameter block carry the text height 3.5, and afterwards the
// arrow size 2.0. The two arrow attributes share that size and differ only in the argument 2 or 0.
Attrs Register(DrawDbDrawing* d) {
  Attrs a{};
  const uint8_t zeros[24] = {};
  for (int16_t pen = 1; pen <= 4; ++pen) a.line[pen] = DrawDb_RegisterAttr(d, kAttrLine, pen, 1, zeros);
  a.face = DrawDb_RegisterAttr(d, kAttrFace, 1, 0, zeros);
  uint8_t size[24] = {};
  const double height = 3.5, arrow = 2.0;
  std::memcpy(size, &height, 8);
  a.text = DrawDb_RegisterAttr(d, kAttrText, 3, 1, size);
  std::memcpy(size, &arrow, 8);
  a.arrow_leader = DrawDb_RegisterAttr(d, kAttrArrow, 1, 2, size);
  a.arrow_dim = DrawDb_RegisterAttr(d, kAttrArrow, 1, 0, size);
  return a;
}

DrawDbRecordBuilder Head(int16_t kind, int16_t attr) { return DrawDbRecordBuilder(kind, 1, 1, attr); }

DrawDbBytes Text(const Attrs& a, const char* utf8, double x1, double y1, double x2, double y2) {
  // When the conversion gives no value, the UTF-8 bytes are stored as they are.
  const std::string text = Kernel_Utf8ToCp932(utf8).value_or(utf8);
  return Head(7, a.text).F64(x1).F64(y1).F64(x2).F64(y2).F64(0).Text(text).Bytes();
}

// A 50-byte boundary segment: kind 2 in the first two bytes, the four coordinates from byte 2,
// then zeros.
std::array<uint8_t, 50> LineSegment(double x1, double y1, double x2, double y2) {
  std::array<uint8_t, 50> seg{};
  const int16_t kind = 2;
  const double v[4] = {x1, y1, x2, y2};
  std::memcpy(seg.data(), &kind, 2);
  std::memcpy(seg.data() + 2, v, sizeof v);
  return seg;
}

// Walks the rectangle's edges in order, each one ending where the next starts, so the four
// segments close.
std::vector<std::array<uint8_t, 50>> Square(double x1, double y1, double x2, double y2) {
  return {LineSegment(x1, y1, x2, y1), LineSegment(x2, y1, x2, y2), LineSegment(x2, y2, x1, y2),
          LineSegment(x1, y2, x1, y1)};
}

double F64At(const DrawDbBytes& r, size_t at) {
  double v = 0;
  DrawDb_RecF64(r, at, &v);
  return v;
}

}  // namespace

void CutSample_Build(DrawDbDrawing* d) {
  DrawDb_InitNewDefaults(d);
  DrawDb_SetFrame(d, 0, 0, 300, 100);
  DrawDb_SetHeaderI16(d, 512, 1);
  const Attrs a = Register(d);
  auto line = [&](double x1, double y1, double x2, double y2) {
    DrawDb_Append(d, Head(2, a.line[1]).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
  };
  auto circle = [&](double cx, double cy, double r) {
    DrawDb_Append(d, Head(4, a.line[2]).F64(cx).F64(cy).F64(r).Bytes());
  };
  line(0, 20, 70, 20);   // 1
  line(20, 30, 20, 90);  // 2
  circle(60, 25, 5);     // 3
  circle(10, 25, 5);     // 4
  // Radius 40 around (35,25) reaches past every corner of the rectangle without meeting an edge;
  // the farthest corner, (60,40), is about 29.2 away. Nothing of this circle is expected to
  // remain.
  circle(35, 25, 40);    // 5
  {                      // 6
    DrawDbRecordBuilder b = Head(6, a.line[1]).I16(a.face);
    // The points run (0,15)..(70,15). The top edge y = 40 splits them into two runs:
    // (10,15)-(30,15)-(30,40) and (40,40)-(40,15)-(60,15).
    for (double v : {0, 15, 30, 15, 30, 50, 40, 50, 40, 15, 70, 15}) b.F64(v);
    DrawDb_Append(d, b.Bytes());
  }
  DrawDb_Append(d, Head(3, a.line[2]).F64(20).F64(0).F64(35).F64(15).F64(50).F64(0).Bytes());  // 7
  {  // 8
    DrawDbRecordBuilder b = Head(17, a.line[4]);
    // Three 32-byte point records along y = 12, each holding three doubles and two floats.
    for (double x : {0.0, 40.0, 80.0}) b.F64(x).F64(12).F64(0).F32(40).F32(40);
    DrawDb_Append(d, b.Bytes());
  }
  DrawDb_Append(d, Text(a, "カット", 25, 32, 35, 36));  // 9
  DrawDb_Append(d, Text(a, "外", 55, 32, 75, 36));      // 10
  DrawDb_Append(d, Head(10, a.line[3]).I16(a.arrow_leader).F64(45).F64(35).F64(55).F64(30).Bytes());  // 11
  {  // 12: a filled square with a square hole
    DrawDbRecordBuilder b = Head(16, a.line[4]).I16(a.face).I16(4).F64(0).F64(0).F64(0).Zeros(24);
    for (const auto& seg : Square(20, 15, 30, 25)) b.Raw(seg.data(), seg.size());
    // The outer square goes into the record itself. The hole is stored apart under the returned
    // element number, which is why the expected values count holes.
    const int32_t n = DrawDb_Append(d, b.Bytes());
    DrawDbHole hole;
    hole.segments = Square(23, 18, 27, 22);
    DrawDb_SetHoles(d, n, {hole});
  }
  // 13: a spline; no attribute of its own (its record is kept as it stands)
  DrawDb_Append(d, DrawDbRecordBuilder(15, 1, 1, 0).Zeros(20).F64(40).F64(30).F64(45).F64(35).F64(50).F64(30).Bytes());
  line(80, 25, 125, 25);    // 14
  line(130, 20, 210, 20);   // 15
  line(150, 40, 180, 40);   // 16
  circle(150, 45, 5);       // 17
  {  // 18: straight at its start, radius 100 after 100 mm
    const double A = 100;
    double lx, ly;
    // A clothoid's radius at length L is A²/L, so 100² / 100 = 100. The end point is the start
    // (120,12) plus the offset (lx, ly).
    Math_Clothoid(A, 0, 100, &lx, &ly, nullptr);
    DrawDb_Append(d, Head(18, a.line[4]).F64(A).F64(120).F64(12).F64(0).F64(0).F64(120 + lx).F64(12 + ly)
                         .F64(100).F64(0).F64(120).F64(12).F64(120 + lx).F64(12 + ly).Bytes());
  }
  DrawDb_Append(d, Head(11, a.line[3]).I16(a.arrow_dim).F64(15).F64(38).F64(45).F64(38).Bytes());  // 19
  {  // 20: a group figure of elements 1 and 2
    // Built byte by byte: kind 13 and layer 1 in the first four bytes, the 16-character name,
    // zeros up to byte 60, then the member numbers 1 and 2 as 32-bit words.
    DrawDbBytes r(4, 0);
    const int16_t kind = 13, layer = 1;
    std::memcpy(r.data(), &kind, 2);
    std::memcpy(r.data() + 2, &layer, 2);
    const std::string name = "CUTGROUP        ";
    r.insert(r.end(), name.begin(), name.end());
    r.resize(60, 0);
    for (int32_t m : {1, 2}) r.insert(r.end(), reinterpret_cast<uint8_t*>(&m), reinterpret_cast<uint8_t*>(&m) + 4);
    DrawDb_Append(d, r);
  }
}

bool CutSample_Write(const std::string& path, std::string* error) {
  DrawDbDrawing d;
  CutSample_Build(&d);
  return DrawDb_Save(path, d, error);
}

const CutSampleRegions& CutSample_Regions() {
  // Rectangle at (10,10), 50 by 30, giving x 10..60 and y 10..40. Circle at (100,25) with radius
  // 15. Polygon in vertex order, x 140..200 below y 30 and x 140..160 above it.
  static const CutSampleRegions regions{
      {10, 10}, 50, 30, {100, 25}, 15, {{140, 10}, {200, 10}, {200, 30}, {160, 30}, {160, 60}, {140, 60}}};
  return regions;
}

const std::vector<CutSampleResult>& CutSample_Results() {
  // Element 7's arc through (20,0), (35,15) and (50,0) has centre (35,0) and radius 15. The
  // rectangle's bottom edge y = 10 meets it at x = 35 ± √(15² − 10²) = 35 ± √125.
  const double r = std::sqrt(125.0);
  // Each entry holds the element number, a description, the kind expected after the cut (0 where
  // nothing is kept), the expected values as CutSample_Values reads them, and a tolerance. Circle
  // 4 is cut by the edge x = 10, which leaves (10,20), (15,25), (10,30). The contour's floats go
  // from 40 to 30 and 20, matching spans 0..40 and 40..80 cut at x 10 and 60.
  static const std::vector<CutSampleResult> results{
      {1, "line (0,20)-(70,20)", 2, {{10, 20, 60, 20}}, 1e-6},
      {2, "line (20,30)-(20,90)", 2, {{20, 30, 20, 40}}, 1e-6},
      {3, "circle (60,25) r 5", 3, {{60, 30, 55, 25, 60, 20}}, 1e-6},
      {4, "circle (10,25) r 5, through angle 0", 3, {{10, 20, 15, 25, 10, 30}}, 1e-6},
      {5, "circle (35,25) r 40 around R", 0, {}, 0},
      {6, "polyline leaving and re-entering R", 6, {{10, 15, 30, 15, 30, 40}, {40, 40, 40, 15, 60, 15}}, 1e-6},
      {7, "arc (20,0) (35,15) (50,0)", 3, {{35 - r, 10, 35, 15, 35 + r, 10}}, 1e-6},
      {8, "contour", 17, {{10, 12, 0, 30, 40, 12, 0, 20, 60, 12, 0, 0}}, 1e-6},
      {9, "text カット", 7, {{25, 32, 35, 36}}, 1e-6},
      {10, "text 外, midpoint outside", 0, {}, 0},
      {11, "leader, point mode 2", 10, {{45, 35, 55, 30}}, 1e-6},
      {12, "fill with a hole", 16, {{20, 15, 30, 15, 1}}, 1e-6},
      {13, "spline", 15, {{40, 30, 45, 35, 50, 30}}, 1e-6},
      {14, "line (80,25)-(125,25)", 2, {{85, 25, 115, 25}}, 1e-6},
      {15, "line (130,20)-(210,20)", 2, {{140, 20, 200, 20}}, 1e-6},
      {16, "line (150,40)-(180,40)", 2, {{150, 40, 160, 40}}, 1e-6},
      {17, "circle (150,45) r 5", 4, {{150, 45, 5}}, 1e-6},
      {18, "clothoid", 18, {{140, 200}}, 0.01},
      {19, "dimension line", 11, {{15, 38, 45, 38}}, 1e-6},
      {20, "group figure of 1 and 2", 0, {}, 0},
  };
  return results;
}

std::vector<double> CutSample_Values(const DrawDbDrawing& d, int32_t element) {
  const DrawDbBytes* rp = DrawDb_Record(d, element);
  std::vector<double> v;
  // A missing record, or one shorter than 8 bytes, gives no values.
  if (!rp || rp->size() < 8) return v;
  const DrawDbBytes& r = *rp;
  int16_t kind = 0;
  DrawDb_RecI16(r, 0, &kind);
  auto doubles = [&](size_t from, size_t count) {
    for (size_t i = 0; i < count; ++i) v.push_back(F64At(r, from + 8 * i));
  };
  // Offsets count from the record's start. Variable lists of polylines, leaders and splines take
  // every whole double up to the end of the record.
  switch (std::abs(kind)) {
    case 2: case 7: doubles(8, 4); break;
    case 3: doubles(8, 6); break;
    case 4: doubles(8, 3); break;
    case 11: doubles(10, 4); break;
    case 6: case 10: doubles(10, (r.size() - 10) / 8); break;
    case 15: doubles(28, (r.size() - 28) / 8); break;
    case 16: {
      // A fill gives the four coordinates of its first boundary segment at byte 62, then its hole
      // count.
      doubles(62, 4);
      auto holes = d.holes.find(element);
      v.push_back(holes == d.holes.end() ? 0 : static_cast<double>(holes->second.size()));
      break;
    }
    case 17:
      for (size_t at = 8; at + 32 <= r.size(); at += 32) {
        float len = 0;
        // The float at byte 24 of each 32-byte record is pushed after that record's three doubles.
        std::memcpy(&len, r.data() + at + 24, 4);
        v.push_back(F64At(r, at));
        v.push_back(F64At(r, at + 8));
        v.push_back(F64At(r, at + 16));
        v.push_back(len);
      }
      break;
    case 18:
      v.push_back(F64At(r, 16));
      v.push_back(F64At(r, 48));
      break;
    default: break;
  }
  return v;
}
