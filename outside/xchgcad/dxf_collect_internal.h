// The entity walker of the converter (dxf_collect*.cpp).
#pragma once

#include <map>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "outside/xchgcad/dxf_internal.h"

// What an insert hands down to the entities of its block.
struct DxfInherit {
  std::string layer = "0";
  int aci = 7;
  int32_t true_color = -1;
  int weight = 25;
  std::string ltype;
  int depth = 0;
};

struct DxfVertex {
  DxfV3 p;
  double w0 = 0, w1 = 0, bulge = 0;
};

// MTEXT content and placement (also for embedded MTEXT and multileaders).
struct DxfMtextSpec {
  std::string content;       // file bytes
  DxfV3 at;                  // insertion point (WCS)
  DxfV3 dir{1, 0, 0};        // x direction (WCS)
  bool has_dir = false;
  double rotation = 0;       // degrees, when no direction
  DxfV3 normal{0, 0, 1};
  double height = 0, width = 0, spacing = 1;
  int attachment = 1, direction = 1;
  std::string style;
};

class DxfCollector {
 public:
  DxfCollector(const DxfDocument& doc, DxfTextContext* tc, const DxfConvertOptions& opt, double units,
               DxfCollectResult* out, DxfReport* report);
  void Run(const std::vector<const DxfEntity*>& entities);
  // The model seen through a viewport: entities through `view` (model to
  // paper), layers named in `frozen` (upper-case) left out.
  void RunView(const std::vector<const DxfEntity*>& entities, const DxfMatrix& view,
               const std::set<std::string>& frozen);

 private:
  void Warn(const std::string& w);
  int LayerNumber(const std::string& raw);
  int LineIndex(const std::string& name);
  std::string Utf8(std::string_view raw);
  bool LayerHidden(const std::string& name) const;
  bool Resolve(const DxfEntity& e, const DxfInherit& in, DxfInherit* res, DxfStyle2* st, bool check_visible = true);
  bool Push(DxfPrim&& p);
  void Skip(const std::string& type);
  // An entity whose angle or parameter no drawing holds: warned, counted as skipped.
  void Refuse(const std::string& type, const char* what);
  bool DashTable(const DxfStyle2& st) const;

  void Entity(const DxfEntity& e, const DxfMatrix& m, const DxfInherit& in);
  void Expand(const DxfBlock& b, const DxfMatrix& m, const DxfInherit& in);
  void Insert(const DxfEntity& e, const DxfMatrix& m, const DxfInherit& in);
  // What a block's whole insert tree would cost, counted before anything is
  // expanded: the elements it draws (each entity of a drawn kind by the
  // points it writes, a polyline by its vertices; inner inserts times their
  // copies) and the entities its expansion walks (every one: an insert of an
  // empty or undefined block, or an entity of a kind not drawn, draws
  // nothing but is walked all the same). A tree past the element cap on
  // either count is refused at once. `depth` is the nesting the block would
  // be expanded at: levels past the expansion's limit draw nothing and are
  // not counted, which also bounds the count's own recursion however deep a
  // file nests its blocks.
  struct TreeCost {
    double draws = 0;
    double walks = 0;
  };
  TreeCost TreeCount(const DxfBlock& b, int depth);
  // What one entity of a drawn kind counts in a tree: the points it writes.
  double EntityWeight(const DxfEntity& e) const;
  // Whether `copies` of the block's tree stay within the cap; else warned
  // and the collection ends.
  bool Affordable(const DxfBlock& b, const std::string& name, int depth, double copies);
  void Dimension(const DxfEntity& e, const DxfMatrix& m, const DxfInherit& in);
  void Curve(const std::vector<DxfBezier>& spans, const DxfStyle2& st);
  void ArcOrEllipse(const DxfMatrix& ocs, DxfV3 c, double r, double a0, double a1, const DxfStyle2& st);
  void Ellipse(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void Spline(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void Poly(const std::vector<DxfP2>& pts, bool closed, const DxfStyle2& st);
  void Vertices(const std::vector<DxfVertex>& v, bool closed, const DxfMatrix& ocs, const DxfStyle2& st);
  void Band(const DxfVertex& a, const DxfVertex& b, const DxfArc* arc, const DxfMatrix& ocs, const DxfStyle2& st);
  void LwPolyline(const DxfEntity& e, const DxfMatrix& ocs, const DxfStyle2& st);
  void Polyline(const DxfEntity& e, const DxfMatrix& m, const DxfMatrix& ocs, const DxfStyle2& st);
  // A line between two points; a zero-length one only when `keep_point`
  // (a LINE of one point still marks its place; a mesh edge does not).
  void Edge(const DxfMatrix& m, DxfV3 a, DxfV3 b, const DxfStyle2& st, bool keep_point = false);
  void PolyfaceMesh(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void PolygonMesh(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void Point(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void Leader(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void MultiLeader(const DxfEntity& e, const DxfMatrix& m, const DxfStyle2& st);
  void SolidFill(const std::vector<DxfP2>& pts, const DxfStyle2& st);
  void Hatch(const DxfEntity& e, const DxfMatrix& ocs, const DxfStyle2& st);
  // Texts (dxf_collect_text.cpp).
  struct Font {
    int number = 0;
    bool truetype = false;
    int half_width = 0;
  };
  Font FontOf(const DxfStyle* style);
  void Text(const DxfEntity& e, const DxfMatrix& ocs, const DxfMatrix& m, const DxfStyle2& st, bool show_tag);
  void Mtext(const DxfEntity& e, uint32_t begin, uint32_t end, const DxfMatrix& m, const DxfStyle2& st);
  void MtextLayout(const DxfMtextSpec& spec, const DxfMatrix& m, const DxfStyle2& st);
  // One line of text: start and direction in the text's own plane (local
  // coordinates of `m`), lengths by the drawing's rule after the transform.
  void TextLine(const std::string& cp932, const DxfMatrix& m, DxfP2 start, double angle, double height,
                double ratio, double oblique, const Font& font, bool vertical, const DxfStyle2& st);
  double LocalLength(const std::string& cp932, const DxfMatrix& m, double angle, double height, double ratio,
                     const Font& font, bool vertical);

  const DxfDocument& doc_;
  DxfTextContext* tc_;
  const DxfConvertOptions& opt_;
  double units_;
  DxfCollectResult& out_;
  DxfReport& report_;
  std::vector<const DxfBlock*> path_;
  std::map<std::string, int> layers_;
  std::map<std::string, int> line_index_;
  std::map<std::string, int> tt_fonts_;
  // What an entity's layer name resolves to, looked up once per name.
  struct LayerInfo {
    const DxfLayer* layer = nullptr;
    bool hidden = false;
    int number = 1;
  };
  const LayerInfo& InfoOf(const std::string& name);
  std::unordered_map<std::string, LayerInfo> layer_info_;
  std::unordered_map<const DxfStyle*, Font> style_fonts_;
  std::set<std::string> warned_;
  std::map<std::pair<const DxfBlock*, int>, TreeCost> tree_counts_;
  double walked_ = 0;  // entities walked so far, against the element cap
  double written_ = 0;  // the weight of the primitives collected (PrimWeight), against the same cap
  int shx_font_ = 0;
  const std::set<std::string>* frozen_ = nullptr;  // a viewport's frozen layers
};
