// Primitives into the drawing: extents, paper and scale, pens by colour and
// width, attributes (shared by equal values, at most 9999), elements, the
// frame and the header.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

#include "drawlib/paint.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "outside/xchgcad/dxf_clip.h"
#include "outside/xchgcad/dxf_internal.h"
#include "platform/kernel/ini.h"

namespace {

constexpr int kMaxAttrs = 9999;
// Points per polyline record: a longer polyline is split into several records, each one starting
// at the previous record's last point.
constexpr size_t kPolyPoints = 4095;

// Axis-aligned bounds that start inverted (x0 > x1), so empty() holds until the first finite point
// arrives; points with an infinite or NaN coordinate are ignored.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool empty() const { return x0 > x1; }
  void add(DxfP2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  void add(double x, double y) { add(DxfP2{x, y}); }
};

// Adds the arc from s through m to e: its three points, plus each of the circle's axis extremes
// (angles 0, 90, 180 and 270 degrees) that falls inside the swept part.
void AddArcBox(Box* b, DxfP2 s, DxfP2 m, DxfP2 e) {
  b->add(s), b->add(m), b->add(e);
  // The circle through the three points: its extreme points that lie on the arc.
  double ax = s.x, ay = s.y, bx = m.x, by = m.y, cx = e.x, cy = e.y;
  double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  // Nearly collinear points have no finite circle, so only the three points count.
  if (std::fabs(d) < 1e-12) return;
  // The circumcentre (ux, uy) comes from the three-point formula; r is its distance to s.
  double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
  double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
  double r = std::hypot(ax - ux, ay - uy);
  double a0 = std::atan2(ay - uy, ax - ux), am = std::atan2(by - uy, bx - ux), a1 = std::atan2(cy - uy, cx - ux);
  // Counter-clockwise from a0: is the middle before the end?
  bool ccw = Dxf_WrapAngle(am - a0) < Dxf_WrapAngle(a1 - a0);
  // An axis extreme at angle q lies on the arc when, measured from a0 in the arc's direction, it
  // comes no later than the end a1.
  for (int k = 0; k < 4; ++k) {
    double q = k * std::numbers::pi / 2;
    bool on = ccw ? Dxf_WrapAngle(q - a0) <= Dxf_WrapAngle(a1 - a0) : Dxf_WrapAngle(a0 - q) <= Dxf_WrapAngle(a0 - a1);
    if (on) b->add(ux + r * std::cos(q), uy + r * std::sin(q));
  }
}

// Segment kinds as read here: 4 is a circle with centre (v0, v1) and radius v2; 3 is an arc
// through three point pairs; any other kind is a straight piece from (v0, v1) to (v2, v3).
void AddSegBox(Box* b, const DxfSeg& s) {
  if (s.kind == 4) {
    b->add(s.v[0] - s.v[2], s.v[1] - s.v[2]);
    b->add(s.v[0] + s.v[2], s.v[1] + s.v[2]);
  } else if (s.kind == 3) {
    AddArcBox(b, {s.v[0], s.v[1]}, {s.v[2], s.v[3]}, {s.v[4], s.v[5]});
  } else {
    b->add(s.v[0], s.v[1]), b->add(s.v[2], s.v[3]);
  }
}

// Grows b by one primitive. Xlines add nothing, since they are unbounded until ResolveOne clips
// them. Splines are sampled at nine points per span rather than bounded exactly. Texts add the
// four corners of their length-by-height box.
void AddPrimBox(Box* b, const DxfPrim& p) {
  switch (p.kind) {
    case DxfPrimKind::kXline: return;
    case DxfPrimKind::kCircle: b->add(p.pts[0].x - p.r, p.pts[0].y - p.r), b->add(p.pts[0].x + p.r, p.pts[0].y + p.r); return;
    case DxfPrimKind::kArc: AddArcBox(b, p.pts[0], p.pts[1], p.pts[2]); return;
    case DxfPrimKind::kSpline:
      // Each pair of neighbouring nodes makes a cubic Bézier whose inner controls lie a third of
      // the tangent lengths along the nodes' angles.
      for (size_t i = 0; i + 1 < p.M().nodes.size(); ++i) {
        const DxfNode& a = p.M().nodes[i];
        const DxfNode& c = p.M().nodes[i + 1];
        DxfBezier z{DxfP2{a.x, a.y}, DxfP2{a.x + std::cos(a.angle) * a.out / 3, a.y + std::sin(a.angle) * a.out / 3},
                    DxfP2{c.x - std::cos(c.angle) * a.in / 3, c.y - std::sin(c.angle) * a.in / 3}, DxfP2{c.x, c.y}};
        for (int k = 0; k <= 8; ++k) b->add(Dxf_BezierAt(z, k / 8.0));
      }
      return;
    case DxfPrimKind::kText: {
      DxfP2 u{std::cos(p.M().angle), std::sin(p.M().angle)};
      double ca = p.M().char_angle;
      DxfP2 up{-std::sin(p.M().angle + ca) * (ca != 0 ? -1 : 1), std::cos(p.M().angle + ca) * (ca != 0 ? -1 : 1)};
      // With no character angle, up is the base direction turned 90 degrees counterclockwise.
      if (ca == 0) up = {-u.y, u.x};
      DxfP2 s = p.pts[0], e{s.x + u.x * p.M().length, s.y + u.y * p.M().length};
      b->add(s), b->add(e);
      b->add(s.x + up.x * p.M().height, s.y + up.y * p.M().height), b->add(e.x + up.x * p.M().height, e.y + up.y * p.M().height);
      return;
    }
    case DxfPrimKind::kFill:
      for (const DxfSeg& s : p.M().outline) AddSegBox(b, s);
      return;
    default:
      for (const DxfP2& q : p.pts) b->add(q);
  }
}

// Clips the line p + t d to the box (t >= 0 only for rays).
bool ClipLine(DxfP2 p, DxfP2 d, bool ray, const Box& b, DxfP2* a, DxfP2* e) {
  // The far point is passed as p + d, so the clip parameter is measured in units of d; a lower
  // bound of -1e300 leaves an xline unbounded both ways.
  return Dxf_ClipSegment({b.x0, b.y0, b.x1, b.y1}, p, {p.x + d.x, p.y + d.y}, a, e, ray ? 0 : -1e300, 1e300);
}

// Gives the mark kind for a $PDMODE value that has a direct mark form. A result of 0 means
// ResolveOne draws the mode from lines and circles instead.
int MarkKindOf(int pdmode) {
  switch (pdmode) {
    case 2: return 15;
    case 33: return 2;
    case 32: return 3;
    case 34: return 6;
    case 64: return 10;
    case 66: return 11;
    case 67: return 12;
    default: return 0;
  }
}

// Runs one conversion. Run finds the extents, resolves deferred primitives, fixes the scale and
// offset, and builds pens, layers and faces. It then writes each primitive through Element; the
// Attr, PenOf, LineAttr and FaceAttr caches let equal styles share one registered attribute.
class Writer {
 public:
  Writer(const DxfDocument& doc, DxfCollectResult& col, const DxfConvertOptions& opt, DrawDbDrawing* d, DxfReport* rep)
      : doc_(doc), col_(col), opt_(opt), d_(*d), rep_(*rep) {}

