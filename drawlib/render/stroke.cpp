/*
 * Hands one PlaneStroke to a sink by its kind; only a line passes the role, and an empty or
 * unknown kind draws nothing.
 */
#include "drawlib/render/stroke.h"

void Render_Stroke(PrimitiveSink& sink, const PlaneStroke& s, StrokeRole role) {
  switch (s.kind) {
    case kStrokePoint: sink.point({s.x1, s.y1}); break;
    case kStrokeLine: {
      const MathPt pts[2] = {{s.x1, s.y1}, {s.x2, s.y2}};
      sink.polyline(pts, 2, role);
      break;
    }
    case kStrokeArc: sink.arc3({s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}); break;
    case kStrokeCircle: sink.circle({s.x1, s.y1}, s.x2); break;
  }
}
