// The whole conversion: tags, document, texts, spaces and units, entities
// into primitives, primitives into the drawing; and `vekdxf --info`.
#include "outside/xchgcad/dxf_convert.h"

#include <algorithm>
#include <cmath>

#include "outside/xchgcad/dxf_clip.h"
#include "outside/xchgcad/dxf_collect_internal.h"

namespace {

// $INSUNITS to millimetres (0 when the unit is not one we scale).
double UnitsToMm(int code, bool* known) {
  *known = true;
  // Code 0 counts as known and unscaled; any code not listed also returns 1 but clears *known,
  // which Dxf_Convert reports as a warning. Example: code 1 gives 25.4 mm per drawing unit.
  switch (code) {
    case 1: return 25.4;
    case 2: return 304.8;
    case 4: return 1;
    case 5: return 10;
    case 6: return 1000;
    case 7: return 1e6;
    case 9: return 0.0254;
    case 10: return 914.4;
    case 14: return 100;
    case 0: return 1;
    default: *known = false; return 1;
  }
}

// A DWG image maps to kDxfForeign and any other tag or structure failure to kDxfMalformed; builder
// warnings are copied with the source name in front.
int ReadDocument(const std::string& bytes, const std::string& source, DxfDocument* doc, DxfReport* report) {
  std::string error;
  switch (Dxf_ReadTags(bytes, &doc->tags, &error)) {
    case DxfReadResult::kOk: break;
    case DxfReadResult::kDwg: report->error = source + ": " + error; return kDxfForeign;
    default: report->error = source + " " + error; return kDxfMalformed;
  }
  if (!Dxf_BuildDocument(doc, &error)) {
    report->error = source + " " + error;
    return kDxfMalformed;
  }
  for (const std::string& w : doc->warnings) report->warnings.push_back(source + ": " + w);
  return kDxfDone;
}

// The paper-space entities of a layout: the active one's are in ENTITIES
// with 67 = 1, the others in their own *Paper_Space block. Viewports included.
std::vector<const DxfEntity*> LayoutEntities(const DxfDocument& doc, const DxfLayout& l) {
  // The block name is looked up by the layout's block-record handle. The *Paper_Space layout gets
  // both the ENTITIES marked paper and that block's own entities.
  std::vector<const DxfEntity*> out;
  auto name = doc.block_record_names.find(l.block_record);
  const std::string block = name == doc.block_record_names.end() ? "" : name->second;
  if (Dxf_SameName(block, "*Paper_Space")) {
    for (const DxfEntity& e : doc.entities)
      if (e.paper) out.push_back(&e);
  }
  if (const DxfBlock* b = block.empty() ? nullptr : doc.FindBlock(block))
    for (const DxfEntity& e : b->entities) out.push_back(&e);
  return out;
}

// A layout: its own entities, then the model through each viewport but the
// overall one (the layout's first, id 1), clipped to it.
void CollectLayout(const DxfDocument& doc, DxfCollector* c, DxfCollectResult* out, const DxfLayout& l,
                   const DxfConvertOptions& opt, double units) {
  // The layout's own entities are collected first. Then each viewport appends the model, minus
  // paper entities, and its new primitives are clipped to the viewport's paper rectangle.
  std::vector<const DxfEntity*> own, model, viewports;
  for (const DxfEntity* e : LayoutEntities(doc, l)) (e->type == "VIEWPORT" ? viewports : own).push_back(e);
  for (const DxfEntity& e : doc.entities)
    if (!e.paper) model.push_back(&e);
  c->Run(own);
  bool overall_seen = false;
  for (const DxfEntity* v : viewports) {
    // Group 69 = 1 marks the overall viewport. Without group 69, the first viewport is taken as
    // overall.
    const bool overall = Dxf_Has(doc, *v, 69) ? Dxf_Int(doc, *v, 69, 0) == 1 : !overall_seen;
    overall_seen = true;
    if (overall || Dxf_Int(doc, *v, 68, 1) <= 0) continue;  // the paper itself; off or not on the screen
    const double w = Dxf_Num(doc, *v, 40, 0), h = Dxf_Num(doc, *v, 41, 0), vh = Dxf_Num(doc, *v, 45, 0);
    if (!(w > 0) || !(h > 0) || !(vh > 0)) continue;
    const DxfV3 centre = Dxf_Point(doc, *v, 10);
    // k maps model units to paper: viewport height over view height. Example: paper height 100 and
    // view height 500 give 0.2. The chain is translate to the centre, rotate by twist, scale by k,
    // after moving the view centre (12, 22) to the origin.
    const double k = h / vh, twist = Dxf_Num(doc, *v, 51, 0) * 3.14159265358979323846 / 180;
    DxfMatrix m = Dxf_Multiply(Dxf_Translation({centre.x, centre.y, 0}), Dxf_RotationZ(twist));
    m = Dxf_Multiply(m, Dxf_Scaling(k, k, k));
    m = Dxf_Multiply(m, Dxf_Translation({-Dxf_Num(doc, *v, 12, 0), -Dxf_Num(doc, *v, 22, 0), 0}));
    std::set<std::string> frozen;
    // Group 341 handles are matched against layer handles and collected as uppercased layer names
    // for RunView to leave out.
    for (const DxfTag* t = doc.Begin(*v); t != doc.End(*v); ++t)
      if (t->code == 341)
        for (const DxfLayer& layer : doc.layers)
          if (layer.handle == doc.Text(*t)) frozen.insert(Dxf_Upper(layer.name));
    const size_t from = out->prims.size();
    c->RunView(model, m, frozen);
    // Rectangle in millimetres; in survey mode x and y are exchanged to match the primitives.
    DxfRect r{(centre.x - w / 2) * units, (centre.y - h / 2) * units, (centre.x + w / 2) * units,
              (centre.y + h / 2) * units};
    if (opt.survey) r = {r.y0, r.x0, r.y1, r.x1};
    Dxf_ClipPrims(&out->prims, from, r);
    if (out->limit) return;
  }
}

// A layout's paper and its lower-left corner: its limits, else its plot
// settings' paper from the origin (72: 0 inches, 73: 1 and 3 turned a quarter).
bool LayoutPaper(const DxfLayout& l, double* w, double* h, double* x0, double* y0) {
  *x0 = *y0 = 0;
  // Limits count only with positive width and height. Otherwise the plot-settings paper is used,
  // converted from inches when plot units is 0 and turned for rotation 1 or 3. The corner then
  // stays at 0, and a non-positive paper returns false.
  if (l.has_limits && l.limits[2] > l.limits[0] && l.limits[3] > l.limits[1]) {
    *w = l.limits[2] - l.limits[0], *h = l.limits[3] - l.limits[1];
    *x0 = l.limits[0], *y0 = l.limits[1];
    return true;
  }
  const double k = l.plot_units == 0 ? 25.4 : 1;
  *w = l.paper_w * k, *h = l.paper_h * k;
  if (l.plot_rotation == 1 || l.plot_rotation == 3) std::swap(*w, *h);
  return *w > 0 && *h > 0;
}

}  // namespace