  int Run(std::string* tail);

 private:
  // Drawing coordinates are the file's point scaled by s_ and shifted by (tx_, ty_); they are
  // valid only after Run has set these.
  DxfP2 Map(DxfP2 p) const { return {p.x * s_ + tx_, p.y * s_ + ty_}; }
  // Xlines clipped to the extents, points by $PDMODE and $PDSIZE; `all`
  // grows by what they draw.
  void ResolveDeferred(const Box& box, Box* all);
  void ResolveOne(DxfPrim& p, const Box& box, std::vector<DxfPrim>* extra);
  int16_t Attr(DrawDbAttrClass cls, int16_t v1, int16_t v2, double a = 0, double b = 0, double c = 0);
  int16_t PenOf(const DxfStyle2& st);
  int16_t LineAttr(const DxfStyle2& st);
  // The face attribute of a fill, found once per colour and pattern.
  int16_t FaceAttr(const DxfPrim& p);
  int16_t FaceAttrOf(const DxfPrim& p);
  using FaceKey = std::tuple<uint32_t, int, int, double, double>;
  std::map<FaceKey, int16_t> faces_;
  // Once failed_ is set, every later append is refused, so Run stops at the first refused element.
  bool Append(DrawDbBytes&& r, int32_t* n = nullptr);
  void Element(const DxfPrim& p);
  // Element n's dash table when its line type has one (lines and polylines).
  void Dashes(int32_t n, const DxfStyle2& st);

