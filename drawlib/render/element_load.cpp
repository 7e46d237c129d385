/*
 * Copies per-element extras from the drawing database into the display list and into side tables
 * while elements are loaded. Store first puts the element's attributes into the display list,
 * including a face's or arrowhead's second attribute. It remembers per number what is stored or
 * absent, so the attribute cache is queried only for new numbers. It then keeps dash values,
 * symbol extensions and hole segments in RenderLoadLists, keyed by the element's position.
 * ListElementSource gives the fill drawer group members as bare records and the hole segments kept
 * here. The constructor and destructor bracket the attribute cache's lifetime.
 */
#include "drawlib/render/element_load.h"

#include <algorithm>
#include <cstring>

#include "drawlib/paint.h"
#include "drawlib/render/att_cache.h"
#include "maker/drawdb/reader.h"

namespace {

// Tags of what an attribute slot holds: the main classes 1, 2, 4 and 5 (a
// line with a face or arrowhead stores as class 2), and faces and
// arrowheads, which share the slots' numbers.
constexpr uint8_t kStoredFace = 6;
// Bit builds a one-byte mask, so every tag, these two included, must stay below 8.
constexpr uint8_t kStoredArrow = 7;

uint8_t Bit(uint8_t tag) { return static_cast<uint8_t>(1u << tag); }

DlPen PenOf(DBCB* dbcb, int16_t pen, bool paint) {
  DlPen out;
  uint8_t r = 0, g = 0, b = 0;
  double width = -1;
  int found = paint ? ODB_Get_PaintPenInfo_CL(dbcb, pen, &r, &g, &b, &width, nullptr, nullptr)
                    : ODB_Get_PenInfo_CL(dbcb, pen, &r, &g, &b, &width, nullptr, nullptr);
  if (found) {
    // The colour packs as red in the low byte, then green, then blue. When the lookup fails, the
    // default DlPen is returned.
    out.colour = r | (g << 8) | (b << 16);
    out.width = width;
  }
  return out;
}

bool IsFace(int kind) { return kind == 5 || kind == 6 || kind == 16; }
bool IsArrow(int kind) { return kind == 10 || kind == 11 || kind == 12; }

}  // namespace

void RenderLoadLists::Clear() {
  ext.clear();
  dashes.clear();
  holes.clear();
}

bool RenderLoadLists::HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const {
  auto it = holes.find(number);
  // Holes and segments are numbered from 1. Any number out of range returns false, which ends the
  // reading loops in Render_Fill.
  if (it == holes.end() || hole < 1 || hole > int(it->second.size())) return false;
  const auto& segments = it->second[hole - 1];
  if (segment < 1 || segment > int(segments.size())) return false;
  std::memcpy(out, segments[segment - 1].data(), 50);
  return true;
}

bool ListElementSource::Element(int32_t number, ElementView* out) const {
  const DisplayList* list = list_();
  const DlNode* node = list ? list->Find(number) : nullptr;
  if (!node) return false;
  // A fill reads its groups' members as records alone.
  ElementView v;
  // Only the number, kind, layer, colour, record and length are filled; the rest of the view keeps
  // its defaults.
  v.number = node->element();
  v.kind = node->kind();
  v.layer = node->layer();
  v.override_colour = node->colour();
  v.record = node->data();
  v.length = node->length();
  *out = v;
  return true;
}

bool ListElementSource::HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const {
  return lists_->HoleSegment(number, hole, segment, out);
}

RenderElementLoad::RenderElementLoad(DBCB* dbcb, DisplayList* list, RenderLoadLists* lists)
    : dbcb_(dbcb), list_(list), lists_(lists) {
  AttCache_Init();
}

RenderElementLoad::~RenderElementLoad() { AttCache_Free(); }

void RenderElementLoad::Store(int kind, int32_t position, const RecordFields& rec) {
  StoreAttributes(kind, rec);
  StoreValues(dbcb_, kind, position, lists_);
}

