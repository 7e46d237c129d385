// Filled areas (kind 16): the outline and holes of a segment boundary (mode
// 4) or of groups (mode -4) handed to the sink as one filled figure set.
#include <cstring>
#include <vector>

#include "drawlib/render/drawers_internal.h"

namespace {

// Each boundary segment is a fixed 50-byte block, whether it comes from the record (from offset
// 60) or from a hole. HoleSegment copies out blocks of the same size.
constexpr int kSegmentBytes = 50;

// Stroke kinds other than line, arc and circle reach the sink through fillSkipped with their kind,
// so the sink still sees every segment in its order.
void SegmentPiece(PrimitiveSink& sink, const PlaneStroke& s) {
  switch (s.kind) {
    case kStrokeLine: sink.fillLine({s.x1, s.y1}, {s.x2, s.y2}); break;
    case kStrokeArc: sink.fillArc3({s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}); break;
    case kStrokeCircle: sink.fillCircle({s.x1, s.y1}, s.x2); break;
    default: sink.fillSkipped(s.kind); break;
  }
}

PlaneStroke SegmentOf(const uint8_t* bytes) {
  PlaneStroke s{};
  // memcpy reads record bytes that need not be aligned for PlaneStroke. Any fields lying past byte
  // 50 keep the zero of the value-initialised stroke.
  std::memcpy(&s, bytes, kSegmentBytes);
  return s;
}

// The members of a group continue the figure: lines, arcs, circles and the
// points of polylines; other kinds have no outline to give.
bool GroupOutline(const ElementSource& source, int32_t group, PrimitiveSink& sink) {
  ElementView g;
  if (!source.Element(group, &g)) return false;
  RecordFields rec(g.record, g.length);
  int pieces = 0;
  // Member numbers are 32-bit values 4 bytes apart from offset 60 of the group's record. A number
  // the source cannot resolve is skipped.
  for (int at = 60; rec.Has(at, 4); at += 4) {
    ElementView m;
    if (!source.Element(rec.I32(at), &m)) continue;
    RecordFields mr(m.record, m.length);
    int kind = m.kind < 0 ? -m.kind : m.kind;
    // Members shorter than their kind's fixed length are skipped, so the Pt and F64 reads below
    // stay within the record.
    if (mr.length() < Render_FixedLength(kind)) continue;
    switch (kind) {
      case 2: sink.fillLine(mr.Pt(8), mr.Pt(24)); break;
      case 3: sink.fillArc3(mr.Pt(8), mr.Pt(24), mr.Pt(40)); break;
      case 4: sink.fillCircle(mr.Pt(8), mr.F64(24)); break;
      case 6:
        // Polyline points lie 16 bytes apart from offset 10, and each neighbouring pair becomes
        // one line. For example, points at 10, 26 and 42 give two lines.
        for (int p = 10; mr.Has(p + 16, 16); p += 16) sink.fillLine(mr.Pt(p), mr.Pt(p + 16));
        break;
      default: continue;
    }
    ++pieces;
  }
  // The figure is ended even when no member gave a piece. Render_Fill ignores the returned flag.
  sink.fillFigureEnd();
  return pieces > 0;
}

}  // namespace

void Render_Fill(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink) {
  const int mode = rec.I16(10);
  const double values[3] = {rec.F64(12), rec.F64(20), rec.F64(28)};
  if (mode == 4) {
    std::vector<PlaneStroke> outline;
    for (int at = 60; rec.Has(at, kSegmentBytes); at += kSegmentBytes)
      outline.push_back(SegmentOf(view.record + at));
    if (outline.empty()) return;
    // A lone segment closes a figure only when it is a circle. One line or arc by itself draws
    // nothing and begins no fill.
    if (outline.size() < 2 && outline[0].kind != kStrokeCircle) return;
    sink.fillBegin(FillKind::kFace, view.face, values);
    for (const PlaneStroke& s : outline) SegmentPiece(sink, s);
    sink.fillFigureEnd();
    if (view.source) {
      uint8_t bytes[kSegmentBytes];
      // Holes are numbered from 1 and read until a hole has no first segment. Within each hole,
      // segments are likewise read from 1 until one is missing.
      for (int hole = 1; view.source->HoleSegment(view.number, hole, 1, bytes); ++hole) {
        sink.holeBegin();
        for (int seg = 1; view.source->HoleSegment(view.number, hole, seg, bytes); ++seg)
          SegmentPiece(sink, SegmentOf(bytes));
        sink.fillFigureEnd();
        sink.holeEnd();
      }
    }
    sink.fillEnd();
    return;
  }
  // The group at offset 60 gives the outline, and each group number from offset 64 on gives one
  // hole. Without a source, neither fillBegin nor fillEnd is called.
  if (mode == -4 && view.source && rec.Has(60, 4)) {
    sink.fillBegin(FillKind::kFace, view.face, values);
    GroupOutline(*view.source, rec.I32(60), sink);
    for (int at = 64; rec.Has(at, 4); at += 4) {
      sink.holeBegin();
      GroupOutline(*view.source, rec.I32(at), sink);
      sink.holeEnd();
    }
    sink.fillEnd();
  }
}
