// Dispatch by element kind and the drawers of the plain geometric kinds.
#include <vector>

#include "drawlib/render/arrow.h"
#include "drawlib/render/drawers_internal.h"

// The minimum record length in bytes per kind. Render_Element skips shorter records, and 0 sets no
// minimum.
int Render_FixedLength(int kind) {
  switch (kind) {
    case 1: case 9: return 24;
    case 2: return 40;
    case 3: return 56;
    case 4: return 32;
    case 5: return 34;
    case 6: case 10: return 42;   // two points
    case 7: return 50;
    case 8: return 34;
    case 11: return 42;
    case 12: return 58;
    case 13: return 60;
    case 16: return 60;
    case 17: return 72;           // two nodes
    case 18: return 80;
    case 19: return 34;
    case 20: return 327;
    default: return 0;
  }
}

namespace {

// Reads 16-byte points from the offset for as long as rec.Has reports 16 bytes there, so a partial
// trailing point is dropped.
std::vector<MathPt> Points(const RecordFields& rec, int offset) {
  std::vector<MathPt> pts;
  // One allocation for the whole run of points, not one per doubling.
  if (rec.length() > offset) pts.reserve(static_cast<size_t>((rec.length() - offset) / 16));
  for (int at = offset; rec.Has(at, 16); at += 16) pts.push_back(rec.Pt(at));
  return pts;
}

void DrawLine(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  MathPt p[2] = {rec.Pt(8), rec.Pt(24)};
  int line_kind = view.attr && view.attr->kind == kRenderAttrLine ? view.attr->line_kind : 0;
  // A negative line kind names line symbol -line_kind. When that symbol draws nothing, the plain
  // line is drawn instead.
  if (line_kind < 0 && Render_LineSymbol(-line_kind, p[0], p[1], sink)) return;
  sink.polyline(p, 2, StrokeRole::kElementLine);
}

void DrawLeader(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  std::vector<MathPt> pts = Points(rec, 10);
  if (pts.size() < 2) return;
  // The first segment carries the arrowhead. The rest start at pts[1], so the segments join.
  Render_ArrowedLine(sink, view.arrow, pts[0], pts[1], 1);
  if (pts.size() > 2) sink.polyline(pts.data() + 1, int(pts.size()) - 1, StrokeRole::kElementLine);
}

void DrawArrowedArc(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  MathPt s = rec.Pt(10), m = rec.Pt(26), e = rec.Pt(42);
  const RenderAttr* arrow = view.arrow;
  const SinkDetail& d = sink.detail();
  // With no arrow attribute, or a head too small for the sink's detail, a plain arc is drawn.
  if (!arrow || arrow->size <= d.arrow_line_only_at) {
    sink.arc3(s, m, e);
    return;
  }
  ArrowOnArc on{};
  // value2 is the end code and value is the arrowhead kind.
  if (!Arrow_BuildOnArc(arrow->value2, arrow->value, arrow->size, &s, &m, &e, &on)) {
    // Collinear points: the arc is the straight line between its ends.
    Render_ArrowedLine(sink, arrow, s, e, 1);
    return;
  }
  if (arrow->value2 == 1 || arrow->value2 == 3) {
    // Each end is built on its own, since Arrow_Build keeps one set at a time. draw_line is 0, so
    // only the head is drawn on the tangent line.
    RenderAttr start = *arrow;
    start.value2 = 1;
    Render_ArrowedLine(sink, &start, on.start_tip, on.start_back, 0);
  }
  if (arrow->value2 == 2 || arrow->value2 == 3) {
    RenderAttr end = *arrow;
    end.value2 = 2;
    Render_ArrowedLine(sink, &end, on.end_back, on.end_tip, 0);
  }
  sink.arc3(on.arc_start, on.arc_middle, on.arc_end);
}

}  // namespace