void RenderElementLoad::StoreValues(DBCB* dbcb, int kind, int32_t position, RenderLoadLists* lists) {
  if (kind == 2 || kind == 3 || kind == 4 || kind == 17 || kind == 18 || IsFace(kind)) {
    RenderDash dash;
    if (ODB_GET_ATT_LINE_Plus(dbcb, position, &dash.count, dash.values)) {
      // The dash count is clamped to 0..10 before the dash is kept.
      dash.count = std::clamp<int16_t>(dash.count, 0, 10);
      lists->dashes[position] = dash;
    }
  }
  if (kind == 7 || kind == 8 || kind == 19) {
    RenderSymbExt ext;
    if (ODB_GET_ATT_SYMB_Plus(dbcb, position, &ext.width_ratio, &ext.italic, &ext.unused1, &ext.unused2))
      lists->ext[position] = ext;
  }
  if (!IsFace(kind)) return;
  const int count = ODB_Get_hole_chk(dbcb, position);
  if (count <= 0) return;
  RenderHoles holes;
  // Holes are capped at 32767 so that the hole number fits the int16_t the database calls take.
  for (int hole = 1; hole <= count && hole <= 32767; ++hole) {
    std::vector<std::array<uint8_t, 50>> segments;
    std::array<uint8_t, 50> seg{};
    // The first segment comes from ODB_Get_hole_prm and the rest from ODB_Get_hole_prmNext, until
    // a call returns nonzero. A hole may thus keep no segments.
    for (int rc = ODB_Get_hole_prm(dbcb, position, int16_t(hole), seg.data()); rc == 0;
         rc = ODB_Get_hole_prmNext(dbcb, position, int16_t(hole), seg.data()))
      segments.push_back(seg);
    holes.push_back(std::move(segments));
  }
  lists->holes[position] = std::move(holes);
}

void RenderElementLoad::StoreAttributes(int kind, const RecordFields& rec) {
  const bool face = IsFace(kind), arrow = IsArrow(kind);
  int16_t cls;
  if (kind == 1) cls = kAttClassPoint;
  else if (kind == 7 || kind == 8 || kind == 19) cls = kAttClassSymbol;
  else if (kind == 9) cls = kAttClassMark;
  else if (face) cls = kAttClassLineFace;
  else if (arrow) cls = kAttClassLineArrow;
  else if (kind == 2 || kind == 3 || kind == 4 || kind == 17 || kind == 18) cls = kAttClassLine;
  else return;
  // The main attribute number is at offset 6. Faces and arrowed lines carry a second number at
  // offset 8.
  const int16_t number = rec.I16(6), number2 = face || arrow ? rec.I16(8) : 0;
  // Lines of every class (with a face or arrowhead too) store the same line.
  const uint8_t main_tag = static_cast<uint8_t>(face || arrow ? kAttClassLine : cls);
  const uint8_t second_tag = face ? kStoredFace : kStoredArrow;
  auto known = [this](int16_t number, uint8_t tag) {
    const uint16_t at = static_cast<uint16_t>(number);
    // A number is known for a tag when that tag is stored for it, or when a lookup for it already
    // failed. The index is the number cast to uint16_t, so -1 indexes 65535.
    return tag_[at] == tag || (absent_[at] & Bit(tag)) != 0;
  };
  auto note = [this](int16_t number, uint8_t tag, bool found, bool stored) {
    const uint16_t at = static_cast<uint16_t>(number);
    // A found attribute that the display list refused leaves the tag at 0, so a later element with
    // the same number asks again.
    if (!found) absent_[at] |= Bit(tag);
    else tag_[at] = stored ? tag : 0;
  };
  // Most elements end here: the request, whose clearing cost more than the
  // rest of this, is made for an attribute not yet stored only.
  if (known(number, main_tag) && (!(face || arrow) || known(number2, second_tag))) return;
  AttRequest req;
  req.cls = cls;
  req.number = number;
  req.number2 = number2;
  AttCache_Get(dbcb_, &req);
  const AttValues& v = req.values;
  if (v.found) {
    const DlAttr* put = nullptr;
    switch (req.cls) {
      case kAttClassPoint: put = list_->PutAtrPoint(req.number, v.a, PenOf(dbcb_, v.a, false)); break;
      case kAttClassSymbol: {
        char name[32] = {};
        ODB_DB_Get_TrueTypeFontName(dbcb_, v.b, name);
        name[31] = '\0';
        put = list_->PutAtrText(req.number, v.a, v.b, v.d[0], PenOf(dbcb_, v.a, false), name, 0);
        break;
      }
      case kAttClassMark: put = list_->PutAtrMark(req.number, v.a, v.b, v.d[0], PenOf(dbcb_, v.a, false)); break;
      default: put = list_->PutAtrLine(req.number, v.a, v.b, v.d, PenOf(dbcb_, v.a, false)); break;
    }
    note(req.number, main_tag, true, put != nullptr);
  } else {
    note(req.number, main_tag, false, false);
  }
  const AttValues& w = req.values2;
  const DlAttr* second = nullptr;
  if (face && w.found) {
    // The drawing's own paint colour only with the drawing palette on.
    DlPen paint;
    // Without the drawing palette, the face keeps a default DlPen.
    if (Paint_UseDrawingPalette()) paint = PenOf(dbcb_, w.a, true);
    second = list_->PutAtrFace(req.number2, w.a, w.b, paint);
  }
  if (arrow && w.found) second = list_->PutAtrArrow(req.number2, w.a, w.b, w.d[0]);
  // The second attribute is noted under its own tag, whether it was found or not.
  if (face || arrow) note(req.number2, second_tag, w.found != 0, second != nullptr);
}
