// Attribute nodes of the display list: a pool of fixed slots used from the
// start, indexed by attribute number. The pool's last slot is always the
// blank one that the next new number fills, so a full pool refuses the next
// number instead of overwriting a slot the renderer still reads.
#include <algorithm>
#include <cstring>

#include "toolframe/displaylist/display_list.h"
#include "toolframe/sjis.h"

namespace {

bool SameAttr(const DlAttr& x, const DlAttr& y) {
  return x.kind == y.kind && x.a == y.a && x.b == y.b && std::memcmp(x.d, y.d, sizeof x.d) == 0 &&
         x.pen.colour == y.pen.colour && std::memcmp(&x.pen.width, &y.pen.width, sizeof x.pen.width) == 0 &&
         std::memcmp(x.face, y.face, sizeof x.face) == 0 && x.extra == y.extra;
}

}  // namespace

const DlAttr* DisplayList::FindAtr(int16_t number) const {
  if (!active_) return nullptr;
  uint32_t at = attr_index_[static_cast<uint16_t>(number)];
  return at ? &attrs_[at - 1] : nullptr;
}

// The attribute's node, a new one with the blank defaults when the number is
// new; null when inactive or full.
DlAttr* DisplayList::AttrSlot(int16_t number) {
  if (!active_) return nullptr;
  uint32_t& at = attr_index_[static_cast<uint16_t>(number)];
  if (at) return &attrs_[at - 1];
  if (static_cast<int>(attrs_.size()) >= attr_capacity_) return nullptr;
  attrs_.emplace_back();  // reserved at construction: nothing moves
  attrs_.back().number = number;
  at = static_cast<uint32_t>(attrs_.size());
  return &attrs_.back();
}

// Boxes of elements drawn with an attribute depend on its values: a change
// of a stored attribute makes every box stale. A new attribute changes no
// box, since no element of the list could have used it yet.
const DlAttr* DisplayList::Changed(DlAttr* attr, const DlAttr& before) {
  if (before.kind != kDlAttrNone && !SameAttr(before, *attr)) InvalidateBoxes();
  return attr;
}

int DisplayList::SetAtr(int16_t number, const uint8_t* staged, int32_t length) {
  // Without its kind the bytes say nothing to store. A node holds at most
  // max_staged bytes: of a longer staging the first ones are kept, as the
  // kind and the values lead it.
  if (!staged || length < 2) return 0;
  const int32_t copied = std::min(length, capacity_.max_staged);
  DlAttr* attr = AttrSlot(number);
  if (!attr) return 0;
  const DlAttr before = *attr;
  // Kind, then the registration's values laid out as DlAttr lists them:
  // two i16 and three doubles; what the bytes do not reach is 0.
  uint8_t image[2 + 2 + 2 + 24] = {};
  std::memcpy(image, staged, std::min<size_t>(static_cast<size_t>(copied), sizeof image));
  std::memcpy(&attr->kind, image, 2);
  std::memcpy(&attr->a, image + 2, 2);
  std::memcpy(&attr->b, image + 4, 2);
  std::memcpy(attr->d, image + 6, 24);
  Changed(attr, before);
  return copied;
}

// A load's store: the attribute gets the values given (with their pen
// record, or keeping the one it has when `values` has none).
const DlAttr* DisplayList::PutAttr(int16_t number, const DlAttr& values, bool has_pen) {
  DlAttr* attr = AttrSlot(number);
  if (!attr) return nullptr;
  const DlAttr before = *attr;
  const DlPen pen = has_pen ? values.pen : attr->pen;
  *attr = values;
  attr->number = number;
  attr->pen = pen;
  return Changed(attr, before);
}

namespace {

DlAttr Values(int16_t kind, int16_t a, int16_t b, double d0 = 0, const DlPen& pen = DlPen{}) {
  DlAttr v;
  v.kind = kind;
  v.a = a;
  v.b = b;
  v.d[0] = d0;
  v.pen = pen;
  return v;
}

}  // namespace

const DlAttr* DisplayList::PutAtrPoint(int16_t number, int16_t pen, const DlPen& pen_record) {
  return PutAttr(number, Values(kDlAttrPoint, pen, 0, 0, pen_record), true);
}

const DlAttr* DisplayList::PutAtrLine(int16_t number, int16_t pen, int16_t line_kind, const double values[3],
                                      const DlPen& pen_record) {
  DlAttr v = Values(kDlAttrLine, pen, line_kind, 0, pen_record);
  for (int i = 0; i < 3; ++i) v.d[i] = values ? values[i] : 0;
  return PutAttr(number, v, true);
}

const DlAttr* DisplayList::PutAtrFace(int16_t number, int16_t colour, int16_t pattern, const DlPen& paint_record) {
  return PutAttr(number, Values(kDlAttrFace, colour, pattern, 0, paint_record), true);
}

const DlAttr* DisplayList::PutAtrText(int16_t number, int16_t pen, int16_t font, double height,
                                      const DlPen& pen_record, const char* face, int32_t extra) {
  DlAttr v = Values(kDlAttrText, pen, font, height, pen_record);
  if (face) {
    // A longer face is cut on a character, never inside a two-byte one.
    int kept = static_cast<int>(strnlen(face, sizeof v.face - 1));
    if (kept == static_cast<int>(sizeof v.face - 1) && Sjis_CharKindAt(face, kept) == kSjisTrail) --kept;
    std::memcpy(v.face, face, static_cast<size_t>(kept));
  }
  v.extra = extra;
  return PutAttr(number, v, true);
}

const DlAttr* DisplayList::PutAtrMark(int16_t number, int16_t pen, int16_t mark_kind, double size,
                                      const DlPen& pen_record) {
  return PutAttr(number, Values(kDlAttrMark, pen, mark_kind, size, pen_record), true);
}

const DlAttr* DisplayList::PutAtrArrow(int16_t number, int16_t arrow_kind, int16_t end_code, double size) {
  return PutAttr(number, Values(kDlAttrArrow, arrow_kind, end_code, size), false);
}
