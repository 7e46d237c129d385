// Entities into primitives: block expansion, layers, colours, weights and
// line types resolved, geometry taken from each entity's coordinate system
// to millimetres on the XY plane.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "drawlib/font_table.h"
#include "outside/xchgcad/dxf_collect_internal.h"

namespace {

// Depth past which nested expansion stops. Expand and TreeCount both compare against it, so the
// cost estimate and the actual walk cut the block tree at the same level.
constexpr int kMaxDepth = 64;
// Highest layer number handed out. LayerNumber maps every further new name onto this number.
constexpr int kMaxLayers = 999;

// Entity kinds by type name, found once per entity without hashing the name: the dispatch below
// runs for every entity of every block copy, where a chain of name
// comparisons costs as much as some conversions.
enum class Kind {
  // kNone marks names that are walked but neither drawn nor counted as skipped. kUnknown marks
  // names missing from the table, and Entity tallies those by type name. Several names share one
  // kind (ARC and CIRCLE, TEXT and ATTRIB and ATTDEF), and Entity tells them apart again by name
  // where drawing differs.
  kUnknown, kNone, kInsert, kDimension, kLine, kArcOrCircle, kEllipse, kLwPolyline, kPolyline, kSpline, kPoint,
  kSolid, kFace, kHatch, kText, kMtext, kLeader, kMultiLeader, kXline
};

// A linear, case-sensitive scan of a fixed table, so "line" in lower case comes back as kUnknown.
Kind KindOf(const std::string& type) {
  struct Name {
    std::string_view name;
    Kind kind;
  };
  static constexpr Name kKinds[] = {
      {"LINE", Kind::kLine}, {"ARC", Kind::kArcOrCircle}, {"CIRCLE", Kind::kArcOrCircle},
      {"LWPOLYLINE", Kind::kLwPolyline}, {"TEXT", Kind::kText}, {"MTEXT", Kind::kMtext}, {"INSERT", Kind::kInsert},
      {"HATCH", Kind::kHatch}, {"POLYLINE", Kind::kPolyline}, {"SPLINE", Kind::kSpline}, {"ELLIPSE", Kind::kEllipse},
      {"DIMENSION", Kind::kDimension}, {"ATTRIB", Kind::kText}, {"ATTDEF", Kind::kText}, {"SEQEND", Kind::kNone},
      {"POINT", Kind::kPoint}, {"SOLID", Kind::kSolid}, {"TRACE", Kind::kSolid}, {"3DFACE", Kind::kFace},
      {"MINSERT", Kind::kInsert}, {"ARC_DIMENSION", Kind::kDimension},
      {"LARGE_RADIAL_DIMENSION", Kind::kDimension}, {"VIEWPORT", Kind::kNone}, {"ENDBLK", Kind::kNone},
      {"HELIX", Kind::kSpline}, {"LEADER", Kind::kLeader}, {"MULTILEADER", Kind::kMultiLeader},
      {"MLEADER", Kind::kMultiLeader}, {"XLINE", Kind::kXline}, {"RAY", Kind::kXline}};
  // Length and first letter rule out nearly every name before a comparison;
  // the common kinds come first.
  const std::string_view t(type);
  // The empty check must come first, because the loop below reads t[0].
  if (t.empty()) return Kind::kUnknown;
  for (const Name& n : kKinds)
    if (n.name.size() == t.size() && n.name[0] == t[0] && n.name == t) return n.kind;
  return Kind::kUnknown;
}

}  // namespace

// Order matters here. Layer numbers are handed out first, so "0" gets 1 and table layers follow in
// table order. Then slot 0 of out_.lines is reserved so that LineIndex can return 0 for continuous
// lines. Finally a stroke font is picked for shx_font_.
DxfCollector::DxfCollector(const DxfDocument& doc, DxfTextContext* tc, const DxfConvertOptions& opt, double units,
                           DxfCollectResult* out, DxfReport* report)
    : doc_(doc), tc_(tc), opt_(opt), units_(units), out_(*out), report_(*report) {
  // Layer "0" is layer 1; the table's others follow in order.
  LayerNumber("0");
  // Names differing only in case get the number given first, because LayerNumber looks names up by
  // their upper-cased key.
  for (const DxfLayer& l : doc_.layers) LayerNumber(l.name);
  // Line type 0: continuous.
  out_.lines.push_back(DxfLineClass{});
  // The stroke font: the lowest half-width number below 100 drawn by a stroke kind.
  FontTbl_Load();
  // Scans font numbers 0 to 99. If none qualifies, shx_font_ keeps the value it had before this
  // loop.
  for (int n = 0; n < 100; ++n) {
    uint8_t half = 0;
    // A font qualifies when FontTbl_Find returns 0 and reports half width 1, and its class is 10
    // to 12. The loop breaks at the first match, so the lowest qualifying number wins.
    if (FontTbl_Find(n, &half, nullptr, nullptr) == 0 && half == 1) {
      int cls = FontTbl_Class(n);
      if (cls >= 10 && cls <= 12) {
        shx_font_ = n;
        break;
      }
    }
  }
}

// Each distinct message text reaches the report once, however many entities trigger it. warned_
// holds the texts already sent.
void DxfCollector::Warn(const std::string& w) {
  if (warned_.insert(w).second) report_.warnings.push_back(w);
}

// Layer numbers are keyed by the upper-cased name, so "Wall" and "WALL" share one number. The
// first spelling met is the one stored, converted to CP932, in layer_names. Number n corresponds
// to layer_names[n - 1].
int DxfCollector::LayerNumber(const std::string& raw) {
  std::string key = Dxf_Upper(raw);
  auto it = layers_.find(key);
  if (it != layers_.end()) return it->second;
  // With 998 names stored, the next new name gets 999. With 999 stored, the next would be 1000; it
  // is mapped to 999 instead and never added to layer_names.
  int n = static_cast<int>(out_.layer_names.size()) + 1;
  if (n > kMaxLayers) {
    Warn("more than 999 layers: the others are drawn on layer 999");
    // The overflow mapping is cached, so later lookups of the same name return 999 straight from
    // layers_.
    layers_.emplace(key, kMaxLayers);
    return kMaxLayers;
  }
  out_.layer_names.push_back(Dxf_TextToCp932(tc_, raw, false));
  layers_.emplace(key, n);
  return n;
}

// Returns an index into out_.lines. Empty names and CONTINUOUS give 0. So do names missing from
// the table and types whose class kind is 0. Every result, 0 included, is cached by upper-cased
// name, so each type is classified and warned about once.
int DxfCollector::LineIndex(const std::string& name) {
  if (name.empty() || Dxf_SameName(name, "CONTINUOUS")) return 0;
  std::string key = Dxf_Upper(name);
  auto it = line_index_.find(key);
  if (it != line_index_.end()) return it->second;
  const DxfLtype* lt = doc_.FindLtype(name);
  int index = 0;
  if (lt) {
    DxfLineClass c = Dxf_ClassifyLtype(lt->elements);
    if (c.dropped) Warn("line type \"" + Utf8(lt->name) + "\" has more than five dash pairs; the rest are dropped");
    // Only non-continuous classes get their own slot; a type classified with kind 0 shares slot 0.
    if (c.kind != 0) {
      index = static_cast<int>(out_.lines.size());
      out_.lines.push_back(c);
    }
  }
  line_index_.emplace(key, index);
  return index;
}

// Converts a copy of the text context, so turning names into warning text leaves the state in *tc_
// untouched for the texts that are actually drawn.
std::string DxfCollector::Utf8(std::string_view raw) {
  DxfTextContext scratch = *tc_;
  return Dxf_ExpandEscapes(&scratch, Dxf_ToUtf8(&scratch, raw), false);
}

