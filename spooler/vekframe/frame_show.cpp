// A frame file for reading: per record the fields the sheet tools set, and
// whether the committed placement is the working one.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/kernel/error_text.h"
#include "spooler/vekframe/frame_tool.h"

namespace {

// Prints one double with a printf spec into a 64-byte buffer; with "%.9g" a whole value loses its
// point, so 400.0 shows as "400".
std::string format(const char* spec, double value) {
  char text[64];
  std::snprintf(text, sizeof text, spec, value);
  return text;
}

// Fixed-size record fields need not end in a zero byte: strnlen stops at the field's size, so an
// 80-byte name filled to the end is read as 80 bytes, then passed through Kernel_MessageText.
std::string field(const char* bytes, size_t size) { return Kernel_MessageText(std::string(bytes, strnlen(bytes, size))); }

// The committed copy's fields that differ from the working ones.
std::string committedDifference(const VekPrintCondition& p) {
  // Names join in the order they are checked, separated by ", "; an empty result means the
  // committed copy matches. Doubles compare with ==, the matrices byte by byte.
  std::string differ;
  auto check = [&](const char* name, bool same) {
    if (!same) differ += std::string(differ.empty() ? "" : ", ") + name;
  };
  check("origin x", p.committed_x_offset == p.x_offset);
  check("origin y", p.committed_y_offset == p.y_offset);
  check("angle", p.committed_angle == p.angle);
  check("scale x", p.committed_x_scale == p.x_scale);
  check("scale y", p.committed_y_scale == p.y_scale);
  check("1760", p.committed_placement_value == p.placement_value);
  check("face", p.committed_mirror == p.mirror);
  check("matrix", std::memcmp(p.committed_transform, p.transform, sizeof p.transform) == 0);
  return differ;
}

}  // namespace

std::string FrameTool_ShowText(const VekSheetRecord* records, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const VekSheetRecord& r = records[i];
    const VekPrintCondition& p = r.print;
    out += "sheet " + std::to_string(i + 1) + ": " + field(r.sheet_name, sizeof r.sheet_name) + "\n";
    out += "  drawing " + field(r.drawing_path, sizeof r.drawing_path) + "\n";
    out += "  machine " + std::to_string(p.machine_id) + "\n";
    out += "  frame " + format("%.9g", r.drawing_width) + " " + format("%.9g", r.drawing_height) + "\n";
    out += "  extents " + format("%.9g", p.extent_x) + " " + format("%.9g", p.extent_y) + "\n";
    out += "  sub-kind " + std::to_string(p.sheet_sub_kind) + ", method " + std::to_string(p.placement_kind) +
           ", 1760 = " + std::to_string(p.placement_value) + ", face " + std::to_string(p.mirror) + "\n";
    out += "  origin " + format("%.9g", p.x_offset) + " " + format("%.9g", p.y_offset) + "\n";
    // The angle is held in radians: M_PI / 2 prints as 90.
    out += "  angle " + format("%.9g", p.angle * 180.0 / M_PI) + "\n";
    out += "  scales " + format("%.9g", p.x_scale) + " " + format("%.9g", p.y_scale) + "\n";
    double m[16];
    // The matrix shown is the one VekPrn_GetTransform gives, printed row by row as m[row * 4 +
    // col], not the stored transform field.
    VekPrn_GetTransform(&p, m);
    for (int row = 0; row < 4; ++row) {
      out += "  matrix";
      for (int col = 0; col < 4; ++col) out += " " + format("%.9g", m[row * 4 + col]);
      out += "\n";
    }
    // A changed angle alone lists "angle", not "matrix": the stored transforms are compared, not
    // recomputed.
    const std::string differ = committedDifference(p);
    out += differ.empty() ? "  committed = working\n" : "  committed differs: " + differ + "\n";
  }
  return out;
}
