// The memory drawing database's elements as the renderer's drawers see them.
#include <cstring>

#include "drawlib/render/record_fields.h"
#include "driver/common/mem_db_state.h"

namespace {

int AbsKind(int kind) { return kind < 0 ? -kind : kind; }

class MemDbSource : public ElementSource {
 public:
  bool Element(int32_t number, ElementView* out) const override {
    const DisplayList* list = MemDb_State().list.get();
    const DlNode* node = list ? list->Find(number) : nullptr;
    if (!node) return false;
    // A fill reads its groups' members as records alone.
    ElementView v;
    v.number = node->element();
    v.kind = node->kind();
    v.layer = node->layer();
    v.override_colour = node->colour();
    v.record = node->data();
    v.length = node->length();
    *out = v;
    return true;
  }
  bool HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const override {
    const auto& holes = MemDb_State().holes;
    auto it = holes.find(number);
    if (it == holes.end() || hole < 1 || hole > int(it->second.size())) return false;
    const auto& segments = it->second[hole - 1];
    if (segment < 1 || segment > int(segments.size())) return false;
    std::memcpy(out, segments[segment - 1].data(), 50);
    return true;
  }
};


RenderAttr Convert(const DlAttr& a) {
  RenderAttr r;
  r.number = a.number;
  r.kind = a.kind;
  r.pen_record.colour = a.pen.colour;
  r.pen_record.width = a.pen.width;
  r.pen = a.kind == kDlAttrFace || a.kind == kDlAttrArrow ? 0 : a.a;
  if (a.kind == kDlAttrLine) {
    r.line_kind = a.b;
    std::memcpy(r.line_values, a.d, sizeof r.line_values);
  } else if (a.kind != kDlAttrPoint) {
    r.value = a.kind == kDlAttrFace || a.kind == kDlAttrArrow ? a.a : a.b;
    r.value2 = a.kind == kDlAttrFace || a.kind == kDlAttrArrow ? a.b : 0;
    r.size = a.kind == kDlAttrFace ? 0 : a.d[0];
  }
  if (a.kind == kDlAttrText) {
    std::memcpy(r.face, a.face, sizeof r.face);
    r.face[sizeof r.face - 1] = '\0';
  }
  return r;
}

}  // namespace

const ElementSource& MemDb_Source() {
  static MemDbSource source;
  return source;
}

void DraftRast_MemDBView(const DlNode& node, MemDbElement* out) {
  const MemDb& db = MemDb_State();
  ElementView& v = out->view;
  v = ElementView{};
  v.number = node.element();
  v.kind = node.kind();
  v.layer = node.layer();
  v.override_colour = node.colour();
  v.record = node.data();
  v.length = node.length();
  v.source = &MemDb_Source();
  RecordFields rec(node.data(), node.length());
  const int kind = AbsKind(v.kind);
  const DisplayList* list = db.list.get();
  if (const DlAttr* a = list && rec.Has(6, 2) ? list->FindAtr(rec.I16(6)) : nullptr) {
    out->attr = Convert(*a);
    v.attr = &out->attr;
  }
  const bool face = kind == 5 || kind == 6 || kind == 16;
  const bool arrow = kind == 10 || kind == 11 || kind == 12;
  if (list && (face || arrow) && rec.Has(8, 2)) {
    if (const DlAttr* a = list->FindAtr(rec.I16(8))) {
      out->second = Convert(*a);
      if (face && a->kind == kDlAttrFace) v.face = &out->second;
      if (arrow && a->kind == kDlAttrArrow) v.arrow = &out->second;
    }
  }
  if (auto d = db.dashes.find(v.number); d != db.dashes.end()) v.dash = &d->second;
  if (auto e = db.ext.find(v.number); e != db.ext.end()) v.ext = &e->second;
}