// With all_layers set, every layer shows. Otherwise Defpoints is always hidden, a name missing
// from the layer table counts as visible, and a table layer hides when its colour is negative, bit
// 1 of its flags is set, or it is not plotted.
bool DxfCollector::LayerHidden(const std::string& name) const {
  if (opt_.all_layers) return false;
  if (Dxf_SameName(name, "Defpoints")) return true;
  const DxfLayer* l = doc_.FindLayer(name);
  if (!l) return false;
  return l->color < 0 || (l->flags & 1) || !l->plot;
}

// Caches, per exact (case-sensitive) name, the table entry, the hidden flag and the layer number.
// Each name therefore costs one table search, one visibility test and one number lookup.
const DxfCollector::LayerInfo& DxfCollector::InfoOf(const std::string& name) {
  auto it = layer_info_.find(name);
  if (it != layer_info_.end()) return it->second;
  LayerInfo info;
  info.layer = doc_.FindLayer(name);
  info.hidden = LayerHidden(name);
  info.number = LayerNumber(name);
  return layer_info_.emplace(name, info).first->second;
}

// Returns false only when check_visible is set and the layer is hidden or frozen. Otherwise it
// fills res with what nested entities inherit and st with how this entity is drawn.
bool DxfCollector::Resolve(const DxfEntity& e, const DxfInherit& in, DxfInherit* res, DxfStyle2* st,
                           bool check_visible) {
  const bool in_block = in.depth > 0;
  // Inside a block, entities on layer "0" take the inserting entity's layer. At top level (depth
  // 0) they stay on "0".
  res->layer = (in_block && e.layer.size() == 1 && e.layer[0] == '0') ? in.layer : e.layer;
  const LayerInfo& info = InfoOf(res->layer);
  if (check_visible && info.hidden) return false;
  if (check_visible && frozen_ && !opt_.all_layers && frozen_->count(Dxf_Upper(res->layer))) return false;
  const DxfLayer* layer = info.layer;
  // Colour.
  int aci = e.color;
  int32_t tc = e.true_color;
  // ACI 0 with no true colour means BYBLOCK, so the inserting entity's colour is taken. ACI 256
  // means BYLAYER and uses the absolute value of the layer colour, because a negative colour only
  // marks the layer as off. Without a layer entry it falls back to 7.
  if (aci == 0 && tc < 0) {  // BYBLOCK
    aci = in.aci;
    tc = in.true_color;
  } else if (aci == 256 && tc < 0) {  // BYLAYER
    aci = layer ? std::abs(layer->color) : 7;
    tc = layer ? layer->true_color : -1;
  }
  // Any value still outside 1 to 255, such as a stray 300, falls back to 7.
  if (aci <= 0 || aci > 255) aci = 7;
  res->aci = aci;
  res->true_color = tc;
  // Weight.
  int w = e.weight;
  // Weight codes: -1 means by layer, -2 by block, and any other negative value means default. The
  // steps chain: a -1 whose layer holds -2 then takes in.weight. A value still negative takes
  // LWDEFAULT, or 25 if that is negative too; 25 becomes 0.25 mm below.
  if (w == -1) w = layer ? layer->weight : -3;
  if (w == -2) w = in.weight;
  if (w < 0) w = doc_.header.lwdefault >= 0 ? doc_.header.lwdefault : 25;
  res->weight = w;
  // Line type.
  // Named where it is kept: copied once, into the result.
  static const std::string kNoLtype;
  const std::string* lt = &e.ltype;
  // Empty or BYLAYER takes the layer's type. If the layer's own type is BYBLOCK, the next line
  // then takes the inherited one.
  if (lt->empty() || Dxf_SameName(*lt, "BYLAYER")) lt = layer ? &layer->ltype : &kNoLtype;
  if (Dxf_SameName(*lt, "BYBLOCK")) lt = &in.ltype;
  res->ltype = *lt;
  res->depth = in.depth;
  st->layer = info.number;
  // When a true colour is set, color holds that value and true_color is set; otherwise color holds
  // the ACI.
  st->true_color = tc >= 0;
  st->color = tc >= 0 ? static_cast<uint32_t>(tc) : static_cast<uint32_t>(aci);
  st->weight_mm = w / 100.0;
  st->line = LineIndex(*lt);
  // The dash scale is the header scale times the entity scale times units_, so dash lengths come
  // out in the same millimetres as the geometry.
  st->lt_scale = doc_.header.ltscale * e.ltscale * units_;
  return true;
}

namespace {

// What a primitive costs against the element cap: one, or the points it
// writes when it has more (a polyline's vertices, a spline's nodes, a
// fill's edges), as those are what the drawing and memory hold.
double PrimWeight(const DxfPrim& p) {
  // For example, a line with two points weighs 2 and a circle with one centre weighs 1. A fill
  // with a 4-segment outline and one 3-segment hole weighs 7.
  size_t n = std::max<size_t>(1, p.pts.size());
  if (p.more) {
    size_t edges = p.M().outline.size();
    for (const std::vector<DxfSeg>& h : p.M().holes) edges += h.size();
    n = std::max({n, p.M().nodes.size(), edges});
  }
  return static_cast<double>(n);
}

}  // namespace

bool DxfCollector::Push(DxfPrim&& p) {
  const double w = PrimWeight(p);
  if (written_ + w > static_cast<double>(opt_.max_elements)) {
    out_.limit = true;
    return false;
  }
  written_ += w;
  out_.prims.push_back(std::move(p));
  return true;
}

void DxfCollector::Skip(const std::string& type) { ++out_.skipped[type]; }

// Used when Dxf_AngleUsable rejects an angle or parameter. The entity is warned about once per
// type and counted as skipped.
void DxfCollector::Refuse(const std::string& type, const char* what) {
  Warn("a " + type + " with a " + what + " of more than a million turns is skipped");
  Skip(type);
}

// The top-level call: identity view transform and no frozen layers.
void DxfCollector::Run(const std::vector<const DxfEntity*>& entities) { RunView(entities, DxfMatrix{}, {}); }

void DxfCollector::RunView(const std::vector<const DxfEntity*>& entities, const DxfMatrix& view,
                           const std::set<std::string>& frozen) {
  DxfInherit top;
  top.aci = 7;
  top.weight = doc_.header.lwdefault >= 0 ? doc_.header.lwdefault : 25;
  // The view transform applies first, then the units_ scaling, which turns drawing units into
  // millimetres.
  DxfMatrix root = Dxf_Multiply(Dxf_Scaling(units_, units_, units_), view);
  if (opt_.survey) {
    DxfMatrix swap;
    // In survey mode, x and y are exchanged as the outermost step, after every other transform.
    swap.m[0][0] = 0, swap.m[0][1] = 1, swap.m[1][0] = 1, swap.m[1][1] = 0;
    root = Dxf_Multiply(swap, root);
  }
  // frozen_ points at the caller's set only while this call runs, and is cleared at the end.
  frozen_ = frozen.empty() ? nullptr : &frozen;
  // Reserves room for about one and a half primitives per entity, on top of what is already
  // stored.
  out_.prims.reserve(out_.prims.size() + entities.size() + entities.size() / 2);
  uint64_t done = 0;
  for (const DxfEntity* e : entities) {
    if (out_.limit) break;
    // (++done & 4095) == 0 holds at 4096, 8192 and so on, so progress is reported every 4096
    // entities.
    if (opt_.progress && (++done & 4095) == 0) opt_.progress("converting entities", done, entities.size());
    // Counts each top-level entity started, whether or not it draws. Entities after the limit is
    // hit are not counted.
    ++out_.entities;
    Entity(*e, root, top);
  }
  frozen_ = nullptr;
}