int Dxf_Collect(const DxfDocument& doc, DxfTextContext* text, const DxfConvertOptions& opt, double units,
                DxfCollectResult* out, DxfReport* report, const DxfLayout** used) {
  *used = nullptr;
  // A layout named Model means model space. With several layouts of the same name, the last one in
  // the list is used.
  if (!opt.layout.empty() && !Dxf_SameName(opt.layout, "Model")) {
    const DxfLayout* found = nullptr;
    for (const DxfLayout& l : doc.layouts)
      if (Dxf_SameName(l.name, opt.layout)) found = &l;
    if (!found) {
      report->error = "no layout named \"" + opt.layout + "\"";
      return kDxfUsage;
    }
    DxfCollector c(doc, text, opt, units, out, report);
    CollectLayout(doc, &c, out, *found, opt, units);
    *used = found;
    return out->limit ? kDxfLimit : kDxfDone;
  }
  std::vector<const DxfEntity*> entities;
  for (const DxfEntity& e : doc.entities)
    if (!e.paper) entities.push_back(&e);
  DxfCollector c(doc, text, opt, units, out, report);
  c.Run(entities);
  if (out->limit) return kDxfLimit;
  // Fallback only when no layout was asked for. Layouts are tried in tab order, the stable sort
  // keeping file order on ties. Each gets a fresh collector and result; the first with primitives
  // replaces out and sets *used.
  if (out->prims.empty() && opt.layout.empty()) {
    // Nothing in the model: the first layout in tab order that holds something.
    std::vector<const DxfLayout*> order;
    for (const DxfLayout& l : doc.layouts)
      if (!Dxf_SameName(l.name, "Model")) order.push_back(&l);
    std::stable_sort(order.begin(), order.end(),
                     [](const DxfLayout* a, const DxfLayout* b) { return a->tab_order < b->tab_order; });
    for (const DxfLayout* l : order) {
      DxfCollectResult again;
      DxfCollector c2(doc, text, opt, units, &again, report);
      CollectLayout(doc, &c2, &again, *l, opt, units);
      if (again.limit) return kDxfLimit;
      if (again.prims.empty()) continue;
      report->warnings.push_back("the model space holds nothing to draw; layout \"" + l->name + "\" is converted");
      *out = std::move(again);
      *used = l;
      break;
    }
  }
  return kDxfDone;
}

