// The sample drawing: enough figures of the common kinds that a placement,
// a limit check or a print shows where the drawing lands, which way up it
// is and how large it is.
#include <algorithm>
#include <cstdio>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "spooler/vekframe/frame_tool.h"

namespace {

using RB = DrawDbRecordBuilder;

struct Attrs {
  int16_t line, grid, face, text;
};

Attrs registerAttrs(DrawDbDrawing* d) {
  DrawDb_SetPen(d, false, 1, 0, 0, 0, 0.35, 1, 1);
  DrawDb_SetPen(d, false, 2, 0, 0, 255, 0.13, 2, 2);
  DrawDb_SetPen(d, true, 3, 255, 0, 0, 0.1, 0, 3);
  DrawDb_SetFace(d, 100, "ＭＳ ゴシック");
  double pitches[3] = {0, 0, 0};
  double height[3] = {5.0, 0, 0};
  Attrs a;
  a.line = DrawDb_RegisterAttr(d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  a.grid = DrawDb_RegisterAttr(d, kAttrLine, 2, 0, reinterpret_cast<uint8_t*>(pitches));
  a.face = DrawDb_RegisterAttr(d, kAttrFace, 3, 1, nullptr);
  a.text = DrawDb_RegisterAttr(d, kAttrText, 1, 100, reinterpret_cast<uint8_t*>(height));
  return a;
}

void line(DrawDbDrawing* d, int16_t attr, double x1, double y1, double x2, double y2) {
  DrawDb_Append(d, RB(2, 1, 1, attr).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
}

}  // namespace

bool FrameTool_WriteDrawing(const std::string& dir, const std::string& name, double w, double h,
                            std::string* error) {
  if (!(w > 0) || !(h > 0)) {
    *error = "the drawing's width and height must be above 0";
    return false;
  }
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, w, h);
  const double paper[4] = {0, 0, w, h};
  DrawDb_SetPaperRect(&d, paper);
  DrawDb_SetHeadItem(&d, 'D', "見本 " + name);
  const Attrs a = registerAttrs(&d);
  // Grid first, so the border and the figures lie over it.
  for (int i = 1; i < 10; ++i) {
    line(&d, a.grid, w * i / 10, 0, w * i / 10, h);
    line(&d, a.grid, 0, h * i / 10, w, h * i / 10);
  }
  line(&d, a.line, 0, 0, w, 0);
  line(&d, a.line, w, 0, w, h);
  line(&d, a.line, w, h, 0, h);
  line(&d, a.line, 0, h, 0, 0);
  // A zigzag across the lower half: its teeth show the direction of x.
  RB zigzag(6, 1, 1, a.line);
  zigzag.I16(0);
  for (int i = 0; i <= 8; ++i) zigzag.F64(w * (0.1 + 0.1 * i)).F64(h * (i % 2 ? 0.35 : 0.15));
  DrawDb_Append(&d, zigzag.Bytes());
  const double radius = std::min(w, h) * 0.08;
  for (int i = 1; i <= 3; ++i) DrawDb_Append(&d, RB(4, 1, 1, a.line).F64(w * i / 4).F64(h * 0.6).F64(radius * i / 2).Bytes());
  // A filled triangle in the upper-right area: one corner only, so the
  // drawing's orientation reads at a glance.
  DrawDb_Append(&d, RB(6, 1, 1, a.line).I16(a.face).F64(w * 0.8).F64(h * 0.8).F64(w * 0.9).F64(h * 0.8)
                        .F64(w * 0.9).F64(h * 0.9).F64(w * 0.8).F64(h * 0.8).Bytes());
  DrawDb_Append(&d, RB(8, 1, 1, a.text).F64(w * 0.05).F64(h * 0.9).F64(0).Text("見本 " + name).Bytes());
  for (int i = 0; i <= 10; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", w * i / 10);
    DrawDb_Append(&d, RB(8, 1, 1, a.text).F64(w * i / 10 + 1).F64(h * 0.02).F64(0).Text(text).Bytes());
  }
  const std::string path = dir + "/" + name + ".DRW";
  return DrawDb_Save(path, d, error);
}