  const DxfDocument& doc_;
  DxfCollectResult& col_;
  const DxfConvertOptions& opt_;
  DrawDbDrawing& d_;
  DxfReport& rep_;
  double s_ = 1, tx_ = 0, ty_ = 0;
  // The key is (true-colour flag, colour, width in 0.001 mm); the value is the pen number Run
  // assigns in key order.
  std::map<std::tuple<int, uint32_t, int64_t>, int16_t> pens_;
  int attr_count_ = 0;
  int64_t attr_substituted_ = 0;
  // Paint-table entries whose paint pen has already been set; the first fill that maps to an entry
  // sets the pen's colour.
  std::set<int> paint_set_;
  using AttrKey = std::tuple<int, int16_t, int16_t, std::array<uint8_t, 24>>;
  // The key holds the class, v1, v2 and the raw bytes of the three doubles, so values that differ
  // in any bit get separate attributes.
  std::map<AttrKey, int16_t> attr_cache_;
  DxfStyle2 last_line_style_;  // the style LineAttr gave last_line_attr_ for (0: none yet)
  int16_t last_line_attr_ = 0;
  bool failed_ = false;
};

// Returns an attribute number by one of three routes: the cached number for an exact key; a newly
// registered one while under kMaxAttrs; otherwise the nearest existing attribute of the class.
// Only `a` is rounded; b and c are keyed as given.
int16_t Writer::Attr(DrawDbAttrClass cls, int16_t v1, int16_t v2, double a, double b, double c) {
  a = std::round(a * 1000) / 1000;  // lengths to 0.001 mm, so near-equal values share
  double data[3] = {a, b, c};
  uint8_t bytes[24];
  std::memcpy(bytes, data, 24);
  AttrKey key{static_cast<int>(cls), v1, v2, {}};
  std::memcpy(std::get<3>(key).data(), bytes, 24);
  auto found = attr_cache_.find(key);
  if (found != attr_cache_.end()) return found->second;
  // A registration that returns 0 or less is treated like a full table and falls through to
  // substitution.
  if (attr_count_ < kMaxAttrs) {
    int16_t n = DrawDb_RegisterAttr(&d_, cls, v1, v2, bytes);
    if (n > 0) {
      ++attr_count_;
      attr_cache_.emplace(key, n);
      return n;
    }
  }
  // The display list holds 9999 attributes: the nearest one of the class stands in.
  ++attr_substituted_;
  // A v1 mismatch weighs 1e12 and a v2 mismatch 1e9, so the pen outranks the second value, which
  // outranks any length difference. With no attribute of the class, 0 is returned.
  int16_t best = 0;
  double best_d = 1e300;
  for (const auto& [n, at] : d_.attrs) {
    if (at.cls != cls) continue;
    double v[3];
    std::memcpy(v, at.data, 24);
    double dist = (at.v1 != v1 ? 1e12 : 0) + (at.v2 != v2 ? 1e9 : 0) + std::fabs(v[0] - a) + std::fabs(v[1] - b) + std::fabs(v[2] - c);
    if (dist < best_d) best_d = dist, best = n;
  }
  return best;
}

// The width is the larger of the line weight and the constant polyline width scaled to the
// drawing: weight 0.25 with width 0.35 at scale 2 gives 0.7 mm, key 700. A key Run did not
// register falls back to pen 1.
int16_t Writer::PenOf(const DxfStyle2& st) {
  double w = std::max(st.weight_mm, st.const_width * s_);
  auto it = pens_.find({st.true_color ? 1 : 0, st.color, std::llround(w * 1000)});
  return it == pens_.end() ? 1 : it->second;
}

int16_t Writer::LineAttr(const DxfStyle2& st) {
  // Neighbouring elements mostly share their style: the pen and attribute
  // lookups run once for a run of them.
  if (last_line_attr_ > 0 && st.line == last_line_style_.line && st.lt_scale == last_line_style_.lt_scale &&
      st.true_color == last_line_style_.true_color && st.color == last_line_style_.color &&
      st.weight_mm == last_line_style_.weight_mm && st.const_width == last_line_style_.const_width)
    return last_line_attr_;
  // Kind 1 passes only b, scaled. Kind 6 passes no lengths, because its dashes go to each element
  // through Dashes. Other kinds pass a, b and c scaled by the line-type scale times s_.
  const DxfLineClass& lc = col_.lines[static_cast<size_t>(st.line)];
  const double k = st.lt_scale * s_;
  const int64_t substituted = attr_substituted_;
  int16_t n;
  if (lc.kind == 1) n = Attr(kAttrLine, PenOf(st), 1, 0, lc.b * k, 0);
  else if (lc.kind == 6) n = Attr(kAttrLine, PenOf(st), 6);
  else n = Attr(kAttrLine, PenOf(st), static_cast<int16_t>(lc.kind), lc.a * k, lc.b * k, lc.c * k);
  // A stand-in is counted per element: only a registered attribute is kept.
  last_line_style_ = st;
  last_line_attr_ = attr_substituted_ == substituted ? n : 0;
  return n;
}

int16_t Writer::FaceAttr(const DxfPrim& p) {
  // Fills that differ only in layer or outline share one attribute through this key.
  const FaceKey key{p.M().fill_rgb, p.M().pattern, p.M().mark, p.M().angle, p.M().size};
  auto known = faces_.find(key);
  if (known != faces_.end()) return known->second;
  const int16_t attr = FaceAttrOf(p);
  faces_.emplace(key, attr);
  return attr;
}

int16_t Writer::FaceAttrOf(const DxfPrim& p) {
  // Paint colour: the nearest entry of the suite's table; its paint pen holds the exact colour.
  int r = (p.M().fill_rgb >> 16) & 255, g = (p.M().fill_rgb >> 8) & 255, b = p.M().fill_rgb & 255;
  int best = 0;
  long best_d = -1;
  for (int n = 0; n < kPaintColours; ++n) {
    uint8_t cr, cg, cb;
    if (!VekDev_Read_HPCPAINT_RGB(n, &cr, &cg, &cb)) continue;
    // This is the squared RGB distance; on a tie the earlier entry wins. Entries the table cannot
    // read are skipped, and if none can be read entry 0 is used.
    long dist = (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
    if (best_d < 0 || dist < best_d) best_d = dist, best = n;
  }
  // Only the first fill mapped to an entry sets its pen, so a later fill with another exact colour
  // on the same entry shows the first colour.
  if (paint_set_.insert(best).second)
    DrawDb_SetPen(&d_, true, static_cast<int16_t>(best), static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                  static_cast<uint8_t>(b), 0, 0, 0);
  // Pattern: solid fills the density-100 record; hatches the nearest record of their kind.
  int pattern = 0;
  double best_score = 1e300;
  for (int n = 1; n <= kPPatternMax; ++n) {
    int kind = 0, density = 0;
    double angle = 0, pitch = 0, width = 0;
    PPattern_Get(n, &kind, &density, &angle, &pitch, &width);
    // A negative pattern is a solid fill: it takes the first kind-1 record with density 100, and
    // pattern stays 0 if there is none.
    if (p.M().pattern < 0) {
      if (kind == 1 && density == 100) {
        pattern = n;
        break;
      }
      continue;
    }
    if (kind != p.M().mark) continue;
    // Both angles fold into [0, 180) degrees, since a hatch repeats every 180: 225 becomes 45, and
    // -30 becomes 150. The record's angle is in radians.
    double want = std::fmod(std::fmod(p.M().angle, 180) + 180, 180);
    double have = std::fmod(std::fmod(angle * 180 / std::numbers::pi, 180) + 180, 180);
    double da = std::fabs(want - have);
    // The difference wraps around, so 170 against 5 counts as 15.
    da = std::min(da, 180 - da);
    // At 1e6 per degree, pitch only separates records of equal angle; it is compared in drawing
    // units, that is size times s_.
    double score = da * 1e6 + std::fabs(pitch - p.M().size * s_);
    if (score < best_score) best_score = score, pattern = n;
  }
  return Attr(kAttrFace, static_cast<int16_t>(best), static_cast<int16_t>(pattern));
}

bool Writer::Append(DrawDbBytes&& r, int32_t* n) {
  if (failed_) return false;
  // The limit is opt_.max_elements counted on the drawing; Run turns the refusal into kDxfLimit.
  if (static_cast<int64_t>(DrawDb_ElementCount(d_)) >= opt_.max_elements) {
    failed_ = true;
    return false;
  }
  int32_t e = DrawDb_Append(&d_, std::move(r));
  if (e == 0) {
    failed_ = true;
    return false;
  }
  if (n) *n = e;
  return true;
}

// Xlines and PDMODE points are resolved after the extents of everything else, so xlines clip to
// the drawn area and relative point sizes use its height. The primitives ResolveOne creates are
// appended only after the loop, which keeps the range-for's iterators valid.
void Writer::ResolveDeferred(const Box& box, Box* all) {
  std::vector<DxfPrim> extra;
  for (DxfPrim& p : col_.prims) {
    if (p.kind != DxfPrimKind::kXline && p.kind != DxfPrimKind::kPdPoint) continue;
    ResolveOne(p, box, &extra);
    if (!p.pts.empty()) AddPrimBox(all, p);
  }
  for (DxfPrim& q : extra) {
    AddPrimBox(all, q);
    col_.prims.push_back(std::move(q));
  }
}

void Writer::ResolveOne(DxfPrim& p, const Box& box, std::vector<DxfPrim>* extra_out) {
  std::vector<DxfPrim>& extra = *extra_out;
  // The extents' height is the base for relative point sizes; it is 0 with no extents.
  const double eh = box.empty() ? 0 : box.y1 - box.y0;
  if (p.kind == DxfPrimKind::kXline) {
    DxfP2 a, e;
    // An xline with no extents, or one missing the box, loses its points and draws nothing;
    // p.closed selects ray clipping from t = 0.
    if (box.empty() || !ClipLine(p.pts[0], p.M().dir, p.closed, box, &a, &e)) {
      p.pts.clear();
      return;
    }
    p.kind = DxfPrimKind::kLine;
    p.pts = {a, e};
  } else if (p.kind == DxfPrimKind::kPdPoint) {
    // A positive size is absolute. A negative size is a percentage of the extents' height, so -10
    // with height 200 gives 20; zero gives 5 percent of the height.
    double size = p.M().size > 0 ? p.M().size : p.M().size < 0 ? -p.M().size / 100 * eh : 0.05 * eh;
    const int mode = p.M().mark;
    const DxfP2 c = p.pts[0];
    if (mode == 0) {
      p.kind = DxfPrimKind::kPoint;
      return;
    }
    if (int mk = MarkKindOf(mode)) {
      p.kind = DxfPrimKind::kMark;
      p.M().mark = mk;
      p.M().size = size;
      return;
    }
    // Other modes drawn as the lines and circles they show.
    const double h = size / 2;
    auto line = [&](DxfP2 a, DxfP2 b) {
      DxfPrim q;
      q.kind = DxfPrimKind::kLine;
      q.st = p.st;
      q.pts = {a, b};
      extra.push_back(std::move(q));
    };
    // The low three bits pick the figure: 0 a dot, 2 a cross, 3 an x, 4 a tick of half the size
    // upward, and 1 nothing. Bit 32 adds a circle of radius size/2, and bit 64 adds a square of
    // side size.
    switch (mode & 7) {
      case 0: {
        DxfPrim q;
        q.kind = DxfPrimKind::kPoint;
        q.st = p.st;
        q.pts = {c};
        extra.push_back(std::move(q));
        break;
      }
      case 2: line({c.x - h, c.y}, {c.x + h, c.y}), line({c.x, c.y - h}, {c.x, c.y + h}); break;
      case 3: line({c.x - h, c.y - h}, {c.x + h, c.y + h}), line({c.x - h, c.y + h}, {c.x + h, c.y - h}); break;
      case 4: line(c, {c.x, c.y + h}); break;
      default: break;
    }
    if (mode & 32) {
      DxfPrim q;
      q.kind = DxfPrimKind::kCircle;
      q.st = p.st;
      q.pts = {c};
      q.r = h;
      extra.push_back(std::move(q));
    }
    if (mode & 64) {
      DxfPrim q;
      q.kind = DxfPrimKind::kPoly;
      q.st = p.st;
      q.pts = {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}, {c.x - h, c.y - h}};
      extra.push_back(std::move(q));
    }
    // p keeps kind kPdPoint, which Element does not write; with no points it also adds nothing to
    // the extents in ResolveDeferred.
    p.pts.clear();
  }
}

// At most 10 values are stored. A negative entry is written as 0.1; every other entry is scaled by
// the line-type scale and s_.
void Writer::Dashes(int32_t n, const DxfStyle2& st) {
  const DxfLineClass& lc = col_.lines[static_cast<size_t>(st.line)];
  if (lc.kind != 6) return;
  float v[10] = {};
  for (size_t i = 0; i < lc.dashes.size() && i < 10; ++i)
    v[i] = static_cast<float>(lc.dashes[i] < 0 ? 0.1 : lc.dashes[i] * st.lt_scale * s_);
  DrawDb_SetDash(&d_, n, static_cast<int16_t>(lc.dashes.size()), v);
}

// Writes one record: kind number, layer, coord 1, attribute and byte size, then the mapped
// coordinates. Lengths such as radius, text length and tangent lengths are multiplied by s_, while
// angles pass through unchanged.
void Writer::Element(const DxfPrim& p) {
  using RB = DrawDbRecordBuilder;
  const int16_t layer = static_cast<int16_t>(p.st.layer);
  switch (p.kind) {
    case DxfPrimKind::kLine: {
      if (p.pts.size() < 2) return;
      DxfP2 a = Map(p.pts[0]), b = Map(p.pts[1]);
      int32_t n = 0;
      // Dashes runs only for a written record, since it needs the new element's number n.
      if (Append(RB(2, layer, 1, LineAttr(p.st), 40).F64(a.x).F64(a.y).F64(b.x).F64(b.y).Take(), &n)) Dashes(n, p.st);
      return;
    }
    case DxfPrimKind::kArc: {
      DxfP2 a = Map(p.pts[0]), m = Map(p.pts[1]), b = Map(p.pts[2]);
      Append(RB(3, layer, 1, LineAttr(p.st), 56).F64(a.x).F64(a.y).F64(m.x).F64(m.y).F64(b.x).F64(b.y).Take());
      return;
    }
    case DxfPrimKind::kCircle: {
      DxfP2 c = Map(p.pts[0]);
      Append(RB(4, layer, 1, LineAttr(p.st), 32).F64(c.x).F64(c.y).F64(p.r * s_).Take());
      return;
    }
    case DxfPrimKind::kPoly:
    case DxfPrimKind::kLeader: {
      if (p.pts.size() < 2) return;
      const bool leader = p.kind == DxfPrimKind::kLeader;
      const int16_t la = LineAttr(p.st);
      const int16_t arrow = leader ? Attr(kAttrArrow, 14, 1, p.M().size * s_) : 0;
      // For example, 5000 points give records holding points 0..4094 and 4094..4999. Only a
      // leader's first record takes kind 10 and carries the arrow attribute.
      for (size_t at = 0; at + 1 < p.pts.size();) {
        size_t end = std::min(p.pts.size(), at + kPolyPoints);
        RB r(leader && at == 0 ? 10 : 6, layer, 1, la, 10 + 16 * (end - at));
        r.I16(leader && at == 0 ? arrow : 0);
        for (size_t i = at; i < end; ++i) {
          DxfP2 q = Map(p.pts[i]);
          r.F64(q.x).F64(q.y);
        }
        int32_t n = 0;
        if (!Append(r.Take(), &n)) return;
        Dashes(n, p.st);
        at = end - 1;  // the joint is repeated
      }
      return;
    }
    case DxfPrimKind::kSpline: {
      if (p.M().nodes.size() < 2) return;
      // The size is 8 bytes plus 32 per node: x, y and angle as doubles, and out and in as floats
      // scaled to the drawing.
      RB r(17, layer, 1, LineAttr(p.st), 8 + 32 * p.M().nodes.size());
      for (const DxfNode& n : p.M().nodes) {
        DxfP2 q = Map({n.x, n.y});
        r.F64(q.x).F64(q.y).F64(n.angle).F32(static_cast<float>(n.out * s_)).F32(static_cast<float>(n.in * s_));
      }
      Append(r.Take());
      return;
    }
    case DxfPrimKind::kText: {
      // The text attribute is keyed by pen, font and scaled height; the end b lies the scaled
      // length along the base angle.
      const int16_t ta = Attr(kAttrText, PenOf(p.st), static_cast<int16_t>(p.M().font), p.M().height * s_);
      DxfP2 a = Map(p.pts[0]);
      DxfP2 b{a.x + std::cos(p.M().angle) * p.M().length * s_, a.y + std::sin(p.M().angle) * p.M().length * s_};
      int32_t n = 0;
      if (!Append(RB(7, layer, 1, ta, 50 + p.M().text.size()).F64(a.x).F64(a.y).F64(b.x).F64(b.y).F64(p.M().char_angle).Text(p.M().text).Take(), &n))
        return;
      // The width ratio and italic flag are stored only for texts marked ext.
      if (p.M().ext) DrawDb_SetExtValue(&d_, n, p.M().ratio, p.M().italic ? 1 : 0, 0, 0);
      return;
    }
    case DxfPrimKind::kPoint: {
      if (p.pts.empty()) return;
      DxfP2 a = Map(p.pts[0]);
      Append(RB(1, layer, 1, Attr(kAttrPoint, PenOf(p.st), 0)).F64(a.x).F64(a.y).Take());
      return;
    }
    case DxfPrimKind::kMark: {
      DxfP2 a = Map(p.pts[0]);
      Append(RB(9, layer, 1, Attr(kAttrMark, PenOf(p.st), static_cast<int16_t>(p.M().mark), p.M().size * s_)).F64(a.x).F64(a.y).Take());
      return;
    }
    case DxfPrimKind::kFill: {
      // Packs one segment into 50 bytes: a 2-byte kind, then six doubles. A circle maps its centre
      // and scales its radius; other kinds map three point pairs, and kind 2 zeroes the third.
      auto seg = [&](const DxfSeg& s) {
        std::array<uint8_t, 50> b{};
        DxfSeg m = s;
        if (s.kind == 4) {
          DxfP2 c = Map({s.v[0], s.v[1]});
          m.v[0] = c.x, m.v[1] = c.y, m.v[2] = s.v[2] * s_;
        } else {
          for (int k = 0; k < 6; k += 2) {
            DxfP2 q = Map({s.v[k], s.v[k + 1]});
            m.v[k] = q.x, m.v[k + 1] = q.y;
          }
          if (s.kind == 2) m.v[4] = m.v[5] = 0;
        }
        std::memcpy(b.data(), &m.kind, 2);
        std::memcpy(b.data() + 2, m.v, 48);
        return b;
      };
      RB r(16, layer, 1, LineAttr(p.st), 60 + 50 * p.M().outline.size());
      // The face attribute and fixed values precede the segments, filling the record's 60-byte
      // fixed part.
      r.I16(FaceAttr(p)).I16(4).F64(0).F64(0).F64(0).Zeros(24);
      for (const DxfSeg& s : p.M().outline) r.Raw(seg(s).data(), 50);
      int32_t n = 0;
      if (!Append(r.Take(), &n)) return;
      // Holes are attached by element number after the record exists; a hole with no segments is
      // dropped.
      if (!p.M().holes.empty()) {
        std::vector<DrawDbHole> holes;
        for (const auto& h : p.M().holes) {
          DrawDbHole hole;
          for (const DxfSeg& s : h) hole.segments.push_back(seg(s));
          if (!hole.segments.empty()) holes.push_back(std::move(hole));
        }
        DrawDb_SetHoles(&d_, n, holes);
      }
      return;
    }
    default: return;
  }
}

// Gives up to six significant digits for the summary text.
std::string Fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

int Writer::Run(std::string* tail) {
  // A PDMODE point adds only its position, because its drawn size depends on these extents.
  Box box;
  for (const DxfPrim& p : col_.prims)
    if (p.kind != DxfPrimKind::kPdPoint) AddPrimBox(&box, p);
    else box.add(p.pts[0]);
  // all also grows by what the resolved xlines and points draw.
  Box all = box;
  ResolveDeferred(box, &all);
  if (all.empty()) return kDxfNothing;
  const double ew = all.x1 - all.x0, eh = all.y1 - all.y0;
  double pw = 0, ph = 0;
  if (opt_.has_paper) {
    pw = opt_.paper_w, ph = opt_.paper_h;
    // Orientation 2 forces landscape, 1 portrait, and 0 picks from the extents' shape; 3 keeps the
    // paper as given. Otherwise the paper's sides swap to match.
    const bool landscape = opt_.orient == 2 || (opt_.orient == 0 && ew >= eh);
    if (opt_.orient != 3 && (landscape != (pw >= ph))) std::swap(pw, ph);
  }
  if (opt_.has_scale) s_ = opt_.scale;
  else if (opt_.has_paper) {
    // Fit scale: paper 420 x 297 with extents 840 x 297 gives min(0.5, 1) = 0.5. Extents with
    // neither width nor height leave 1e300, which is reset to 1; with neither paper nor scale, s_
    // stays 1.
    double sx = ew > 0 ? pw / ew : 1e300, sy = eh > 0 ? ph / eh : 1e300;
    s_ = std::min(sx, sy);
    if (!(s_ < 1e300)) s_ = 1;
  }
  double fx0, fy0, fx1, fy1;
  // With an origin, that point lands on the paper's corner; without one, the extents are centred
  // on the paper. Without paper the frame is the scaled extents and no shift applies.
  if (opt_.has_paper && opt_.has_origin) {
    tx_ = -s_ * opt_.origin_x;
    ty_ = -s_ * opt_.origin_y;
    fx0 = 0, fy0 = 0, fx1 = pw, fy1 = ph;
  } else if (opt_.has_paper) {
    tx_ = pw / 2 - s_ * (all.x0 + all.x1) / 2;
    ty_ = ph / 2 - s_ * (all.y0 + all.y1) / 2;
    fx0 = 0, fy0 = 0, fx1 = pw, fy1 = ph;
  } else {
    fx0 = all.x0 * s_, fy0 = all.y0 * s_, fx1 = all.x1 * s_, fy1 = all.y1 * s_;
  }
  // Pens: ACI colours ascending, then true colours by RGB, each by width.
  for (const DxfPrim& p : col_.prims) {
    // This is the same width rule as PenOf, so its lookups find these keys.
    double w = std::max(p.st.weight_mm, p.st.const_width * s_);
    pens_.try_emplace(std::make_tuple(p.st.true_color ? 1 : 0, p.st.color, std::llround(w * 1000)), 0);
  }
  int16_t pen = 0;
  for (auto& [key, n] : pens_) {
    n = ++pen;
    // ACI colours go through Dxf_AciRgb; the width returns to millimetres from the 0.001-mm key.
    uint32_t rgb = std::get<0>(key) ? std::get<1>(key) : Dxf_AciRgb(static_cast<int>(std::get<1>(key)));
    DrawDb_SetPen(&d_, false, n, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                  std::get<2>(key) / 1000.0, 0, 0);
  }
  // The paint and pattern tables that FaceAttrOf reads are loaded before any element is written.
  VekDev_Read_HPCPAINT();
  PPattern_Load();
  // Layer n is index + 1. Its name is cut to 16 bytes on a CP932 boundary, and a longer name is
  // also stored, up to 256 bytes, as an extended entry.
  for (size_t i = 0; i < col_.layer_names.size(); ++i) {
    const std::string& name = col_.layer_names[i];
    const int16_t n = static_cast<int16_t>(i + 1);
    DrawDb_DefineLayer(&d_, n, Dxf_CutCp932(name, 16), nullptr, 0);
    if (name.size() > 16) {
      const uint8_t zero[3] = {0, 0, 0};
      DrawDb_DefineLayerPlus(&d_, n, Dxf_CutCp932(name, 256), zero, 0, 0);
    }
  }
  for (const auto& [n, face] : col_.truetype_faces) DrawDb_SetFace(&d_, static_cast<int16_t>(n), face);
  d_.records.reserve(col_.prims.size());
  uint64_t done = 0;
  for (const DxfPrim& p : col_.prims) {
    if (failed_) break;
    // Progress is reported every 4096 primitives.
    if (opt_.progress && (++done & 4095) == 0) opt_.progress("writing elements", done, col_.prims.size());
    Element(p);
  }
  if (failed_) return kDxfLimit;
  // One rectangle in the frame, rectangle B and the extents every reader takes.
  DrawDb_SetFrame(&d_, fx0, fy0, fx1, fy1);
  const double rect[4] = {fx0, fy0, fx1, fy1};
  std::memcpy(d_.items.rect_b, rect, sizeof rect);
  // Header doubles at offsets 82, 90, 98 and 106 repeat the frame.
  DrawDb_SetHeaderF64(&d_, 82, fx0);
  DrawDb_SetHeaderF64(&d_, 90, fy0);
  DrawDb_SetHeaderF64(&d_, 98, fx1);
  DrawDb_SetHeaderF64(&d_, 106, fy1);
  // The drawing kind comes from key KIND in section "9" of DRAWKIND.INI in the suite directory,
  // defaulting to GENERAL. It is padded with spaces into the header's 16-byte field at offset 54,
  // with no terminator.
  char vek[260] = {};
  char kind[64] = {};
  VekIni_GetVekDir(vek);
  GetPrivateProfileString("9", "KIND", "GENERAL", kind, sizeof kind, (std::string(vek) + "\\DRAWKIND.INI").c_str());
  char field[16];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, kind, std::min<size_t>(std::strlen(kind), sizeof field));
  std::memcpy(d_.header.data() + 54, field, sizeof field);
  if (attr_substituted_ > 0)
    rep_.warnings.push_back(std::to_string(attr_substituted_) +
                            " elements take the nearest attribute: the display list holds 9999");
  rep_.elements_written = DrawDb_ElementCount(d_);
  *tail = std::to_string(col_.layer_names.size()) + " layers, " + std::to_string(pens_.size()) + " pens, paper " +
          Fixed(fx1 - fx0) + " x " + Fixed(fy1 - fy0) + ", scale " + Fixed(s_);
  (void)doc_;
  return kDxfDone;
}

}  // namespace

// Uses one Writer per call. It returns kDxfNothing when nothing has extents, kDxfLimit when an
// element is refused, and otherwise kDxfDone; summary_tail is set only on kDxfDone.
int Dxf_Write(const DxfDocument& doc, DxfCollectResult& col, const DxfConvertOptions& opt, DrawDbDrawing* d,
              DxfReport* report, std::string* summary_tail) {
  Writer w(doc, col, opt, d, report);
  return w.Run(summary_tail);
}