void Render_Element(const ElementView& view, PrimitiveSink& sink) {
  int kind = view.kind;
  // Kinds 13-15 and any kind outside 1-20 draw nothing and get no begin or end call.
  if (kind <= 0 || kind == 13 || kind == 14 || kind == 15 || kind > 20) return;
  RecordFields rec(view.record, view.length);
  if (rec.length() < Render_FixedLength(kind)) return;
  sink.beginElement(view);
  switch (kind) {
    case 1: sink.point(rec.Pt(8)); break;
    case 2: DrawLine(view, rec, sink); break;
    case 3: sink.arc3(rec.Pt(8), rec.Pt(24), rec.Pt(40)); break;
    case 4: sink.circle(rec.Pt(8), rec.F64(24)); break;
    case 5: sink.circle(rec.Pt(10), rec.F64(26)); break;
    case 6: {
      std::vector<MathPt> pts = Points(rec, 10);
      sink.polyline(pts.data(), int(pts.size()), StrokeRole::kElementLine);
      break;
    }
    case 7: case 8: Render_Text(view, rec, sink); break;
    case 9: Render_Mark(view, rec, sink); break;
    case 10: DrawLeader(view, rec, sink); break;
    case 11: Render_ArrowedLine(sink, view.arrow, rec.Pt(10), rec.Pt(26), 1); break;
    case 12: DrawArrowedArc(view, rec, sink); break;
    case 16: Render_Fill(view, rec, sink); break;
    case 17: Render_Spline(rec, sink); break;
    case 18: Render_Clothoid(rec, sink); break;
    case 19: Render_Symbol(view, rec, sink); break;
    case 20: sink.image(view.record, view.length, 0); break;
  }
  sink.endElement();
}

void Render_ArrowedLine(PrimitiveSink& sink, const RenderAttr* arrow, MathPt p0, MathPt p1,
                        int draw_line) {
  const SinkDetail& d = sink.detail();
  // Without a usable arrow, the plain line is drawn, and only when asked for.
  if (!arrow || arrow->kind != kRenderAttrArrow || arrow->size <= d.arrow_line_only_at) {
    if (draw_line) {
      const MathPt line[2] = {p0, p1};
      sink.polyline(line, 2, StrokeRole::kElementLine);
    }
    return;
  }
  int kind = arrow->value, code = arrow->value2;
  if (d.mirror) {
    // A mirrored drawing shows one-sided heads on the other side.
    if (kind == 1) kind = 20;
    if (kind == 5 || kind == 6 || kind == 7) {
      code = code == 1 ? 2 : code == 2 ? 1 : code;
      std::swap(p0, p1);
    }
  }
  Arrow_Build(code, kind, arrow->size, &p0, &p1);
  ArrowStroke stroke{};
  bool first = true;
  while (Arrow_NextStroke(&stroke)) {
    bool is_line = first;
    first = false;
    // Arrow_NextStroke always yields the line first, so the first stroke is slot 0.
    if (is_line) {
      if (draw_line) Render_Stroke(sink, stroke, StrokeRole::kElementLine);
      continue;
    }
    Render_Stroke(sink, stroke, StrokeRole::kArrowhead);
  }
  if (!Arrow_IsFilled()) return;
  sink.fillBegin(FillKind::kArrowhead, nullptr, nullptr);
  int closes = 0;
  while (Arrow_NextFillStroke(&stroke, &closes)) {
    switch (stroke.kind) {
      case kStrokeLine: sink.fillLine({stroke.x1, stroke.y1}, {stroke.x2, stroke.y2}); break;
      case kStrokeArc:
        sink.fillArc3({stroke.x1, stroke.y1}, {stroke.x2, stroke.y2}, {stroke.x3, stroke.y3});
        break;
      case kStrokeCircle: sink.fillCircle({stroke.x1, stroke.y1}, stroke.x2); break;
    }
    // closes marks each figure's last stroke, so several figures can share one fill.
    if (closes) sink.fillFigureEnd();
  }
  sink.fillEnd();
}
