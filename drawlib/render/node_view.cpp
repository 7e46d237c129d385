#include "drawlib/render/node_view.h"

#include <cstring>

#include "drawlib/render/record_fields.h"

namespace {

// AttrInto sets each field by name: a new field must join it.
static_assert(sizeof(RenderAttr) == 96, "a field of RenderAttr that AttrInto does not set");

// Fills r in place: the pass over a drawing's elements makes one or two of
// these per element, and a returned copy doubled their cost.
void AttrInto(const DlAttr& a, RenderAttr& r) {
  // Every field set one by one: clearing the whole value first became a
  // string store that cost more than the rest.
  r.number = a.number;
  r.kind = a.kind;
  r.pen = 0;
  r.line_kind = 0;
  r.line_values[0] = r.line_values[1] = r.line_values[2] = 0;
  r.value = 0;
  r.value2 = 0;
  r.size = 0;
  if (a.kind != kDlAttrText) std::memset(r.face, 0, sizeof r.face);
  r.pen_record.colour = a.pen.colour;
  r.pen_record.width = a.pen.width;
  switch (a.kind) {
    case kDlAttrPoint: r.pen = a.a; break;
    case kDlAttrLine:
      r.pen = a.a;
      r.line_kind = a.b;
      std::memcpy(r.line_values, a.d, sizeof r.line_values);
      break;
    case kDlAttrFace: r.value = a.a; r.value2 = a.b; break;
    case kDlAttrText:
      r.pen = a.a;
      r.value = a.b;
      r.size = a.d[0];
      std::memcpy(r.face, a.face, sizeof r.face);
      r.face[sizeof r.face - 1] = '\0';
      break;
    case kDlAttrMark: r.pen = a.a; r.value = a.b; r.size = a.d[0]; break;
    case kDlAttrArrow: r.value = a.a; r.value2 = a.b; r.size = a.d[0]; break;
  }
}

}  // namespace

RenderAttr Render_AttrOf(const DlAttr& a) {
  RenderAttr r;
  AttrInto(a, r);
  return r;
}

void Render_NodeView(const DlNode& node, const DisplayList* list, const ElementSource* source,
                     const std::unordered_map<int32_t, RenderDash>& dashes,
                     const std::unordered_map<int32_t, RenderSymbExt>& ext, NodeElement* out) {
  ElementView& v = out->view;
  v = ElementView{};
  v.number = node.element();
  v.kind = node.kind();
  v.layer = node.layer();
  v.override_colour = node.colour();
  v.record = node.data();
  v.length = node.length();
  v.source = source;
  RecordFields rec(node.data(), node.length());
  const int kind = v.kind < 0 ? -v.kind : v.kind;
  if (const DlAttr* a = list && rec.Has(6, 2) ? list->FindAtr(rec.I16(6)) : nullptr) {
    AttrInto(*a, out->attr);
    v.attr = &out->attr;
  }
  const bool face = kind == 5 || kind == 6 || kind == 16;
  const bool arrow = kind == 10 || kind == 11 || kind == 12;
  if (list && (face || arrow) && rec.Has(8, 2)) {
    if (const DlAttr* a = list->FindAtr(rec.I16(8))) {
      AttrInto(*a, out->second);
      if (face && a->kind == kDlAttrFace) v.face = &out->second;
      if (arrow && a->kind == kDlAttrArrow) v.arrow = &out->second;
    }
  }
  // Most drawings have neither: an empty map is not asked (a find still
  // divides for its bucket).
  if (!dashes.empty())
    if (auto d = dashes.find(v.number); d != dashes.end()) v.dash = &d->second;
  if (!ext.empty())
    if (auto e = ext.find(v.number); e != ext.end()) v.ext = &e->second;
}