int Dxf_Convert(const std::string& bytes, const std::string& source, const DxfConvertOptions& opt, DrawDbDrawing* d,
                DxfReport* report) {
  DxfDocument doc;
  int rc = ReadDocument(bytes, source, &doc, report);
  if (rc != kDxfDone) return rc;
  std::string cp_warning;
  DxfTextContext text = Dxf_TextContext(doc.header.acadver, doc.header.codepage, opt.codepage, &cp_warning);
  if (!cp_warning.empty()) report->warnings.push_back(source + ": " + cp_warning);
  // units scales drawing units to millimetres for both the collector and the layout paper below.
  bool known = true;
  const double units = UnitsToMm(doc.header.insunits, &known);
  if (!known)
    report->warnings.push_back(source + ": drawing unit " + std::to_string(doc.header.insunits) +
                               " ($INSUNITS) is taken as millimetres");
  DxfCollectResult col;
  const DxfLayout* layout = nullptr;
  rc = Dxf_Collect(doc, &text, opt, units, &col, report, &layout);
  if (rc == kDxfLimit) {
    report->error = source + ": more than " + std::to_string(opt.max_elements) + " elements; nothing is written";
    return rc;
  }
  if (rc != kDxfDone) {
    report->error = source + ": " + report->error;
    return rc;
  }
  // A layout is drawn on its own paper, at 1:1, unless the command line says otherwise.
  DxfConvertOptions placed = opt;
  // The layout's paper, in drawing units, is scaled to millimetres. Scale 1 and the limits' corner
  // apply only when the command line set no scale.
  if (layout && !placed.has_paper &&
      LayoutPaper(*layout, &placed.paper_w, &placed.paper_h, &placed.origin_x, &placed.origin_y)) {
    placed.has_paper = true;
    placed.paper_w *= units, placed.paper_h *= units;
    placed.origin_x *= units, placed.origin_y *= units;
    placed.orient = 3;
    if (!placed.has_scale) {
      placed.has_scale = true, placed.scale = 1;
      placed.has_origin = true;
    }
  }
  DrawDb_InitNewDefaults(d);
  std::string tail;
  rc = Dxf_Write(doc, col, placed, d, report, &tail);
  report->entities_read = col.entities;
  report->replaced_chars = text.replaced;
  if (rc == kDxfNothing) {
    report->error = source + ": nothing to draw";
    return rc;
  }
  if (rc == kDxfLimit) {
    report->error = source + ": more than " + std::to_string(opt.max_elements) + " elements; nothing is written";
    return rc;
  }
  std::string skipped;
  // col.skipped entries become "name count" pairs joined by commas.
  for (const auto& [name, n] : col.skipped) skipped += (skipped.empty() ? "" : ", ") + name + " " + std::to_string(n);
  report->summary = source + ": " + std::to_string(col.entities) + " entities read, " +
                    std::to_string(report->elements_written) + " elements written, " + tail +
                    (skipped.empty() ? "" : ", skipped: " + skipped) +
                    (text.replaced ? ", " + std::to_string(text.replaced) + " characters replaced by 〓" : "");
  return kDxfDone;
}

