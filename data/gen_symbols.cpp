// SYMBSEAT (the 15 mark shapes and survey symbols) and LSYMSEAT (line
// symbols), symbol sizes of one unit about the origin, line symbols in mm.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/hershey.h"
#include "drawlib/symbol_writer.h"

namespace {

// The four builders fill SymbStroke with kinds 1 to 4 and zero the coordinates they do not use: a
// point takes one x,y pair, a line two, an arc three, and a circle a centre and a radius.
SymbStroke StrokePoint(double x, double y) { return SymbStroke{1, float(x), float(y), 0, 0, 0, 0}; }
SymbStroke Line(double x1, double y1, double x2, double y2) {
  return SymbStroke{2, float(x1), float(y1), float(x2), float(y2), 0, 0};
}
SymbStroke Arc(double x1, double y1, double x2, double y2, double x3, double y3) {
  return SymbStroke{3, float(x1), float(y1), float(x2), float(y2), float(x3), float(y3)};
}
SymbStroke Circle(double x, double y, double r) { return SymbStroke{4, float(x), float(y), float(r), 0, 0, 0}; }

// A markers.jhf shape as lines, one unit about the origin, y up.
std::vector<SymbStroke> Shape(const HersheyGlyph& g, double scale) {
  // A stroke of n points becomes n-1 lines, so a stroke with a single point adds nothing.
  std::vector<SymbStroke> out;
  for (const StrFontStroke& s : g.strokes)
    for (size_t i = 0; i + 1 < s.size(); ++i)
      out.push_back(Line(s[i].x * scale, -s[i].y * scale, s[i + 1].x * scale, -s[i + 1].y * scale));
  return out;
}

void Add(std::vector<SymbStroke>& to, const std::vector<SymbStroke>& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

bool DataGen_Symbols(const std::string& hershey_dir, const std::string& symbols_dir, std::string* error) {
  std::vector<HersheyGlyph> markers;
  if (!Hershey_Read(hershey_dir + "/markers.jhf", &markers, error)) return false;
  std::vector<const HersheyGlyph*> shapes;
  // Glyphs with no strokes are skipped, so shapes[i] counts only the glyphs that draw something.
  for (const HersheyGlyph& g : markers)
    if (!g.strokes.empty()) shapes.push_back(&g);
  if (shapes.size() < 9) {
    *error = "markers.jhf holds too few shapes";
    return false;
  }
  // span is the largest absolute coordinate over the first nine shapes, and scale = 0.5 / span
  // maps it to 0.5; with span 8, scale is 0.0625, so all nine fit -0.5..0.5 and keep their sizes
  // relative to one another.
  double span = 0;
  for (int i = 0; i < 9; ++i)
    for (const StrFontStroke& s : shapes[i]->strokes)
      for (const StrFontPoint& p : s) span = std::max({span, std::fabs(p.x), std::fabs(p.y)});
  double scale = 0.5 / span;
  // circle, square, triangle, diamond, star, plus outline, plus, x, asterisk
  auto shape = [&](int i) { return Shape(*shapes[i], scale); };

  std::vector<SymbSource> symbols;
  // Marks 1 to 15 are taken stroke by stroke from Mark_NextStroke, copying the stroke's kind and
  // two points and leaving the third point zero.
  for (int kind = 1; kind <= 15; ++kind) {
    SymbSource s{kind, "MARK " + std::to_string(kind), 0, 0, {}};
    Mark_Begin(kind, 1, 0, 0);
    MarkStroke m;
    while (Mark_NextStroke(&m)) s.strokes.push_back(SymbStroke{m.kind, float(m.x1), float(m.y1), float(m.x2), float(m.y2), 0, 0});
    symbols.push_back(std::move(s));
  }
  auto survey = [&](int number, const char* name, std::vector<SymbStroke> strokes) {
    symbols.push_back(SymbSource{number, name, 0, 0, std::move(strokes)});
  };
  // s is reused for each symbol; each statement's comma operands run left to right, so s is first
  // reset, then extended, then handed to survey, which takes a copy.
  std::vector<SymbStroke> s;
  s = shape(2), s.push_back(StrokePoint(0, 0)), survey(101, "三角点", s);
  // The level mark is shape 1 with a horizontal line across its whole width, from -0.5 to 0.5.
  s = shape(1), Add(s, {Line(-0.5, 0, 0.5, 0)}), survey(102, "水準点", s);
  survey(103, "多角点", {Circle(0, 0, 0.5), StrokePoint(0, 0)});
  s = shape(1), Add(s, shape(7)), survey(104, "境界杭", s);
  survey(105, "電柱", {Circle(0, 0, 0.25), StrokePoint(0, 0)});
  s = {Circle(0, 0, 0.5)}, Add(s, shape(6)), survey(106, "マンホール", s);
  survey(107, "消火栓", {Circle(0, 0, 0.35), Arc(-0.5, 0.2, 0, 0.5, 0.5, 0.2), Line(0, -0.35, 0, -0.5)});
  survey(108, "樹木", {Circle(0, 0.15, 0.35), Line(0, -0.2, 0, -0.5), Line(-0.2, -0.5, 0.2, -0.5)});
  survey(109, "記念碑", shape(4));
  s = shape(3), s.push_back(StrokePoint(0, 0)), survey(110, "街区点", s);
  survey(111, "独立樹", shape(8));
  if (!SymbWrite_Table((symbols_dir + "/SYMBSEAT").c_str(), symbols, 1)) {
    *error = "cannot write SYMBSEAT";
    return false;
  }

  // The third and fourth fields match each pattern's length along the line and its extent across
  // it, in mm: the railway spans x 0..10 and y -0.75..0.75, giving 10 and 1.5, and the boundary's
  // 6 leaves a gap after its 4 mm dash and the point at 5.
  std::vector<SymbSource> lines = {
      {1, "柵", 4, 1, {Line(0, 0, 4, 0), Line(1.5, -0.5, 2.5, 0.5), Line(1.5, 0.5, 2.5, -0.5)}},
      {2, "鉄道", 10, 1.5, {Line(0, 0.75, 10, 0.75), Line(0, -0.75, 10, -0.75), Line(5, 0.75, 5, -0.75)}},
      {3, "法面", 3, 3, {Line(0, 0, 3, 0), Line(0, 0, 0, -3), Line(1.5, 0, 1.5, -1.5)}},
      {4, "擁壁", 2, 1, {Line(0, 0, 2, 0), Line(0, -1, 2, -1), Line(1, 0, 1, -1)}},
      {5, "境界線", 6, 0.5, {Line(0, 0, 4, 0), StrokePoint(5, 0)}},
  };
  // Only the file name goes into the message; the function then returns false without writing
  // anything more.
  if (!SymbWrite_Table((symbols_dir + "/LSYMSEAT").c_str(), lines, 1)) {
    *error = "cannot write LSYMSEAT";
    return false;
  }
  return true;
}
