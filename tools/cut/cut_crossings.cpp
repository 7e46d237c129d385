/*
 * Finds where an element's pieces cross region records, and whether a point lies inside a region
 * group, for splitting and testing the parts of a cut. CutGeom_Crossings adds crossing parameters
 * to a list one record at a time. Rectangles and edge records are crossed as straight segments.
 * For contour and clothoid pieces, a circle record is crossed as its prebuilt polygon, whose side
 * and block boxes let sides away from the piece's box be passed over. CutGeom_RayInside counts a
 * long ray's crossings with a group's records. The box functions give the widened boxes that those
 * skips compare; a false return means nothing may be skipped.
 */
#include "tools/cut/cut_crossings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCrossMax = 512;  // a circle's polygon side may meet a span 3 times

// Only each crossing's t_piece goes into the list.
void AddAll(const CutCross* found, int n, CutParamList* params) {
  for (int i = 0; i < n; ++i) params->Add(found[i].t_piece);
}

void CrossSegment(const CutCurve& curve, const MathPt& a, const MathPt& b, CutParamList* params,
                  const CutCrossAid* aid) {
  // The buffer holds three crossings; the clothoid walk is passed on only when an aid is given.
  CutCross found[3];
  AddAll(found, Cut_CrossSegmentWalked(&curve, aid ? aid->walk : nullptr, &a, &b, found), params);
}

CutRect RectOf(const CutRegion& r) { return CutRect{r.v[0], r.v[1], r.v[2], r.v[3], r.v[4]}; }

// Whether the edge a-b crosses the ray p-q by the counting rule.
bool EdgeCountsOnRay(const MathPt& p, const MathPt& q, const MathPt& a, const MathPt& b) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  // sa and sb are cross products that place a and b on either side of the ray's line; zero counts
  // with the positive side, so an end exactly on the line sits above it.
  const double sa = dx * (a.y - p.y) - dy * (a.x - p.x);
  const double sb = dx * (b.y - p.y) - dy * (b.x - p.x);
  // Ends on the same side never count, and neither does a zero-length edge, where sa equals sb;
  // when the sides differ, sa - sb is non-zero, so the division below is defined.
  if ((sa >= 0.0) == (sb >= 0.0)) return false;
  // k is the fraction along a-b where the edge meets the line, and u is that point's fraction
  // along p-q. Example: p (0,0), q (10,0), a (5,-1), b (5,1) give sa -10, sb 10, k 0.5, crossing
  // (5,0), u 0.5, so the edge counts.
  const double k = sa / (sa - sb);
  const double cx = a.x + k * (b.x - a.x), cy = a.y + k * (b.y - a.y);
  const double u = ((cx - p.x) * dx + (cy - p.y) * dy) / (dx * dx + dy * dy);
  return u >= 0.0 && u <= 1.0;
}

CutBox Widened(double x1, double y1, double x2, double y2) {
  const double size = std::max(x2 - x1, y2 - y1);
  // The margin grows with the larger side, and falls back to 1e-6 alone for a non-finite size; a
  // box 1000 wide gets 1e-6 + 1e-6 = 2e-6 on each side.
  const double m = 1e-6 + 1e-9 * (std::isfinite(size) ? size : 0.0);
  return CutBox{x1 - m, y1 - m, x2 + m, y2 + m};
}

