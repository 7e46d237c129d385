/*
 * Plans how one element is cut. Its data is decomposed into pieces, each piece is split at every
 * parameter where it crosses a region record, each part is tested for lying inside a region group,
 * and consecutive inside parts are joined into runs, each written as one element. The store holds
 * the current pieces and regions; the work object keeps the unsplit sources, one span per part
 * (source index and parameter range) parallel to the store's pieces, the inside flags, and cached
 * boxes and polygons. CutClip_Plan runs these steps in that order.
 */
#include "tools/cut/cut_clip_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/cut/cut_crossings.h"

namespace {

int AbsKind(const uint8_t* head) {
  int16_t k;
  std::memcpy(&k, head, 2);
  return std::abs(static_cast<int>(k));
}

void AppendF64(std::vector<uint8_t>* data, const double* v, int n) {
  const auto* b = reinterpret_cast<const uint8_t*>(v);
  data->insert(data->end(), b, b + 8 * n);
}

// The part of `source` between t0 and t1 (a circle's parts are arcs).
CutPiece PartOf(const CutCurve& curve, const CutPiece& source, double t0, double t1) {
  CutPiece part = source;
  if (source.kind == kCutPieceCircle) part.kind = kCutPieceArc;
  // Slots 1 and 3 of the part get its start and end; an arc also gets its middle in slot 2, so t0
  // 0.2 and t1 0.6 put the middle at 0.4.
  Cut_Evaluate(&curve, &part, 1, t0);
  if (part.kind == kCutPieceArc) Cut_Evaluate(&curve, &part, 2, (t0 + t1) / 2.0);
  Cut_Evaluate(&curve, &part, 3, t1);
  return part;
}

// A clothoid's start comes from its own fields; any other kind's comes from the first bytes of its
// geometry.
MathPt StartOf(const CutPiece& p) {
  switch (p.kind) {
    case kCutPieceClothoid: {
      CutClothoidGeom g = CutPiece_Get<CutClothoidGeom>(&p);
      return MathPt{g.osx, g.osy};
    }
    default: {
      MathPt s;
      std::memcpy(&s, p.geom, sizeof s);  // line, arc and contour start with their start point
      return s;
    }
  }
}

MathPt EndOf(const CutPiece& p) {
  switch (p.kind) {
    case kCutPieceLine: {
      CutLineGeom g = CutPiece_Get<CutLineGeom>(&p);
      return MathPt{g.x2, g.y2};
    }
    case kCutPieceArc: {
      CutArcGeom g = CutPiece_Get<CutArcGeom>(&p);
      return MathPt{g.ex, g.ey};
    }
    case kCutPieceContour: {
      CutContourGeom g = CutPiece_Get<CutContourGeom>(&p);
      return MathPt{g.ex, g.ey};
    }
    case kCutPieceClothoid: {
      CutClothoidGeom g = CutPiece_Get<CutClothoidGeom>(&p);
      return MathPt{g.oex, g.oey};
    }
    default: {
      MathPt s;
      std::memcpy(&s, p.geom, sizeof s);
      return s;
    }
  }
}

bool FiniteBytes(const CutPiece& p) {
  double v[13];
  // Reads the first 13 doubles of the geometry; any NaN or infinity makes the piece unusable.
  std::memcpy(v, p.geom, sizeof v);
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// The written form of the run of parts first..last (all inside).
CutOutElement RunElement(const CutWorkStore& store, const CutClipWork& work, const uint8_t* head,
                         const uint8_t* data, int first, int last) {
  CutOutElement out;
  std::memcpy(out.head, head, kCutHeadBytes);
  // first and last index both the store's pieces and work.spans.
  const CutPiece& a = store.Piece(first).piece;
  const CutPiece& z = store.Piece(last).piece;
  const int kind = AbsKind(head);
  switch (kind) {
    case 2: {
      const MathPt s = StartOf(a), e = EndOf(z);
      // A kind-2 header holds the run's start and end point from byte 34.
      const double v[4] = {s.x, s.y, e.x, e.y};
      std::memcpy(out.head + 34, v, sizeof v);
      break;
    }
    case 3:
    case 4: {
      // A circle's run is an arc; the sign of the kind word stays.
      if (kind == 4) {
        int16_t word;
        std::memcpy(&word, head, 2);
        // -4 becomes -3 and 4 becomes 3.
        word = static_cast<int16_t>(word < 0 ? -3 : 3);
        std::memcpy(out.head, &word, 2);
      }
      // Takes the first part's arc geometry and moves its end to the end of the run.
      CutArcGeom g = CutPiece_Get<CutArcGeom>(&a);
      const MathPt e = EndOf(z);
      g.ex = e.x;
      g.ey = e.y;
      std::memcpy(out.head + 34, &g, sizeof g);
      break;
    }
    case 6: {
      const MathPt s = StartOf(a);
      AppendF64(&out.data, &s.x, 1);
      AppendF64(&out.data, &s.y, 1);
      for (int i = first + 1; i <= last; ++i) {
        const int seg = store.Piece(i).segment;
        // Only entering a new side adds a vertex, and side seg starts at vertex seg - 1, 16 bytes
        // each: parts on sides 2, 2 and 3 add vertex 2 once, from bytes 32 to 47.
        if (seg == store.Piece(i - 1).segment) continue;
        // The run passes the source vertex that starts this side.
        out.data.insert(out.data.end(), data + 16 * (seg - 1), data + 16 * seg);
      }
      const MathPt e = EndOf(z);
      AppendF64(&out.data, &e.x, 1);
      AppendF64(&out.data, &e.y, 1);
      break;
    }
    case 17: {
      std::vector<CutContourRecord> recs;
      recs.push_back(CutPiece_Get<CutContourGeom>(&a).start);
      for (int i = first + 1; i <= last; ++i) {
        const int seg = store.Piece(i).segment;
        if (seg == store.Piece(i - 1).segment) continue;
        CutContourRecord r;
        // Source records are 32 bytes each, and side seg begins at record seg - 1.
        std::memcpy(&r, data + 32 * (seg - 1), sizeof r);
        recs.push_back(r);
      }
      const CutContourGeom end = CutPiece_Get<CutContourGeom>(&z);
      // The closing record copies the last record taken, then takes the run's end point and end
      // angle.
      CutContourRecord last_rec = recs.back();
      last_rec.x = end.ex;
      last_rec.y = end.ey;
      last_rec.angle = end.eangle;  // the end point's own tangent
      recs.push_back(last_rec);
      for (size_t i = 0; i < recs.size(); ++i) {
        // Both lengths of each record are set to the chord to the next record, and to 0 for the
        // last: records at 0,0 and 3,4 give 5.
        const float chord = i + 1 < recs.size()
                                ? static_cast<float>(std::hypot(recs[i + 1].x - recs[i].x, recs[i + 1].y - recs[i].y))
                                : 0.0f;
        recs[i].len1 = recs[i].len2 = chord;
        const auto* b = reinterpret_cast<const uint8_t*>(&recs[i]);
        out.data.insert(out.data.end(), b, b + sizeof recs[i]);
      }
      break;
    }
    case 18: {
      // Starts from the whole source clothoid, then takes the start fields from the first part and
      // the end fields from the last.
      CutClothoidGeom g = CutPiece_Get<CutClothoidGeom>(&work.sources[work.spans[first].source].piece);
      const CutClothoidGeom gs = CutPiece_Get<CutClothoidGeom>(&a);
      const CutClothoidGeom ge = CutPiece_Get<CutClothoidGeom>(&z);
      g.sx = gs.sx, g.sy = gs.sy, g.r1 = gs.r1, g.d1 = gs.d1, g.osx = gs.osx, g.osy = gs.osy;
      g.ex = ge.ex, g.ey = ge.ey, g.r2 = ge.r2, g.d2 = ge.d2, g.oex = ge.oex, g.oey = ge.oey;
      std::memcpy(out.head + 34, &g, sizeof g);
      break;
    }
    default:
      break;
  }
  return out;
}

// The polygon of circle record n, built on first use.
const CutCachedPolygon* PolygonOf(CutClipWork* work, int n, const CutRegion& rec) {
  // The cache grows to hold index n and is rebuilt whenever the record's centre or radius differs
  // from the ones it was built for.
  if (static_cast<int>(work->polygons.size()) <= n) work->polygons.resize(n + 1);
  CutCachedPolygon& c = work->polygons[n];
  if (c.cx != rec.v[0] || c.cy != rec.v[1] || c.r != rec.v[2]) {
    CutGeom_CirclePolygon(rec, &c.pts);
    CutGeom_PolygonSideBoxes(c.pts, &c.side_boxes, &c.block_boxes);
    c.cx = rec.v[0], c.cy = rec.v[1], c.r = rec.v[2];
  }
  return &c;
}

// A clothoid's box: its walk's points, widened by a step.
bool WalkBox(const CutClothoidWalk& walk, CutBox* box) {
  if (walk.pts.empty()) return false;
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (const MathPt& p : walk.pts) {
    x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  }
  *box = CutBox{x1 - 0.31, y1 - 0.31, x2 + 0.31, y2 + 0.31};
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

// The boxes of every record and group of the store (see CutClipWork).
void BoxRecords(const CutWorkStore& store, CutClipWork* work) {
  const int count = store.RecordCount();
  work->record_boxes.resize(count + 1);
  work->record_boxed.assign(count + 1, 0);
  work->group_boxes.resize(count + 1);
  work->group_last.assign(count + 1, 0);
  for (int n = 1; n <= count; ++n)
    work->record_boxed[n] = CutGeom_RecordBox(store.Record(n), &work->record_boxes[n]) ? 1 : 0;
  for (int g = 1; g <= store.GroupCount(); ++g) {
    const CutRegionGroup& group = store.Group(g);
    const int first = group.first_record, last = first + group.record_count - 1;
    // Groups whose range is empty or lies outside the records are skipped and keep group_last 0,
    // so they never allow a skip.
    if (group.record_count < 1 || first < 1 || last > count) continue;
    CutBox u{INFINITY, INFINITY, -INFINITY, -INFINITY};
    bool all = true;
    for (int n = first; n <= last && all; ++n) {
      all = work->record_boxed[n] != 0;
      const CutBox& b = work->record_boxes[n];
      u = CutBox{std::min(u.x1, b.x1), std::min(u.y1, b.y1), std::max(u.x2, b.x2), std::max(u.y2, b.y2)};
    }
    // A group's box and last record are kept at the index of its first record, where the split
    // loop checks them on reaching that record; group_last is 0 when any record in the group has
    // no box.
    work->group_boxes[first] = u;
    work->group_last[first] = all ? last : 0;
  }
}

}  // namespace

int CutGeom_SplitPieces(CutWorkStore* store, CutClipWork* work) {
  work->sources.clear();
  // The current pieces become the sources, and the store is refilled with their parts in order, so
  // store piece i and work->spans[i] describe the same part.
  for (int i = 0; i < store->PieceCount(); ++i) work->sources.push_back(store->Piece(i));
  store->ClearPieces();
  work->spans.clear();
  CutParamList& params = store->Params();
  BoxRecords(*store, work);
  CutCurve curve;
  for (int s = 0; s < static_cast<int>(work->sources.size()); ++s) {
    const CutStoredPiece& src = work->sources[s];
    // Points skip the finite check and are never split.
    if (!FiniteBytes(src.piece) && src.piece.kind != kCutPiecePoint) return kCutDecompUnusable;
    if (src.piece.kind == kCutPiecePoint) {
      if (!store->AppendPiece(src)) return kCutDecompUnusable;
      work->spans.push_back(CutSpan{s, 0.0, 1.0});
      continue;
    }
    if (Cut_SetPiece(&curve, &src.piece) != 0) return kCutDecompUnusable;
    params.Start(curve.length);
    CutBox piece_box;
    CutCrossAid aid;
    bool boxed;
    if (curve.kind == kCutPieceClothoid) {
      Cut_ClothoidWalk(&curve, &work->walk);
      aid.walk = &work->walk;
      boxed = WalkBox(work->walk, &piece_box);
    } else {
      boxed = CutGeom_CurveBox(curve, &piece_box);
    }
    if (boxed) aid.piece_box = &piece_box;
    for (int n = 1; n <= store->RecordCount(); ++n) {
      if (boxed && work->group_last[n] && !CutGeom_BoxesMeet(piece_box, work->group_boxes[n])) {
        // Jumping to the group's last record lets the loop's increment carry on after the group.
        n = work->group_last[n];  // the piece misses the whole group
        continue;
      }
      const CutRegion& rec = store->Record(n);
      if (boxed && work->record_boxed[n] && !CutGeom_BoxesMeet(piece_box, work->record_boxes[n])) continue;
      // A polygon is built only for a circular region crossed by a contour or a clothoid.
      const CutCachedPolygon* polygon =
          rec.type == kCutRegionCircle && (curve.kind == kCutPieceContour || curve.kind == kCutPieceClothoid)
              ? PolygonOf(work, n, rec)
              : nullptr;
      aid.polygon = polygon ? &polygon->pts : nullptr;
      aid.side_boxes = polygon ? &polygon->side_boxes : nullptr;
      aid.block_boxes = polygon ? &polygon->block_boxes : nullptr;
      CutGeom_Crossings(curve, rec, &params, &aid);
    }
    // With no crossing, the piece is kept whole with span 0..1.
    if (params.Count() == 0) {
      if (!store->AppendPiece(src)) return kCutDecompUnusable;
      work->spans.push_back(CutSpan{s, 0.0, 1.0});
      continue;
    }
    params.Add(0.0);
    params.Add(1.0);
    params.SortMerge();
    // Crossings at 0.3 and 0.7 give the parts 0..0.3, 0.3..0.7 and 0.7..1.
    for (int i = 0; i + 1 < params.Count(); ++i) {
      const double t0 = params.At(i), t1 = params.At(i + 1);
      CutStoredPiece part;
      part.segment = src.segment;
      part.piece = PartOf(curve, src.piece, t0, t1);
      if (!store->AppendPiece(part)) return kCutDecompUnusable;
      work->spans.push_back(CutSpan{s, t0, t1});
    }
  }
  return kCutDecompOk;
}

bool CutGeom_SpanInside(const CutWorkStore& store, const CutClipWork& work, int index, double far) {
  const CutSpan& span = work.spans[index];
  const CutPiece& source = work.sources[span.source].piece;
  MathPt p;
  if (source.kind == kCutPiecePoint) {
    std::memcpy(&p, source.geom, sizeof p);
  } else {
    CutCurve curve;
    if (Cut_SetPiece(&curve, &source) != 0) return false;
    // The test point lies 5% into the span, away from ends that sit on a boundary: the span
    // 0.2..0.6 samples 0.22.
    double t = span.t0 + 0.05 * (span.t1 - span.t0);
    // Keeps a circle's parameter within 0..1 if it passes 1.
    if (source.kind == kCutPieceCircle) t -= std::floor(t);
    p = Cut_PointAt(&curve, t);
  }
  for (int g = 1; g <= store.GroupCount(); ++g)
    if (CutGeom_RayInside(p, store, g, far)) return true;
  return false;
}

int CutClip_Plan(CutWorkStore* store, CutClipWork* work, const uint8_t head[kCutHeadBytes], const uint8_t* data,
                 int length, double far, std::vector<CutOutElement>* out) {
  out->clear();
  store->ClearPieces();
  std::vector<CutStoredPiece> pieces;
  const int kind = AbsKind(head);
  int rc = CutGeom_DecomposeData(head, data, length, kCutClipTable, &pieces);
  if (rc != kCutDecompOk) return rc;
  for (const CutStoredPiece& p : pieces)
    if (!store->AppendPiece(p)) return kCutDecompUnusable;
  // The number of pieces before splitting; the part count equals it afterwards only when nothing
  // was split.
  const int segments = static_cast<int>(pieces.size());
  rc = CutGeom_SplitPieces(store, work);
  if (rc != kCutDecompOk) return rc;

  int n = store->PieceCount();
  work->inside.assign(n, 0);
  for (int i = 0; i < n; ++i) work->inside[i] = CutGeom_SpanInside(*store, *work, i, far) ? 1 : 0;

  // When a circle's first and last parts are both inside or both outside, they form one part
  // across angle 0.
  if (kind == 4 && n > 1 && work->inside[0] == work->inside[n - 1]) {
    // The first and the last part meet at angle 0: one arc from the last
    // part's start through angle 0 to the first part's end.
    const CutSpan first = work->spans[0], last = work->spans[n - 1];
    CutCurve curve;
    Cut_SetPiece(&curve, &work->sources[first.source].piece);
    // Adding 1 to the first part's end keeps the middle on the wrap: a last part from 0.8 and a
    // first part ending at 0.2 give 0.8..1.2, with middle 1.0, which the floor turns into 0.0.
    const double t0 = last.t0, t1 = first.t1 + 1.0;
    double mid = (t0 + t1) / 2.0;
    mid -= std::floor(mid);
    CutPiece merged{};
    merged.kind = kCutPieceArc;
    Cut_Evaluate(&curve, &merged, 1, t0);
    Cut_Evaluate(&curve, &merged, 2, mid);
    Cut_Evaluate(&curve, &merged, 3, first.t1);
    store->Piece(0).piece = merged;
    work->spans[0] = CutSpan{first.source, t0, t1};
    // The last part drops out of the count; its flag equals the first part's flag, which stays.
    --n;
  }

  // Kinds 10, 11 and 12 are always written whole, whether inside or not.
  const bool whole_kind = kind == 10 || kind == 11 || kind == 12;
  // Whole when nothing split it, unless its unsplit sides differ (a vertex
  // on a boundary): then each side's run is written as for a split one.
  bool same = true;
  for (int i = 1; i < n; ++i) same = same && work->inside[i] == work->inside[0];
  if (((n == segments || n == 1) && same) || whole_kind) {
    if (whole_kind || work->inside[n - 1]) {
      CutOutElement whole;
      whole.whole = true;
      // Fill outlines are copied only for kinds 5, 6 and 16.
      whole.fill_outlines = kind == 5 || kind == 6 || kind == 16;
      std::memcpy(whole.head, head, kCutHeadBytes);
      out->push_back(std::move(whole));
    }
    return kCutDecompOk;
  }
  for (int i = 0; i < n;) {
    int j = i;
    while (j + 1 < n && work->inside[j + 1] == work->inside[i]) ++j;
    if (work->inside[i]) out->push_back(RunElement(*store, *work, head, data, i, j));
    i = j + 1;
  }
  return kCutDecompOk;
}