void DxfCollector::Entity(const DxfEntity& e, const DxfMatrix& m, const DxfInherit& in) {
  if (out_.limit) return;
  // Every entity walked costs time, drawn or not: all count against the cap.
  walked_ += 1;
  const std::string& t = e.type;
  const Kind kind = KindOf(t);
  // Inserts and dimensions resolve their own style under different visibility rules, so they
  // branch off before Resolve.
  if (kind == Kind::kInsert) return Insert(e, m, in);
  if (kind == Kind::kDimension) return Dimension(e, m, in);
  DxfInherit res;
  DxfStyle2 st;
  // Kinds not drawn are counted by name; so are kinds this converter does not know.
  if (kind == Kind::kNone) return;
  if (kind == Kind::kUnknown) return Skip(t);
  // A false result means a hidden or frozen layer: nothing is drawn and nothing is counted as
  // skipped.
  if (!Resolve(e, in, &res, &st)) return;
  // The entity's own coordinate system, made only for the kinds placed in it.
  auto ocs_of = [&] { return Dxf_Multiply(m, Dxf_OcsMatrix(e.extrusion)); };
  if (kind == Kind::kLine) {
    // keep_point is true here, so a zero-length LINE still yields a line primitive; face and mesh
    // edges of zero length are dropped.
    Edge(m, Dxf_Point(doc_, e, 10), Dxf_Point(doc_, e, 11), st, true);
  } else if (kind == Kind::kArcOrCircle) {
    DxfV3 c = Dxf_Point(doc_, e, 10);
    double r = Dxf_Num(doc_, e, 40, 0);
    // The negated test also rejects a NaN radius.
    if (!(r > 0)) return;
    double a0 = 0, a1 = 2 * std::numbers::pi;
    // A CIRCLE keeps the full 0 to 2π range. An ARC's degrees are converted to radians, and its
    // end is re-expressed as the start plus the counter-clockwise sweep from Dxf_SweepCcw, so a1
    // never lies below a0 in what ArcOrEllipse receives.
    if (t == "ARC") {
      a0 = Dxf_Num(doc_, e, 50, 0) * std::numbers::pi / 180;
      a1 = Dxf_Num(doc_, e, 51, 0) * std::numbers::pi / 180;
      if (!Dxf_AngleUsable(a0) || !Dxf_AngleUsable(a1)) return Refuse(t, "angle");
      a1 = a0 + Dxf_SweepCcw(a0, a1);
    }
    ArcOrEllipse(ocs_of(), c, r, a0, a1, st);
  } else if (kind == Kind::kEllipse) {
    Ellipse(e, m, st);
  } else if (kind == Kind::kLwPolyline) {
    LwPolyline(e, ocs_of(), st);
  } else if (kind == Kind::kPolyline) {
    Polyline(e, m, ocs_of(), st);
  } else if (kind == Kind::kSpline) {
    Spline(e, m, st);
  } else if (kind == Kind::kPoint) {
    Point(e, m, st);
  } else if (kind == Kind::kSolid) {
    // A three-corner SOLID repeats its third point as the fourth. Projecting in the order 0, 1, 3,
    // 2 turns the stored corner order into an outline walked around the edge.
    DxfV3 v[4] = {Dxf_Point(doc_, e, 10), Dxf_Point(doc_, e, 11), Dxf_Point(doc_, e, 12), Dxf_Point(doc_, e, 12)};
    if (Dxf_Has(doc_, e, 13)) v[3] = Dxf_Point(doc_, e, 13);
    const DxfMatrix ocs = ocs_of();
    std::vector<DxfP2> quad = {Dxf_Project(ocs, v[0]), Dxf_Project(ocs, v[1]), Dxf_Project(ocs, v[3]),
                               Dxf_Project(ocs, v[2])};
    SolidFill(quad, st);
  } else if (kind == Kind::kFace) {
    // Bit i of code 70 hides the edge from vertex i to the next one; for example, 5 hides edges
    // 0→1 and 2→3. A triangle, where v[3] equals v[2], gives a zero-length edge 2→3, which Edge
    // drops.
    DxfV3 v[4] = {Dxf_Point(doc_, e, 10), Dxf_Point(doc_, e, 11), Dxf_Point(doc_, e, 12), Dxf_Point(doc_, e, 12)};
    if (Dxf_Has(doc_, e, 13)) v[3] = Dxf_Point(doc_, e, 13);
    int hidden = static_cast<int>(Dxf_Int(doc_, e, 70, 0));
    for (int i = 0; i < 4; ++i)
      if (!(hidden & (1 << i))) Edge(m, v[i], v[(i + 1) % 4], st);
  } else if (kind == Kind::kHatch) {
    Hatch(e, ocs_of(), st);
  } else if (kind == Kind::kText) {
    if (t == "ATTDEF") {
      // Constant definitions in blocks show their value; in model space the tag shows.
      int flags = static_cast<int>(Dxf_Int(doc_, e, 70, 0));
      if (in.depth > 0 && !(flags & 2)) return;
      if (flags & 1) return;
    }
    if (t == "ATTRIB" && (Dxf_Int(doc_, e, 70, 0) & 1)) return;
    Text(e, ocs_of(), m, st, t == "ATTDEF" && in.depth == 0);
  } else if (kind == Kind::kMtext) {
    // Mtext receives the range of tags that belongs to this entity.
    Mtext(e, e.first, e.first + e.count, m, st);
  } else if (kind == Kind::kLeader) {
    Leader(e, m, st);
  } else if (kind == Kind::kMultiLeader) {
    MultiLeader(e, m, st);
  } else if (kind == Kind::kXline) {
    DxfPrim p;
    p.kind = DxfPrimKind::kXline;
    p.st = st;
    // closed is reused to mark a one-sided RAY as opposed to an XLINE.
    p.closed = t == "RAY";
    p.pts = {Dxf_Project(m, Dxf_Point(doc_, e, 10))};
    // The direction goes through ApplyVector, so no translation is applied, and it defaults to +X
    // when code 11 is absent. A direction that projects to nothing, such as one along Z, drops the
    // entity.
    DxfV3 d = Dxf_ApplyVector(m, Dxf_Point(doc_, e, 11, {1, 0, 0}));
    if (std::hypot(d.x, d.y) < 1e-12) return;
    p.M().dir = {d.x, d.y};
    Push(std::move(p));
  }
}

void DxfCollector::Expand(const DxfBlock& b, const DxfMatrix& m, const DxfInherit& in) {
  // path_ holds the blocks currently being expanded. A block already on it would recurse without
  // end, so only the inner insert is dropped and the outer expansion carries on.
  for (const DxfBlock* on : path_)
    if (on == &b) {
      Warn("block \"" + Utf8(b.name) + "\" inserts itself; the inner insert is skipped");
      return;
    }
  // Top-level entities have depth 0 and each insert or dimension adds one, so depth 65 is the
  // first one refused.
  if (in.depth > kMaxDepth) {
    Warn("blocks nested deeper than 64 are skipped");
    return;
  }
  // Bit 4 of the block flags marks an external reference.
  if (b.flags & 4) {
    Warn("external reference \"" + Utf8(b.name) + "\" is skipped");
    return;
  }
  path_.push_back(&b);
  // The translation by minus the base point applies before m, so the block's base point lands
  // where m puts the origin.
  const DxfMatrix mb = Dxf_Multiply(m, Dxf_Translation({-b.base.x, -b.base.y, -b.base.z}));
  for (const DxfEntity& e : b.entities) {
    if (out_.limit) break;
    Entity(e, mb, in);
  }
  path_.pop_back();
}