CutBox SideBox(const MathPt& a, const MathPt& b) {
  // The ends are ordered so that each box has min before max, as CutGeom_BoxesMeet compares them.
  return Widened(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Extent of a cubic c0 + c1 t + c2 t^2 + c3 t^3 over [0, 1].
void CubicRange(const double c[4], double* lo, double* hi) {
  // The extent is taken over the two ends and any slope zero strictly inside (0, 1).
  auto at = [c](double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; };
  *lo = std::min(at(0.0), at(1.0));
  *hi = std::max(at(0.0), at(1.0));
  // zeros of the slope 3 c3 t^2 + 2 c2 t + c1
  const double a = 3.0 * c[3], b = 2.0 * c[2], k = c[1];
  double roots[2];
  int n = 0;
  // A vanishing t^2 coefficient leaves a linear slope with one zero, or none if it is constant.
  // Example: c = {0, 1, -1, 0} has slope 1 - 2t, zero at 0.5, giving range [0, 0.25].
  if (std::fabs(a) < 1e-300) {
    if (std::fabs(b) > 1e-300) roots[n++] = -k / b;
  } else {
    const double disc = b * b - 4.0 * a * k;
    // With a negative discriminant the slope never vanishes, so the ends alone give the extent.
    if (disc >= 0.0) {
      const double s = std::sqrt(disc);
      roots[n++] = (-b + s) / (2.0 * a);
      roots[n++] = (-b - s) / (2.0 * a);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (roots[i] > 0.0 && roots[i] < 1.0) {
      *lo = std::min(*lo, at(roots[i]));
      *hi = std::max(*hi, at(roots[i]));
    }
  }
}

}  // namespace

double CutGeom_FarDistance(double frame_side) {
  // A non-finite side counts as 0, so the result is at least 150000; a side of -80000 gives
  // 240000.
  const double d = std::isfinite(frame_side) ? std::fabs(frame_side) : 0.0;
  return 3.0 * std::max(50000.0, d);
}

void CutGeom_CirclePolygon(const CutRegion& circle, std::vector<MathPt>* out) {
  out->clear();
  const int sides = Cut_CircleSides(circle.v[2]);
  const double r = circle.v[2];
  // There are sides + 1 vertices: the last, at angle 2 pi, repeats the first, so side i runs from
  // vertex i to vertex i + 1.
  for (int i = 0; i <= sides; ++i) {
    const double a = kGeomTwoPi * i / sides;
    out->push_back(MathPt{circle.v[0] + r * std::cos(a), circle.v[1] + r * std::sin(a)});
  }
}

void CutGeom_PolygonSideBoxes(const std::vector<MathPt>& v, std::vector<CutBox>* sides,
                              std::vector<CutBox>* blocks) {
  sides->clear();
  blocks->clear();
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    const CutBox side = SideBox(v[i], v[i + 1]);
    sides->push_back(side);
    // Every kCutSideBlock sides a new block starts with an inverted box that the first union
    // replaces. This gives ceil(sides / kCutSideBlock) blocks, the count CutGeom_Crossings checks.
    if (i % kCutSideBlock == 0) blocks->push_back(CutBox{INFINITY, INFINITY, -INFINITY, -INFINITY});
    CutBox& b = blocks->back();
    // A side without a finite box makes its block one that is never passed over.
    const bool finite =
        std::isfinite(side.x1) && std::isfinite(side.y1) && std::isfinite(side.x2) && std::isfinite(side.y2);
    // Once a block is the whole plane it stays so, since later unions cannot shrink infinite
    // bounds.
    b = finite ? CutBox{std::min(b.x1, side.x1), std::min(b.y1, side.y1), std::max(b.x2, side.x2),
                        std::max(b.y2, side.y2)}
               : CutBox{-INFINITY, -INFINITY, INFINITY, INFINITY};
  }
}

void CutGeom_Crossings(const CutCurve& curve, const CutRegion& record, CutParamList* params,
                       const CutCrossAid* aid) {
  switch (record.type) {
    case kCutRegionRect: {
      const CutRect rect = RectOf(record);
      for (int k = 1; k <= 4; ++k) {
        MathPt a, b;
        Cut_RectEdge(k, &rect, &a, &b);
        CrossSegment(curve, a, b, params, aid);
      }
      return;
    }
    case kCutRegionEdge:
      CrossSegment(curve, MathPt{record.v[0], record.v[1]}, MathPt{record.v[2], record.v[3]}, params, aid);
      return;
    case kCutRegionCircle: {
      // The polygon is used only for contour and clothoid pieces with an aid polygon and a
      // positive finite radius; every other case crosses the exact circle.
      const bool polygonal = curve.kind == kCutPieceContour || curve.kind == kCutPieceClothoid;
      if (polygonal && aid && aid->polygon && record.v[2] > 0.0 && std::isfinite(record.v[2])) {
        const std::vector<MathPt>& v = *aid->polygon;
        // n + 1 vertices make n sides; an empty polygon adds nothing.
        const size_t count = v.empty() ? 0 : v.size() - 1;
        // Stored boxes are used only when both lists match the polygon's side and block counts;
        // otherwise each side's box is built on the spot.
        const bool boxed = aid->side_boxes && aid->block_boxes && aid->side_boxes->size() == count &&
                           aid->block_boxes->size() == (count + kCutSideBlock - 1) / kCutSideBlock;
        for (size_t i = 0; i < count; ++i) {
          // Without a piece box, no side is skipped.
          if (aid->piece_box) {
            if (boxed && i % kCutSideBlock == 0 &&
                !CutGeom_BoxesMeet((*aid->block_boxes)[i / kCutSideBlock], *aid->piece_box)) {
              // Together with the loop's increment this lands on the next block's first side: from
              // i 0, with blocks of 64, the next side tried is 64.
              i += kCutSideBlock - 1;  // no side of the block meets the piece
              continue;
            }
            const CutBox side = boxed ? (*aid->side_boxes)[i] : SideBox(v[i], v[i + 1]);
            if (!CutGeom_BoxesMeet(side, *aid->piece_box)) continue;
          }
          CrossSegment(curve, v[i], v[i + 1], params, aid);
        }
        return;
      }
      CutCross found[kCrossMax];
      const MathPt centre{record.v[0], record.v[1]};
      AddAll(found, Cut_CrossCircle(&curve, &centre, record.v[2], found, kCrossMax), params);
      return;
    }
    default:
      return;
  }
}

bool CutGeom_RayInside(const MathPt& point, const CutWorkStore& store, int group, double far) {
  // Groups number from 1; an out-of-range group or a non-finite point counts as outside.
  if (group < 1 || group > store.GroupCount()) return false;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  // Only crossings between the point and this end count, so far must reach past the group's
  // records.
  const MathPt end{point.x + far, point.y + far * kCutRaySin};
  const CutRegionGroup& g = store.Group(group);
  int count = 0;
  for (int n = g.first_record; n < g.first_record + g.record_count; ++n) {
    const CutRegion& r = store.Record(n);
    switch (r.type) {
      case kCutRegionRect: {
        const CutRect rect = RectOf(r);
        for (int k = 1; k <= 4; ++k) {
          MathPt a, b;
          Cut_RectEdge(k, &rect, &a, &b);
          count += EdgeCountsOnRay(point, end, a, b) ? 1 : 0;
        }
        break;
      }
      case kCutRegionEdge:
        count += EdgeCountsOnRay(point, end, MathPt{r.v[0], r.v[1]}, MathPt{r.v[2], r.v[3]}) ? 1 : 0;
        break;
      case kCutRegionCircle: {
        // The ray is crossed with the circle as a line piece, and each crossing counts once; from
        // a circle's centre the ray meets it once, so the centre lies inside.
        CutPiece ray{};
        CutPiece_Set(&ray, kCutPieceLine, CutLineGeom{point.x, point.y, end.x, end.y});
        CutCurve curve;
        Cut_SetPiece(&curve, &ray);
        CutCross found[2];
        const MathPt centre{r.v[0], r.v[1]};
        count += Cut_CrossCircle(&curve, &centre, r.v[2], found, 2);
        break;
      }
      default:
        break;
    }
  }
  return count % 2 == 1;
}

bool CutGeom_RecordBox(const CutRegion& r, CutBox* box) {
  switch (r.type) {
    case kCutRegionRect: {
      const CutRect rect = RectOf(r);
      // Starting from an inverted box, the four edges' ends give the extent whatever the order of
      // the corners.
      double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
      for (int k = 1; k <= 4; ++k) {
        MathPt a, b;
        Cut_RectEdge(k, &rect, &a, &b);
        x1 = std::min({x1, a.x, b.x});
        x2 = std::max({x2, a.x, b.x});
        y1 = std::min({y1, a.y, b.y});
        y2 = std::max({y2, a.y, b.y});
      }
      *box = Widened(x1, y1, x2, y2);
      break;
    }
    case kCutRegionEdge:
      *box = Widened(std::min(r.v[0], r.v[2]), std::min(r.v[1], r.v[3]), std::max(r.v[0], r.v[2]),
                     std::max(r.v[1], r.v[3]));
      break;
    case kCutRegionCircle: {
      // The absolute radius keeps a negative radius from giving an inverted box.
      const double rr = std::fabs(r.v[2]);
      *box = Widened(r.v[0] - rr, r.v[1] - rr, r.v[0] + rr, r.v[1] + rr);
      break;
    }
    default:
      return false;
  }
  // A box of NaN would skip everything: such a record is never skipped.
  return std::isfinite(box->x1) && std::isfinite(box->y1) && std::isfinite(box->x2) && std::isfinite(box->y2);
}

bool CutGeom_CurveBox(const CutCurve& cv, CutBox* box) {
  switch (cv.kind) {
    case kCutPieceLine: {
      const double x2 = cv.p0.x + cv.d.x, y2 = cv.p0.y + cv.d.y;
      *box = Widened(std::min(cv.p0.x, x2), std::min(cv.p0.y, y2), std::max(cv.p0.x, x2), std::max(cv.p0.y, y2));
      break;
    }
    case kCutPieceArc:
    case kCutPieceCircle: {
      // An arc takes the box of its whole circle, which is larger than the arc but always contains
      // it.
      const double r = std::fabs(cv.radius);
      *box = Widened(cv.centre.x - r, cv.centre.y - r, cv.centre.x + r, cv.centre.y + r);
      break;
    }
    case kCutPieceContour: {
      double x1, x2, y1, y2;
      // A contour piece's coordinates are cubics over [0, 1], so their extents bound the piece.
      CubicRange(cv.cx, &x1, &x2);
      CubicRange(cv.cy, &y1, &y2);
      *box = Widened(x1, y1, x2, y2);
      break;
    }
    default:
      // Clothoids and other kinds give no box, so none of their crossings are skipped.
      return false;
  }
  return std::isfinite(box->x1) && std::isfinite(box->y1) && std::isfinite(box->x2) && std::isfinite(box->y2);
}
