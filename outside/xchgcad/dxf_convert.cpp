// The whole conversion: tags, document, texts, spaces and units, entities
// into primitives, primitives into the drawing; and `vekdxf --info`.
#include "outside/xchgcad/dxf_convert.h"

#include <algorithm>
#include <cmath>

#include "outside/xchgcad/dxf_collect_internal.h"

namespace {

// $INSUNITS to millimetres (0 when the unit is not one we scale).
double UnitsToMm(int code, bool* known) {
  *known = true;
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
// with 67 = 1, the others in their own *Paper_Space block.
std::vector<const DxfEntity*> LayoutEntities(const DxfDocument& doc, const DxfLayout& l) {
  std::vector<const DxfEntity*> out;
  auto name = doc.block_record_names.find(l.block_record);
  const std::string block = name == doc.block_record_names.end() ? "" : name->second;
  if (Dxf_SameName(block, "*Paper_Space")) {
    for (const DxfEntity& e : doc.entities)
      if (e.paper) out.push_back(&e);
  }
  if (const DxfBlock* b = block.empty() ? nullptr : doc.FindBlock(block))
    for (const DxfEntity& e : b->entities)
      if (e.type != "VIEWPORT") out.push_back(&e);
  return out;
}

}  // namespace

int Dxf_Collect(const DxfDocument& doc, DxfTextContext* text, const DxfConvertOptions& opt, double units,
                DxfCollectResult* out, DxfReport* report) {
  std::vector<const DxfEntity*> entities;
  if (!opt.layout.empty() && !Dxf_SameName(opt.layout, "Model")) {
    const DxfLayout* found = nullptr;
    for (const DxfLayout& l : doc.layouts)
      if (Dxf_SameName(l.name, opt.layout)) found = &l;
    if (!found) {
      report->error = "no layout named \"" + opt.layout + "\"";
      return kDxfUsage;
    }
    entities = LayoutEntities(doc, *found);
    report->warnings.push_back("layout \"" + opt.layout +
                               "\": its paper-space entities are converted; the model shown in its viewports is not");
  } else {
    for (const DxfEntity& e : doc.entities)
      if (!e.paper) entities.push_back(&e);
  }
  DxfCollector c(doc, text, opt, units, out, report);
  c.Run(entities);
  if (out->limit) return kDxfLimit;
  if (out->prims.empty() && opt.layout.empty()) {
    // Nothing in the model: the first layout in tab order that holds something.
    std::vector<const DxfLayout*> order;
    for (const DxfLayout& l : doc.layouts)
      if (!Dxf_SameName(l.name, "Model")) order.push_back(&l);
    std::stable_sort(order.begin(), order.end(), [](const DxfLayout* a, const DxfLayout* b) { return a->tab_order < b->tab_order; });
    for (const DxfLayout* l : order) {
      std::vector<const DxfEntity*> paper = LayoutEntities(doc, *l);
      if (paper.empty()) continue;
      DxfCollectResult again;
      DxfCollector c2(doc, text, opt, units, &again, report);
      c2.Run(paper);
      if (again.limit) return kDxfLimit;
      if (again.prims.empty()) continue;
      report->warnings.push_back("the model space holds nothing to draw; layout \"" + l->name + "\" is converted");
      *out = std::move(again);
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
  bool known = true;
  const double units = UnitsToMm(doc.header.insunits, &known);
  if (!known)
    report->warnings.push_back(source + ": drawing unit " + std::to_string(doc.header.insunits) +
                               " ($INSUNITS) is taken as millimetres");
  DxfCollectResult col;
  rc = Dxf_Collect(doc, &text, opt, units, &col, report);
  if (rc == kDxfLimit) {
    report->error = source + ": more than " + std::to_string(opt.max_elements) + " elements; nothing is written";
    return rc;
  }
  if (rc != kDxfDone) {
    report->error = source + ": " + report->error;
    return rc;
  }
  DrawDb_InitNewDefaults(d);
  std::string tail;
  rc = Dxf_Write(doc, col, opt, d, report, &tail);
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
  for (const DxfEntity& e : doc.entities) ++counts[e.type + (e.paper ? " (paper)" : "")];
  s += "entities: " + std::to_string(doc.entities.size()) + "\n";
  for (const auto& [k, n] : counts) s += "  " + k + ": " + std::to_string(n) + "\n";
  return kDxfDone;
}