// An estimate of the points an entity writes, used only by TreeCount. It may differ from
// PrimWeight: a LINE has one code-10 tag and counts 1 here, while its primitive weighs 2.
double DxfCollector::EntityWeight(const DxfEntity& e) const {
  // The points an entity of a drawn kind writes, at least one: the VERTEX
  // entities that follow an old polyline, else the points (code 10) of its
  // own tags (a light polyline's vertices, a spline's control points, a
  // hatch's edges).
  double points = 0;
  if (!e.children.empty()) {
    for (const DxfEntity& v : e.children)
      if (v.type == "VERTEX") points += 1;
  } else {
    for (const DxfTag* t = doc_.Begin(e); t != doc_.End(e); ++t)
      if (t->code == 10) points += 1;
  }
  return std::max(1.0, points);
}

// The cache key includes depth, because the kMaxDepth cut depends on it. A key already present
// returns its stored value, including the empty placeholder set before recursing. A self-inserting
// block is counted level by level until depth passes kMaxDepth.
DxfCollector::TreeCost DxfCollector::TreeCount(const DxfBlock& b, int depth) {
  if (depth > kMaxDepth) return {};  // skipped when expanded
  auto [it, fresh] = tree_counts_.try_emplace({&b, depth}, TreeCost{});
  if (!fresh) return it->second;  // counted, or on the path (a cycle counts nothing more)
  TreeCost n;
  for (const DxfEntity& e : b.entities) {
    // Each entity is walked, whether it draws, is skipped or inserts.
    n.walks += 1;
    switch (KindOf(e.type)) {
      case Kind::kNone:
      case Kind::kUnknown: break;
      case Kind::kInsert:
      case Kind::kDimension: {
        const DxfBlock* inner = doc_.FindBlock(Dxf_Str(doc_, e, 2));
        if (!inner || (inner->flags & 4)) break;  // undefined or an external reference: skipped
        // INSERT and MINSERT count columns times rows, each at least 1; for example, 70 = 3 and 71
        // = 4 give 12 copies. Dimensions count one copy.
        double copies = 1;
        if (KindOf(e.type) == Kind::kInsert)
          copies = static_cast<double>(std::max<int64_t>(1, Dxf_Int(doc_, e, 70, 1))) *
                   static_cast<double>(std::max<int64_t>(1, Dxf_Int(doc_, e, 71, 1)));
        const TreeCost one = TreeCount(*inner, depth + 1);
        // Each attribute that follows the insert adds one draw and one walk.
        const double attributes = static_cast<double>(e.children.size());
        n.draws += copies * one.draws + attributes;
        // The copies of a block that draws nothing stop after the first.
        n.walks += (one.draws > 0 ? copies : 1) * one.walks + attributes;
        break;
      }
      // Every other kind reaching here draws, and it counts its points via EntityWeight.
      default: n.draws += EntityWeight(e);
    }
  }
  // Stores through a fresh lookup rather than through `it`, so the result does not depend on `it`
  // surviving the recursive insertions above.
  tree_counts_[{&b, depth}] = n;
  return n;
}

// Checks both caps before anything is expanded. For example, a block drawing 50 and inserted 1000
// times, with written_ at 0 and a cap of 40000, needs 50000, so it is refused with "50000" in the
// warning.
bool DxfCollector::Affordable(const DxfBlock& b, const std::string& name, int depth, double copies) {
  const TreeCost one = TreeCount(b, depth);
  const double tree = one.draws * copies;
  const double walks = one.walks * (one.draws > 0 ? copies : 1);
  const double cap = static_cast<double>(opt_.max_elements);
  // Refusing sets out_.limit, which ends the whole run, not just this insert.
  if (written_ + tree > cap) {
    // Refused before anything of it is expanded: the tree can be far larger than memory.
    char n[32];
    std::snprintf(n, sizeof n, "%.0f", tree);
    Warn("an insert of block \"" + Utf8(name) + "\" would draw about " + n +
         " elements (a polyline counts by its vertices)");
    out_.limit = true;
    return false;
  }
  if (walked_ + walks > cap) {
    // Entities that draw nothing (inserts of empty or undefined blocks,
    // kinds skipped, entities on hidden layers) cost as much time to walk
    // as drawn ones: they count against the same cap.
    char n[32];
    std::snprintf(n, sizeof n, "%.0f", walked_ + walks);
    Warn("the inserts of block \"" + Utf8(name) + "\" would walk about " + n + " entities");
    out_.limit = true;
    return false;
  }
  return true;
}

void DxfCollector::Insert(const DxfEntity& e, const DxfMatrix& m, const DxfInherit& in) {
  const std::string name = Dxf_Str(doc_, e, 2);
  DxfInherit res;
  DxfStyle2 st;
  const bool in_block = in.depth > 0;
  // The layer choice mirrors Resolve. A frozen layer (flag bit 1) hides everything inside the
  // block, whereas an off or unplotted layer affects only entities drawn on it, which is why
  // Resolve runs with check_visible false.
  const std::string layer = (in_block && e.layer == "0") ? in.layer : e.layer;
  const DxfLayer* l = doc_.FindLayer(layer);
  if (!opt_.all_layers && l && (l->flags & 1)) return;  // a frozen insert hides all it holds
  // The insert's own properties, whatever its layer's visibility: entities
  // inside on other layers still show when only the insert's layer is off.
  Resolve(e, in, &res, &st, false);
  // Block contents inherit one level more depth than the insert itself, which Resolve left at
  // in.depth.
  res.depth = in.depth + 1;
  const DxfBlock* b = doc_.FindBlock(name);
  if (!b) {
    Warn("insert of the undefined block \"" + Utf8(name) + "\" is skipped");
    return;
  }
  DxfV3 at = Dxf_Point(doc_, e, 10);
  double sx = Dxf_Num(doc_, e, 41, 1), sy = Dxf_Num(doc_, e, 42, 1), sz = Dxf_Num(doc_, e, 43, 1);
  double rot = Dxf_Num(doc_, e, 50, 0) * std::numbers::pi / 180;
  // Counts below 1 are treated as 1.
  int64_t cols = std::max<int64_t>(1, Dxf_Int(doc_, e, 70, 1)), rows = std::max<int64_t>(1, Dxf_Int(doc_, e, 71, 1));
  // Other writers save arrays under the type INSERT: the counts decide, not the name.
  if (!Affordable(*b, name, res.depth, static_cast<double>(cols) * static_cast<double>(rows))) return;
  double dc = Dxf_Num(doc_, e, 44, 0), dr = Dxf_Num(doc_, e, 45, 0);
  // The insert's OCS applies before the outer matrix m.
  const DxfMatrix ocs = Dxf_Multiply(m, Dxf_OcsMatrix(e.extrusion));
  const double before = written_;
  for (int64_t r = 0; r < rows && !out_.limit; ++r) {
    for (int64_t c = 0; c < cols && !out_.limit; ++c) {
      // The copy's offset is along the insert's own rotated axes.
      DxfMatrix place = Dxf_Multiply(Dxf_Translation(at), Dxf_RotationZ(rot));
      place = Dxf_Multiply(place, Dxf_Translation({c * dc, r * dr, 0}));
      place = Dxf_Multiply(place, Dxf_Scaling(sx, sy, sz));
      Expand(*b, Dxf_Multiply(ocs, place), res);
      // The first copy measures what one copy actually writes. If it wrote nothing, the other
      // copies are skipped. If all copies would pass the cap, the limit is set and the rest are
      // abandoned, keeping the first copy's primitives.
      if (r == 0 && c == 0) {
        const double one = written_ - before;
        if (one == 0) {
          // Setting r to rows and breaking ends both loops: the inner one breaks and the outer
          // condition then fails.
          r = rows;  // an empty block stays empty in every copy
          break;
        }
        // For example, with before at 1000, a first copy of 30 and 10 × 10 copies, 1000 + 3000 =
        // 4000 is compared against max_elements.
        if (before + one * static_cast<double>(cols) * static_cast<double>(rows) >
            static_cast<double>(opt_.max_elements)) {
          out_.limit = true;
          return;
        }
      }
    }
  }
  // Attributes that follow the insert are texts of the drawing itself.
  for (const DxfEntity& a : e.children) {
    if (a.type != "ATTRIB") continue;
    Entity(a, m, in);
  }
}

