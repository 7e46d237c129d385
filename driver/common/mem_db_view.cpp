// The memory drawing database's elements as the renderer's drawers see them.
#include <cstring>

#include "driver/common/mem_db_state.h"

namespace {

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

}  // namespace

const ElementSource& MemDb_Source() {
  static MemDbSource source;
  return source;
}

void DraftRast_MemDBView(const DlNode& node, MemDbElement* out) {
  const MemDb& db = MemDb_State();
  Render_NodeView(node, db.list.get(), &MemDb_Source(), db.dashes, db.ext, out);
}
