// What the converter's stages share: the drawable primitives collected from
// the entities (in millimetres before the drawing's scale and placement),
// their styles, and the line types, colours and fonts they refer to.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/xchgcad/dxf_convert.h"
#include "outside/xchgcad/dxf_doc.h"
#include "outside/xchgcad/dxf_geom.h"
#include "outside/xchgcad/dxf_text.h"

// A line type as the drawing's line attribute knows it.
struct DxfLineClass {
  int kind = 0;                    // 0 solid, 1 dots, 2, 3, 4 dash families, 6 dash table
  double a = 0, b = 0, c = 0;      // the attribute's three lengths (before scaling)
  std::vector<double> dashes;      // kind 6: dash, gap pairs (at most five)
  bool dropped = false;            // kind 6 lost elements beyond five pairs
};
// Classifies a LTYPE's elements (49 values: dashes positive, gaps negative, dots 0).
DxfLineClass Dxf_ClassifyLtype(const std::vector<double>& elements);

// The standard AutoCAD colour index as RGB (7 black on paper).
uint32_t Dxf_AciRgb(int aci);

// The style of a primitive.
struct DxfStyle2 {
  int layer = 1;                   // drawing layer number
  bool true_color = false;
  uint32_t color = 7;              // ACI, or RGB when true_color
  double weight_mm = 0.25;
  int line = 0;                    // index into the converter's line classes
  double lt_scale = 1;             // lengths of the class times this (mm before /S)
  double const_width = 0;          // polyline width (mm before /S)
};

enum class DxfPrimKind : uint8_t { kLine, kArc, kCircle, kPoly, kSpline, kText, kPoint, kMark, kFill, kLeader, kXline, kPdPoint };

struct DxfSeg {
  int16_t kind = 2;                // 2 line, 3 arc (start, mid, end), 4 circle (centre, radius)
  double v[6] = {0, 0, 0, 0, 0, 0};
};

// What only some primitives carry: kept apart, so the many lines and arcs
// of a large drawing stay small.
struct DxfPrimMore {
  DxfNodes nodes;                  // splines
  // Texts (CP932), base line from pts[0] along `angle`, length `length`.
  std::string text;
  double height = 0, ratio = 1, angle = 0, char_angle = 0, length = 0;
  int font = 0;
  bool ext = false, italic = false;
  // Marks: kind and size (negative: percent of the extents' height; 0: 5 %).
  // Fills of a hatch: kind, angle and pitch of its lines in `mark`, `angle`, `size`.
  int mark = 0;
  double size = 0;
  // Fills: outline and holes, colour and pattern (-1 solid).
  std::vector<DxfSeg> outline;
  std::vector<std::vector<DxfSeg>> holes;
  uint32_t fill_rgb = 0;
  int pattern = 0;
  // Xlines: the direction; a ray when the primitive is `closed` (one side only).
  DxfP2 dir;
};

struct DxfPrim {
  DxfPrimKind kind = DxfPrimKind::kLine;
  DxfStyle2 st;
  std::vector<DxfP2> pts;          // line 2, arc 3 (start mid end), circle 1 + radius, poly/leader n
  double r = 0;
  bool closed = false;
  std::unique_ptr<DxfPrimMore> more;

  DxfPrimMore& M() {
    if (!more) more = std::make_unique<DxfPrimMore>();
    return *more;
  }
  const DxfPrimMore& M() const {
    static const DxfPrimMore kNone;
    return more ? *more : kNone;
  }
};

std::string Dxf_Utf8OfCp932(const std::string& cp932);

// Converts the document's entities into primitives.
struct DxfCollectResult {
  std::vector<DxfPrim> prims;
  std::vector<DxfLineClass> lines;
  std::vector<std::string> layer_names;      // CP932, index 0 = drawing layer 1
  std::map<int, std::string> truetype_faces; // font number → face (CP932)
  std::map<std::string, int64_t> skipped;    // entity type → count
  int64_t entities = 0;
  bool limit = false;                        // the element cap was passed
};
// `used`: the layout converted, or null for the model.
int Dxf_Collect(const DxfDocument& doc, DxfTextContext* text, const DxfConvertOptions& opt, double units,
                DxfCollectResult* out, DxfReport* report, const DxfLayout** used);

// Writes the primitives into the drawing: extents, paper, scale, pens,
// attributes and elements.
int Dxf_Write(const DxfDocument& doc, DxfCollectResult& col, const DxfConvertOptions& opt, DrawDbDrawing* d,
              DxfReport* report, std::string* summary_tail);