// Unlike Insert, a hidden layer stops the whole dimension through Resolve. The block is expanded
// once, placed only by the entity's OCS, with no insertion point, rotation or scale.
void DxfCollector::Dimension(const DxfEntity& e, const DxfMatrix& m, const DxfInherit& in) {
  const std::string name = Dxf_Str(doc_, e, 2);
  const DxfBlock* b = name.empty() ? nullptr : doc_.FindBlock(name);
  if (!b) {
    Warn("a " + e.type + " without its block is skipped");
    Skip(e.type);
    return;
  }
  DxfInherit res;
  DxfStyle2 st;
  if (!Resolve(e, in, &res, &st)) return;
  res.depth = in.depth + 1;
  if (!Affordable(*b, name, res.depth, 1)) return;
  Expand(*b, Dxf_Multiply(m, Dxf_OcsMatrix(e.extrusion)), res);
}

// ---- curves -----------------------------------------------------------------

namespace {

struct Linear2 {
  DxfP2 c0, c1;  // images of the OCS x and y unit vectors on the XY plane
};

// The columns of the matrix's upper-left 2×2 part: c0 is the image of the x axis and c1 the image
// of the y axis.
Linear2 LinearOf(const DxfMatrix& m) { return {{m.m[0][0], m.m[1][0]}, {m.m[0][1], m.m[1][1]}}; }

// True when both images have equal length (within 1e-9 relative) and are perpendicular (cosine
// within 1e-9), so circles stay circles. The sign of the determinant is not tested, so a mirror
// also passes. A scale of 2 in x and 1 in y fails and takes the ellipse path.
bool IsSimilar(const Linear2& l) {
  double a = std::hypot(l.c0.x, l.c0.y), b = std::hypot(l.c1.x, l.c1.y);
  if (!(a > 0) || !(b > 0)) return false;
  double dot = (l.c0.x * l.c1.x + l.c0.y * l.c1.y) / (a * b);
  return std::fabs(a - b) <= 1e-9 * std::max(a, b) && std::fabs(dot) <= 1e-9;
}

}  // namespace

// Line class kind 6 is the one Curve treats as dashing only lines and polylines.
bool DxfCollector::DashTable(const DxfStyle2& st) const { return out_.lines[st.line].kind == 6; }

void DxfCollector::Curve(const std::vector<DxfBezier>& spans, const DxfStyle2& st) {
  if (spans.empty()) return;
  if (DashTable(st)) {
    // Dash tables dash only lines and polylines: the curve as a polyline.
    std::vector<DxfP2> pts{spans[0][0]};
    for (const DxfBezier& b : spans) {
      auto piece = Dxf_SampleCurve([&](double t) { return Dxf_BezierAt(b, t); }, 0, 1, 0.01);
      pts.insert(pts.end(), piece.begin() + 1, piece.end());
    }
    Poly(pts, false, st);
    return;
  }
  // Otherwise Dxf_BezierNodes may return several node lists; each becomes its own spline
  // primitive. The loop stops at the first Push that is refused.
  for (DxfNodes& n : Dxf_BezierNodes(spans)) {
    DxfPrim p;
    p.kind = DxfPrimKind::kSpline;
    p.st = st;
    p.M().nodes = std::move(n);
    if (!Push(std::move(p))) return;
  }
}

void DxfCollector::ArcOrEllipse(const DxfMatrix& ocs, DxfV3 c, double r, double a0, double a1, const DxfStyle2& st) {
  const Linear2 l = LinearOf(ocs);
  // Full when the sweep is within 1e-12 of 2π. Callers pass a1 no less than a0.
  const bool full = a1 - a0 >= 2 * std::numbers::pi - 1e-12;
  if (IsSimilar(l) && !DashTable(st)) {
    DxfP2 cc = Dxf_Project(ocs, c);
    // The radius scales by the length of the x-axis image; for example, units_ 10 and r 2.5 give
    // 25.
    double rr = r * std::hypot(l.c0.x, l.c0.y);
    DxfPrim p;
    p.st = st;
    if (full) {
      p.kind = DxfPrimKind::kCircle;
      p.pts = {cc};
      p.r = rr;
    } else {
      p.kind = DxfPrimKind::kArc;
      auto at = [&](double a) { return Dxf_Project(ocs, {c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}); };
      // The arc is stored as its start, the point at the middle angle, and its end. The middle
      // point fixes which way round the arc runs.
      p.pts = {at(a0), at((a0 + a1) / 2), at(a1)};
    }
    Push(std::move(p));
    return;
  }
  DxfP2 cc = Dxf_Project(ocs, c);
  // Otherwise the OCS circle maps to an ellipse whose conjugate semi-axes are r times the images
  // of the two unit vectors.
  DxfP2 a{l.c0.x * r, l.c0.y * r}, b{l.c1.x * r, l.c1.y * r};
  Curve(Dxf_EllipseSpans(cc, a, b, a0, a1), st);
}

// The minor axis is the normalised extrusion crossed with the major axis, times the ratio; a zero
// extrusion counts as +Z. For example, major (10, 0, 0), normal +Z and ratio 0.5 give minor (0, 5,
// 0). The major axis is relative to the centre, hence ApplyVector.
void DxfCollector::Ellipse(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  DxfV3 c = Dxf_Point(doc_, e, 10), major = Dxf_Point(doc_, e, 11);
  double ratio = Dxf_Num(doc_, e, 40, 1);
  double t0 = Dxf_Num(doc_, e, 41, 0), t1 = Dxf_Num(doc_, e, 42, 2 * std::numbers::pi);
  DxfV3 n = e.extrusion;
  double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(nl > 0)) n = {0, 0, 1}, nl = 1;
  n = {n.x / nl, n.y / nl, n.z / nl};
  DxfV3 minor{(n.y * major.z - n.z * major.y) * ratio, (n.z * major.x - n.x * major.z) * ratio,
              (n.x * major.y - n.y * major.x) * ratio};
  if (!Dxf_AngleUsable(t0) || !Dxf_AngleUsable(t1)) return Refuse(e.type, "parameter");
  t1 = t0 + Dxf_SweepCcw(t0, t1);
  DxfV3 a = Dxf_ApplyVector(m, major), b = Dxf_ApplyVector(m, minor);
  Curve(Dxf_EllipseSpans(Dxf_Project(m, c), {a.x, a.y}, {b.x, b.y}, t0, t1), st);
}