int Dxf_Info(const std::string& bytes, const std::string& source, const std::string& codepage, std::string* out,
             DxfReport* report) {
  DxfDocument doc;
  int rc = ReadDocument(bytes, source, &doc, report);
  if (rc != kDxfDone) return rc;
  std::string w;
  DxfTextContext text = Dxf_TextContext(doc.header.acadver, doc.header.codepage, codepage, &w);
  // Each name is converted through a copy of the text context, so the real context's state is left
  // as it was.
  auto u = [&](const std::string& raw) {
    DxfTextContext scratch = text;
    return Dxf_ExpandEscapes(&scratch, Dxf_ToUtf8(&scratch, raw), false);
  };
  std::string& s = *out;
  s += "file: " + source + (doc.tags.binary ? " (binary)" : " (ASCII)") + "\n";
  s += "version: " + (doc.header.acadver.empty() ? std::string("unknown") : doc.header.acadver) + "\n";
  s += "code page: " + (text.utf8 ? std::string("UTF-8") : "ANSI_" + std::to_string(text.code_page)) +
       (doc.header.codepage.empty() ? "" : " ($DWGCODEPAGE " + doc.header.codepage + ")") + "\n";
  s += "units: " + std::to_string(doc.header.insunits) + "\n";
  s += "layers: " + std::to_string(doc.layers.size()) + "\n";
  for (const DxfLayer& l : doc.layers) {
    // A negative layer colour means the layer is off; its absolute value is the colour shown.
    std::string state = l.color < 0 ? "off" : "on";
    if (l.flags & 1) state += ", frozen";
    if (!l.plot) state += ", not plotted";
    s += "  " + u(l.name) + ": " + state + ", colour " + std::to_string(std::abs(l.color)) + "\n";
  }
  s += "styles: " + std::to_string(doc.styles.size()) + "\n";
  for (const DxfStyle& st : doc.styles)
    s += "  " + u(st.name) + ": " + u(st.font) + (st.face.empty() ? "" : " (" + u(st.face) + ")") + "\n";
  s += "layouts: " + std::to_string(doc.layouts.size()) + "\n";
  for (const DxfLayout& l : doc.layouts) s += "  " + u(l.name) + " (tab " + std::to_string(l.tab_order) + ")\n";
  s += "blocks: " + std::to_string(doc.blocks.size()) + "\n";
  for (const DxfBlock& b : doc.blocks)
    s += "  " + u(b.name) + ": " + std::to_string(b.entities.size()) + " entities\n";
  std::map<std::string, int64_t> counts;
  // Paper entities are counted under their own key; std::map lists the keys in sorted order.
  for (const DxfEntity& e : doc.entities) ++counts[e.type + (e.paper ? " (paper)" : "")];
  s += "entities: " + std::to_string(doc.entities.size()) + "\n";
  for (const auto& [k, n] : counts) s += "  " + k + ": " + std::to_string(n) + "\n";
  return kDxfDone;
}