void DxfCollector::Spline(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  int flags = static_cast<int>(Dxf_Int(doc_, e, 70, 0));
  int degree = static_cast<int>(Dxf_Int(doc_, e, 71, 3));
  std::vector<double> knots, weights;
  std::vector<DxfV3> ctrl, fit;
  DxfV3 ts{}, te{};
  bool has_ts = false, has_te = false;
  // Tags 10/20/30 build control points and 11/21/31 fit points; a 20 or 30 before any point is
  // ignored. The has_ flags for the end tangents are set only by their x tags, 12 and 13.
  for (const DxfTag* t = doc_.Begin(e); t != doc_.End(e); ++t) {
    switch (t->code) {
      case 40: knots.push_back(t->number); break;
      case 41: weights.push_back(t->number); break;
      case 10: ctrl.push_back({t->number, 0, 0}); break;
      case 20: if (!ctrl.empty()) ctrl.back().y = t->number; break;
      case 30: if (!ctrl.empty()) ctrl.back().z = t->number; break;
      case 11: fit.push_back({t->number, 0, 0}); break;
      case 21: if (!fit.empty()) fit.back().y = t->number; break;
      case 31: if (!fit.empty()) fit.back().z = t->number; break;
      case 12: ts.x = t->number, has_ts = true; break;
      case 22: ts.y = t->number; break;
      case 32: ts.z = t->number; break;
      case 13: te.x = t->number, has_te = true; break;
      case 23: te.y = t->number; break;
      case 33: te.z = t->number; break;
      default: break;
    }
  }
  // A count that disagrees with the points found only warns; the points actually read are used.
  if (Dxf_Has(doc_, e, 73) && Dxf_Int(doc_, e, 73, 0) != static_cast<int64_t>(ctrl.size()))
    Warn("a SPLINE's control point count disagrees with its points; the points present are used");
  if (Dxf_Has(doc_, e, 72) && Dxf_Int(doc_, e, 72, 0) != static_cast<int64_t>(knots.size()))
    Warn("a SPLINE's knot count disagrees with its knots; the knots present are used");
  std::vector<DxfP2> c2, f2;
  for (const DxfV3& p : ctrl) c2.push_back(Dxf_Project(m, p));
  for (const DxfV3& p : fit) f2.push_back(Dxf_Project(m, p));
  bool rational = false;
  // Weights count only when flag bit 4 is set and some weight differs from the first by more than
  // 1e-12. Equal weights keep the exact Bezier path open.
  if (flags & 4)
    for (double w : weights)
      if (std::fabs(w - (weights.empty() ? 1 : weights[0])) > 1e-12) rational = true;
  if (!c2.empty()) {
    std::vector<DxfBezier> spans;
    // The exact path needs a non-rational curve of degree 1 to 3 that Dxf_BsplineSpans accepts.
    // Degree-1 spans are straight, so only each span's end point b[3] is kept, giving a polyline.
    if (!rational && degree >= 1 && degree <= 3 && Dxf_BsplineSpans(degree, knots, c2, &spans)) {
      if (degree == 1) {
        std::vector<DxfP2> pts{spans[0][0]};
        for (const DxfBezier& b : spans) pts.push_back(b[3]);
        Poly(pts, false, st);
      } else {
        Curve(spans, st);
      }
      return;
    }
    std::vector<DxfP2> pts;
    // The fallback is a polyline sampled to within 0.01. It serves rational curves, degrees above
    // 3, and knots that Dxf_BsplineSpans rejected.
    if (Dxf_BsplinePolyline(degree, knots, c2, weights, 0.01, &pts)) {
      Poly(pts, false, st);
      return;
    }
    Warn("a SPLINE whose knots do not fit its control points is skipped");
    return;
  }
  // Fit points are used only when there are no control points. A missing end tangent is passed as
  // the zero vector.
  if (f2.size() >= 2) {
    DxfV3 a = Dxf_ApplyVector(m, ts), b = Dxf_ApplyVector(m, te);
    DxfNodes nodes = Dxf_FitNodes(f2, has_ts ? DxfP2{a.x, a.y} : DxfP2{}, has_te ? DxfP2{b.x, b.y} : DxfP2{});
    if (nodes.size() < 2) return;
    if (DashTable(st)) {
      std::vector<DxfP2> pts;
      for (const DxfNode& n : nodes) pts.push_back({n.x, n.y});
      Poly(pts, false, st);
      return;
    }
    // Chunks of at most 2047 nodes, each starting on the previous chunk's last node so the curve
    // has no gap. For example, 5000 nodes split as [0, 2047), [2046, 4093) and [4092, 5000).
    for (size_t at = 0; at + 1 < nodes.size();) {
      size_t end = std::min(nodes.size(), at + 2047);
      DxfPrim p;
      p.kind = DxfPrimKind::kSpline;
      p.st = st;
      p.M().nodes.assign(nodes.begin() + at, nodes.begin() + end);
      // Clears the in and out values of each chunk's last node.
      p.M().nodes.back().out = p.M().nodes.back().in = 0;
      if (!Push(std::move(p))) return;
      at = end - 1;
    }
  }
}

// ---- polylines ----------------------------------------------------------------

void DxfCollector::Poly(const std::vector<DxfP2>& pts, bool closed, const DxfStyle2& st) {
  if (pts.size() < 2) return;
  DxfPrim p;
  p.kind = DxfPrimKind::kPoly;
  p.st = st;
  p.pts = pts;
  // The closing point is appended only when the ends differ, compared exactly.
  if (closed && (pts.front().x != pts.back().x || pts.front().y != pts.back().y)) p.pts.push_back(pts.front());
  Push(std::move(p));
}

void DxfCollector::Vertices(const std::vector<DxfVertex>& v, bool closed, const DxfMatrix& ocs, const DxfStyle2& base) {
  // A single closed vertex still forms one segment, from itself back to itself.
  if (v.size() < 2 && !(v.size() == 1 && closed)) return;
  const size_t segs = closed ? v.size() : v.size() - 1;
  // One width over every segment thickens the pen; unequal widths are solid bands.
  bool uniform = true;
  double w0 = v[0].w0;
  // Only segments actually drawn are checked, so an open polyline's last vertex widths are
  // ignored. For example, widths (2, 2), (2, 2), (0, 5) on three open vertices count as uniform.
  for (size_t i = 0; i < segs; ++i)
    if (v[i].w0 != w0 || v[i].w1 != w0) uniform = false;
  DxfStyle2 st = base;
  // A uniform width becomes the pen width, scaled to millimetres by units_.
  if (uniform && w0 > 0) st.const_width = w0 * units_;
  const Linear2 l = LinearOf(ocs);
  std::vector<DxfP2> run;
  auto flush = [&]() {
    if (run.size() >= 2) Poly(run, false, st);
    run.clear();
  };
  // Consecutive straight segments collect into one polyline; any arc or band flushes the run
  // first, so the output order follows the vertices.
  for (size_t i = 0; i < segs && !out_.limit; ++i) {
    const DxfVertex& a = v[i];
    const DxfVertex& b = v[(i + 1) % v.size()];
    DxfP2 pa = Dxf_Project(ocs, {a.p.x, a.p.y, a.p.z}), pb = Dxf_Project(ocs, {b.p.x, b.p.y, b.p.z});
    DxfArc arc;
    const bool bulged = Dxf_BulgeArc({a.p.x, a.p.y}, {b.p.x, b.p.y}, a.bulge, &arc);
    // When widths are not uniform, every segment with a width becomes a filled band, and
    // zero-width segments stay lines.
    if (!uniform && (a.w0 > 0 || a.w1 > 0)) {
      flush();
      Band(a, b, bulged ? &arc : nullptr, ocs, st);
      continue;
    }
    if (!bulged) {
      if (run.empty()) run.push_back(pa);
      run.push_back(pb);
      continue;
    }
    flush();
    double a0 = arc.a0, a1 = arc.a0 + arc.sweep;
    // ArcOrEllipse expects a0 ≤ a1, so a clockwise arc has its ends swapped; it covers the same
    // points.
    if (a1 < a0) std::swap(a0, a1);
    if (IsSimilar(l) && !DashTable(st)) {
      DxfPrim p;
      p.kind = DxfPrimKind::kArc;
      p.st = st;
      // The three-point form keeps the direction from a through arc.mid to b, so no swap is needed
      // here.
      p.pts = {pa, Dxf_Project(ocs, {arc.mid.x, arc.mid.y, a.p.z}), pb};
      Push(std::move(p));
    } else {
      ArcOrEllipse(ocs, {arc.centre.x, arc.centre.y, a.p.z}, arc.radius, a0, a1, st);
    }
  }
  flush();
}

void DxfCollector::Band(const DxfVertex& a, const DxfVertex& b, const DxfArc* arc, const DxfMatrix& ocs,
                        const DxfStyle2& st) {
  // The outline of a segment of varying width: its left edge forwards, its right edge back.
  std::vector<DxfP2> left, right;
  // Arcs take one step per 5° of sweep, with at least 8; a half circle gets 36. A straight segment
  // needs only its two ends.
  const int steps = arc ? std::max(8, static_cast<int>(std::fabs(arc->sweep) / (std::numbers::pi / 36))) : 1;
  for (int k = 0; k <= steps; ++k) {
    double t = static_cast<double>(k) / steps;
    // The half width runs linearly from w0 at the start to w1 at the end.
    double w = (a.w0 + (a.w1 - a.w0) * t) / 2;
    DxfP2 p, dir;
    if (arc) {
      double ang = arc->a0 + arc->sweep * t;
      p = {arc->centre.x + arc->radius * std::cos(ang), arc->centre.y + arc->radius * std::sin(ang)};
      // dir is the unit tangent in the direction of travel; its sign follows the sweep.
      dir = {-std::sin(ang) * (arc->sweep > 0 ? 1 : -1), std::cos(ang) * (arc->sweep > 0 ? 1 : -1)};
    } else {
      p = {a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t};
      double len = std::hypot(b.p.x - a.p.x, b.p.y - a.p.y);
      // A zero-length straight segment produces no band.
      if (!(len > 0)) return;
      dir = {(b.p.x - a.p.x) / len, (b.p.y - a.p.y) / len};
    }
    // The left side lies along the tangent turned 90° counter-clockwise, at half the local width.
    left.push_back(Dxf_Project(ocs, {p.x - dir.y * w, p.y + dir.x * w, a.p.z}));
    right.push_back(Dxf_Project(ocs, {p.x + dir.y * w, p.y - dir.x * w, a.p.z}));
  }
  // The left edge forwards followed by the right edge reversed makes one closed outline.
  left.insert(left.end(), right.rbegin(), right.rend());
  SolidFill(left, st);
}

void DxfCollector::LwPolyline(const DxfEntity& e, const DxfMatrix& ocs, const DxfStyle2& st) {
  std::vector<DxfVertex> v;
  const double elevation = Dxf_Num(doc_, e, 38, 0);
  const double cw = Dxf_Num(doc_, e, 43, 0);
  for (const DxfTag* t = doc_.Begin(e); t != doc_.End(e); ++t) {
    // Codes from 1000 on are extended data, so reading stops there.
    if (t->code >= 1000) break;
    switch (t->code) {
      // Each code 10 starts a vertex at the elevation, with the constant width from code 43 as
      // both widths. Codes 40, 41 and 42 after it then override that vertex's values.
      case 10: v.push_back({{t->number, 0, elevation}, cw, cw, 0}); break;
      case 20: if (!v.empty()) v.back().p.y = t->number; break;
      case 40: if (!v.empty()) v.back().w0 = t->number; break;
      case 41: if (!v.empty()) v.back().w1 = t->number; break;
      case 42: if (!v.empty()) v.back().bulge = t->number; break;
      default: break;
    }
  }
  if (Dxf_Has(doc_, e, 90) && Dxf_Int(doc_, e, 90, 0) != static_cast<int64_t>(v.size()))
    Warn("an LWPOLYLINE's vertex count disagrees with its vertices; the vertices present are used");
  Vertices(v, (Dxf_Int(doc_, e, 70, 0) & 1) != 0, ocs, st);
}

void DxfCollector::Polyline(const DxfEntity& e, const DxfMatrix& m, const DxfMatrix& ocs, const DxfStyle2& st) {
  const int flags = static_cast<int>(Dxf_Int(doc_, e, 70, 0));
  const double w0 = Dxf_Num(doc_, e, 40, 0), w1 = Dxf_Num(doc_, e, 41, 0);
  const double elevation = Dxf_Num(doc_, e, 30, 0);
  // Polyface meshes (flag 64) and polygon meshes (flag 16) are drawn in world coordinates through
  // m.
  if (flags & 64) return PolyfaceMesh(e, m, st);
  if (flags & 16) return PolygonMesh(e, m, st);
  const bool three_d = (flags & 8) != 0;
  std::vector<DxfVertex> v;
  for (const DxfEntity& c : e.children) {
    if (c.type != "VERTEX") continue;
    int vf = static_cast<int>(Dxf_Int(doc_, c, 70, 0));
    if (vf & 16) continue;  // spline frame control points are not on the curve
    DxfV3 p = Dxf_Point(doc_, c, 10);
    // A 2D polyline takes its z from the elevation. A 3D one ignores bulges and is projected
    // through m rather than the OCS.
    if (!three_d) p.z = elevation;
    // Per-vertex widths default to the polyline's own codes 40 and 41.
    v.push_back({p, Dxf_Num(doc_, c, 40, w0), Dxf_Num(doc_, c, 41, w1), three_d ? 0 : Dxf_Num(doc_, c, 42, 0)});
  }
  Vertices(v, (flags & 1) != 0, three_d ? m : ocs, st);
}

void DxfCollector::Edge(const DxfMatrix& m, DxfV3 a, DxfV3 b, const DxfStyle2& st, bool keep_point) {
  DxfP2 pa = Dxf_Project(m, a), pb = Dxf_Project(m, b);
  // The zero-length test uses the projected points, so an edge seen end-on is dropped too.
  if (!keep_point && pa.x == pb.x && pa.y == pb.y) return;
  DxfPrim p;
  p.kind = DxfPrimKind::kLine;
  p.st = st;
  p.pts = {pa, pb};
  Push(std::move(p));
}

void DxfCollector::PolyfaceMesh(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  std::vector<DxfV3> pts;
  for (const DxfEntity& c : e.children) {
    if (c.type != "VERTEX") continue;
    int vf = static_cast<int>(Dxf_Int(doc_, c, 70, 0));
    // Flag 64 marks a position and flag 128 a face record. A face's indices are 1-based into the
    // positions collected so far, so a face listed before its vertices loses those edges.
    if (vf & 64) {
      pts.push_back(Dxf_Point(doc_, c, 10));
      continue;
    }
    if (!(vf & 128)) continue;
    int idx[4] = {static_cast<int>(Dxf_Int(doc_, c, 71, 0)), static_cast<int>(Dxf_Int(doc_, c, 72, 0)),
                  static_cast<int>(Dxf_Int(doc_, c, 73, 0)), static_cast<int>(Dxf_Int(doc_, c, 74, 0))};
    int n = 0;
    while (n < 4 && idx[n] != 0) ++n;
    for (int i = 0; i < n; ++i) {
      int a = idx[i], b = idx[(i + 1) % n];
      if (a < 0) continue;  // a negative index hides the edge that starts there
      // Only the sign of the start index hides an edge, so the end index is taken as an absolute
      // value. Indices out of range are skipped.
      size_t ia = static_cast<size_t>(std::abs(a)), ib = static_cast<size_t>(std::abs(b));
      if (ia == 0 || ib == 0 || ia > pts.size() || ib > pts.size()) continue;
      Edge(m, pts[ia - 1], pts[ib - 1], st);
    }
  }
}

void DxfCollector::PolygonMesh(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  const int flags = static_cast<int>(Dxf_Int(doc_, e, 70, 0));
  const int64_t mc = Dxf_Int(doc_, e, 71, 0), nc = Dxf_Int(doc_, e, 72, 0);
  std::vector<DxfV3> pts;
  for (const DxfEntity& c : e.children)
    if (c.type == "VERTEX") pts.push_back(Dxf_Point(doc_, c, 10));
  // mc times nc must equal the vertex count; the product is formed unsigned after both factors are
  // known to be positive.
  if (mc <= 0 || nc <= 0 || static_cast<uint64_t>(mc) * static_cast<uint64_t>(nc) != pts.size()) {
    Warn("a polygon mesh whose size disagrees with its vertices is drawn as its vertices' polyline");
    std::vector<DxfVertex> v;
    for (const DxfV3& p : pts) v.push_back({p, 0, 0, 0});
    Vertices(v, false, m, st);
    return;
  }
  // Vertices are stored row by row: entry (i, j) is at i × nc + j.
  auto at = [&](int64_t i, int64_t j) { return pts[static_cast<size_t>(i * nc + j)]; };
  for (int64_t i = 0; i < mc; ++i)
    for (int64_t j = 0; j < nc; ++j) {
      // Flag 32 closes the mesh in the n direction and flag 1 in the m direction. An open 3 × 4
      // mesh gives 3 × 3 + 2 × 4 = 17 edges.
      if (j + 1 < nc || (flags & 32)) Edge(m, at(i, j), at(i, (j + 1) % nc), st);
      if (i + 1 < mc || (flags & 1)) Edge(m, at(i, j), at((i + 1) % mc, j), st);
    }
}

// ---- points, leaders --------------------------------------------------------------

void DxfCollector::Point(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  const int mode = doc_.header.pdmode;
  // A PDMODE of 1 draws nothing for points.
  if (mode == 1) return;
  DxfPrim p;
  p.kind = DxfPrimKind::kPdPoint;
  p.st = st;
  p.pts = {Dxf_Project(m, Dxf_Point(doc_, e, 10))};
  p.M().mark = mode;
  // A positive size is scaled to millimetres; zero or negative sizes pass through unchanged.
  p.M().size = doc_.header.pdsize > 0 ? doc_.header.pdsize * units_ : doc_.header.pdsize;
  Push(std::move(p));
}

void DxfCollector::Leader(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  std::vector<DxfP2> pts;
  for (const DxfTag* t = doc_.Begin(e); t != doc_.End(e); ++t) {
    if (t->code >= 1000) break;
    // Only x and y are read; each point is projected at z 0.
    if (t->code == 10) pts.push_back({t->number, 0});
    else if (t->code == 20 && !pts.empty()) pts.back().y = t->number;
  }
  for (DxfP2& p : pts) p = Dxf_Project(m, {p.x, p.y, 0});
  if (pts.size() < 2) return;
  DxfPrim p;
  p.st = st;
  p.pts = pts;
  // Code 71, the arrowhead flag, defaults to 1 and gives a leader primitive with arrow size DIMASZ
  // × DIMSCALE × units_; any other value gives a plain polyline.
  if (Dxf_Int(doc_, e, 71, 1) == 1) {
    p.kind = DxfPrimKind::kLeader;
    p.M().size = doc_.header.dimasz * doc_.header.dimscale * units_;
  } else {
    p.kind = DxfPrimKind::kPoly;
  }
  Push(std::move(p));
}

void DxfCollector::MultiLeader(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st) {
  // Leader lines: the points of each LEADER_LINE{, then the landing point
  // (the first 10 of the LEADER{ that holds it).
  struct Line {
    std::vector<DxfP2> pts;
    size_t leader;
  };
  std::vector<Line> lines;
  std::vector<std::optional<DxfP2>> landings;
  int depth = 0;
  bool in_line = false, landing_y = false;
  std::string content;
  DxfV3 text_at{};
  double height = 0;
  for (const DxfTag* t = doc_.Begin(e); t != doc_.End(e); ++t) {
    // Markers: 302 "LEADER{" ... 303 "}", 304 "LEADER_LINE{" ... 305 "}"; any
    // other 304 outside a leader is the text.
    if (t->code == 302) {
      // Leaders do not nest: 302 opens one and 303 closes it, and each opened leader gets a
      // landing slot.
      depth = 1;
      landings.emplace_back();
      continue;
    }
    if (t->code == 303) {
      depth = 0;
      continue;
    }
    if (t->code == 304) {
      if (doc_.Text(*t) == "LEADER_LINE{" && !landings.empty()) in_line = true, lines.push_back({{}, landings.size() - 1});
      else if (depth == 0) content = std::string(doc_.Text(*t));
      continue;
    }
    if (t->code == 305) {
      in_line = false;
      continue;
    }
    if (in_line && t->code == 10) lines.back().pts.push_back({t->number, 0});
    else if (in_line && t->code == 20 && !lines.back().pts.empty()) lines.back().pts.back().y = t->number;
    else if (depth == 1 && t->code == 10 && !landings.back()) landings.back() = DxfP2{t->number, 0}, landing_y = true;
    else if (depth == 1 && t->code == 20 && landing_y) landings.back()->y = t->number, landing_y = false;
    else if (depth == 0 && t->code == 12) text_at.x = t->number;
    else if (depth == 0 && t->code == 22) text_at.y = t->number;
    else if (depth == 0 && t->code == 41 && height == 0) height = t->number;
  }
  for (Line& l : lines) {
    // Each line gets its leader's landing point, if any, appended as its last point.
    if (landings[l.leader]) l.pts.push_back(*landings[l.leader]);
    for (DxfP2& p : l.pts) p = Dxf_Project(m, {p.x, p.y, 0});
    if (l.pts.size() < 2) continue;
    DxfPrim p;
    p.kind = DxfPrimKind::kLeader;
    p.st = st;
    p.pts = std::move(l.pts);
    p.M().size = doc_.header.dimasz * doc_.header.dimscale * units_;
    if (!Push(std::move(p))) return;
  }
  if (!content.empty()) {
    DxfMtextSpec spec;
    spec.content = content;
    spec.at = text_at;
    spec.height = height > 0 ? height : doc_.header.textsize;
    spec.attachment = 1;
    MtextLayout(spec, m, st);
  }
}

// Builds an outline of straight segments, closing from the last point back to the first and
// skipping zero-length segments. A SOLID triangle, passed as v0, v1, v2, v2, keeps three segments.
// Fewer than two segments produce nothing.
void DxfCollector::SolidFill(const std::vector<DxfP2>& pts, const DxfStyle2& st) {
  DxfPrim p;
  p.kind = DxfPrimKind::kFill;
  p.st = st;
  for (size_t i = 0; i < pts.size(); ++i) {
    DxfP2 a = pts[i], b = pts[(i + 1) % pts.size()];
    if (a.x == b.x && a.y == b.y) continue;
    DxfSeg s;
    s.kind = 2;
    s.v[0] = a.x, s.v[1] = a.y, s.v[2] = b.x, s.v[3] = b.y;
    p.M().outline.push_back(s);
  }
  if (p.M().outline.size() < 2) return;
  // A true colour is used as it is; otherwise the ACI is converted with Dxf_AciRgb.
  p.M().fill_rgb = st.true_color ? st.color : Dxf_AciRgb(static_cast<int>(st.color));
  p.M().pattern = -1;  // solid
  Push(std::move(p));
}
