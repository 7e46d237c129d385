// Editing a drawing's working state: header block, elements and tables.
#include <algorithm>
#include <cstring>
#include <utility>

#include "maker/drawdb/drawing.h"

namespace {

template <class T>
T ReadAt(const std::array<uint8_t, kDrawDbBlock>& h, int offset) {
  T v{};
  if (offset >= 0 && offset + sizeof(T) <= kDrawDbBlock) std::memcpy(&v, h.data() + offset, sizeof(T));
  return v;
}
template <class T>
void WriteAt(std::array<uint8_t, kDrawDbBlock>& h, int offset, T v) {
  if (offset >= 0 && offset + sizeof(T) <= kDrawDbBlock) std::memcpy(h.data() + offset, &v, sizeof(T));
}

// Element numbers are 1-based, so element n is records[n - 1]. Delete empties a record but does
// not remove it, which means a deleted element still counts here and later element numbers never
// shift.
bool ValidElement(const DrawDbDrawing& d, int32_t n) { return n >= 1 && n <= static_cast<int32_t>(d.records.size()); }

}  // namespace

// Resets every table, every record and the whole header block to a default-constructed drawing.
// The level word is the only header field this function then writes.
void DrawDb_InitEmpty(DrawDbDrawing* d) {
  *d = DrawDbDrawing{};
  WriteAt<int16_t>(d->header, drawdb_hdr::kLevel, kDrawDbLevelNew);
}

// These typed views of the header block take raw byte offsets and all go through ReadAt and
// WriteAt. An out-of-range offset therefore reads as 0, and a write to one is ignored without any
// error.
int16_t DrawDb_HeaderI16(const DrawDbDrawing& d, int offset) { return ReadAt<int16_t>(d.header, offset); }
void DrawDb_SetHeaderI16(DrawDbDrawing* d, int offset, int16_t value) { WriteAt(d->header, offset, value); }
int32_t DrawDb_HeaderI32(const DrawDbDrawing& d, int offset) { return ReadAt<int32_t>(d.header, offset); }
void DrawDb_SetHeaderI32(DrawDbDrawing* d, int offset, int32_t value) { WriteAt(d->header, offset, value); }
double DrawDb_HeaderF64(const DrawDbDrawing& d, int offset) { return ReadAt<double>(d.header, offset); }
void DrawDb_SetHeaderF64(DrawDbDrawing* d, int offset, double value) { WriteAt(d->header, offset, value); }

// The frame is four doubles stored 8 bytes apart from kRectA, in the order x1, y1, x2, y2. Unlike
// rectangle B, it lives only in the header block and has no copy in the head items.
void DrawDb_SetFrame(DrawDbDrawing* d, double x1, double y1, double x2, double y2) {
  WriteAt(d->header, drawdb_hdr::kRectA, x1);
  WriteAt(d->header, drawdb_hdr::kRectA + 8, y1);
  WriteAt(d->header, drawdb_hdr::kRectA + 16, x2);
  WriteAt(d->header, drawdb_hdr::kRectA + 24, y2);
}

// Rectangle B is kept in two places, the head items and the header block. Both are written here,
// so readers of either copy see the same four values.
void DrawDb_SetPaperRect(DrawDbDrawing* d, const double rect[4]) {
  std::memcpy(d->items.rect_b, rect, sizeof d->items.rect_b);
  std::memcpy(d->header.data() + drawdb_hdr::kRectB, rect, sizeof d->items.rect_b);
}

namespace {
constexpr size_t kPaperRectBytes = sizeof DrawDbHeadItems::rect_b;
// A rectangle counts as set when any of its bytes is non-zero. This tests bytes, not values, so a
// rectangle holding -0.0 counts as set while one of all +0.0 does not.
bool AnyByteSet(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::any_of(b, b + kPaperRectBytes, [](uint8_t x) { return x != 0; });
}
}  // namespace

bool DrawDb_HasPaperRect(const DrawDbDrawing& d) { return AnyByteSet(d.items.rect_b); }

// Reconciles the two copies of rectangle B. A set items copy wins and overwrites the block;
// otherwise a set block copy is copied into the items. When both copies are all zero bytes,
// nothing changes.
void DrawDb_MirrorPaperRect(std::array<uint8_t, kDrawDbBlock>* header, DrawDbHeadItems* items) {
  uint8_t* block = header->data() + drawdb_hdr::kRectB;
  if (AnyByteSet(items->rect_b)) std::memcpy(block, items->rect_b, kPaperRectBytes);
  else if (AnyByteSet(block)) std::memcpy(items->rect_b, block, kPaperRectBytes);
}

void DrawDb_MirrorPaperRect(DrawDbDrawing* d) { DrawDb_MirrorPaperRect(&d->header, &d->items); }

// The extension level is a length byte followed by up to 7 text bytes in an 8-byte field. Example:
// "AB" is stored as 02, 'A', 'B' and five zeros. The field is zeroed first so no bytes of a longer
// old level remain. A level over 7 bytes returns false and leaves the header untouched.
bool DrawDb_SetExtendLevel(DrawDbDrawing* d, const std::string& level) {
  if (level.size() > 7) return false;
  std::memset(d->header.data() + drawdb_hdr::kExtendLevel, 0, 8);
  d->header[drawdb_hdr::kExtendLevel] = static_cast<uint8_t>(level.size());
  std::memcpy(d->header.data() + drawdb_hdr::kExtendLevel + 1, level.data(), level.size());
  return true;
}

// The path field is 257 bytes wide and is zeroed first. Since a path must be at most 256 bytes,
// its last byte is always a terminating zero. A rejected path changes nothing. A null `four`
// stores four zero bytes.
bool DrawDb_SetBackground(DrawDbDrawing* d, bool present, const std::string& path, int32_t x, int32_t y,
                          const uint8_t four[4]) {
  if (path.size() >= 257) return false;
  d->header[drawdb_hdr::kBackgroundFlag] = present ? 1 : 0;
  std::memset(d->header.data() + drawdb_hdr::kBackgroundPath, 0, 257);
  std::memcpy(d->header.data() + drawdb_hdr::kBackgroundPath, path.data(), path.size());
  WriteAt(d->header, drawdb_hdr::kBackgroundX, x);
  WriteAt(d->header, drawdb_hdr::kBackgroundY, y);
  if (four) std::memcpy(d->header.data() + drawdb_hdr::kBackgroundBytes, four, 4);
  else std::memset(d->header.data() + drawdb_hdr::kBackgroundBytes, 0, 4);
  return true;
}

// Returns the new element's 1-based number, which is the new record count, or 0 when refused. It
// refuses a null record, one shorter than 2 bytes (the size deleted elements have), one longer
// than kDrawDbMaxRecord, or a table so large that its count might not fit the int32 result.
int32_t DrawDb_Append(DrawDbDrawing* d, const uint8_t* record, size_t length) {
  if (length < 2 || length > kDrawDbMaxRecord || !record) return 0;
  if (d->records.size() >= 0x7FFFFFF0u) return 0;
  d->records.emplace_back(record, record + length);
  return static_cast<int32_t>(d->records.size());
}

// Follows the same rules as the copying overload but takes r by move. When the record is refused,
// r is left as it was.
int32_t DrawDb_Append(DrawDbDrawing* d, DrawDbBytes&& r) {
  if (r.size() < 2 || r.size() > kDrawDbMaxRecord) return 0;
  if (d->records.size() >= 0x7FFFFFF0u) return 0;
  d->records.push_back(std::move(r));
  return static_cast<int32_t>(d->records.size());
}

// Replaces an existing element's bytes in place. The element keeps its number and its hole,
// extended-value and dash entries, and the same length limits as Append apply.
bool DrawDb_Rewrite(DrawDbDrawing* d, int32_t n, const uint8_t* record, size_t length) {
  if (!ValidElement(*d, n) || length < 2 || length > kDrawDbMaxRecord || !record) return false;
  d->records[n - 1].assign(record, record + length);
  return true;
}

// Empties the record instead of removing it, so other element numbers stay valid, and drops the
// element's holes, extended values and dashes. Deleting an element that is already deleted
// succeeds again.
bool DrawDb_Delete(DrawDbDrawing* d, int32_t n) {
  if (!ValidElement(*d, n)) return false;
  d->records[n - 1].clear();
  d->holes.erase(n);
  d->ext_values.erase(n);
  d->dashes.erase(n);
  return true;
}

// Returns null only for numbers outside 1..count. A deleted element yields a pointer to an empty
// record, so callers must also check its size.
const DrawDbBytes* DrawDb_Record(const DrawDbDrawing& d, int32_t n) {
  return ValidElement(d, n) ? &d.records[n - 1] : nullptr;
}

// Returns the number of an identical attribute if one exists; class, both values and all 24 data
// bytes must match. A null data24 counts as 24 zero bytes. Because this linear search comes before
// the exhaustion check, a duplicate is still found after numbers run out. Otherwise a new
// attribute takes next_attr, which then advances. The result is 0 for a class out of range or when
// next_attr is outside 1..32767.
int16_t DrawDb_RegisterAttr(DrawDbDrawing* d, DrawDbAttrClass cls, int16_t v1, int16_t v2, const uint8_t* data24) {
  if (cls < kAttrPoint || cls > kAttrArrow) return 0;
  DrawDbAttr a{};
  a.cls = cls;
  a.v1 = v1;
  a.v2 = v2;
  if (data24) std::memcpy(a.data, data24, 24);
  for (auto& [n, e] : d->attrs)
    if (e.cls == a.cls && e.v1 == a.v1 && e.v2 == a.v2 && std::memcmp(e.data, a.data, 24) == 0) return n;
  if (d->next_attr < 1 || d->next_attr > 32767) return 0;
  a.number = static_cast<int16_t>(d->next_attr++);
  d->attrs[a.number] = a;
  return a.number;
}

// The pointer refers into the attrs map and stays valid only until that map is changed.
const DrawDbAttr* DrawDb_FindAttr(const DrawDbDrawing& d, int16_t number) {
  auto it = d.attrs.find(number);
  return it == d.attrs.end() ? nullptr : &it->second;
}

// Creates the layer entry if needed and marks it defined. The name is zero-padded in its field,
// with its length kept separately. Only value_count values are copied, so any values beyond them
// keep their previous contents; a null `values` copies none. The long name, bytes3 and plus fields
// are left as they were.
bool DrawDb_DefineLayer(DrawDbDrawing* d, int16_t n, const std::string& name, const int32_t* values, int value_count) {
  if (n < 0 || name.size() > 16 || value_count < 0 || value_count > 20) return false;
  DrawDbLayer& l = d->layers[n];
  l.number = n;
  l.state = kLayerDefined;
  l.name_len = static_cast<uint8_t>(name.size());
  std::memset(l.name, 0, sizeof l.name);
  std::memcpy(l.name, name.data(), name.size());
  if (values) std::memcpy(l.values, values, static_cast<size_t>(value_count) * 4);
  return true;
}

// Sets only the long-name part of layer n and marks it defined. The short name and values are not
// touched, so this call and DefineLayer can be made in either order. A null bytes3 keeps the
// previous three bytes.
bool DrawDb_DefineLayerPlus(DrawDbDrawing* d, int16_t n, const std::string& long_name, const uint8_t bytes3[3],
                            int32_t a, int32_t b) {
  if (n < 0 || long_name.size() >= 257) return false;
  DrawDbLayer& l = d->layers[n];
  l.number = n;
  l.state = kLayerDefined;
  l.has_long = 1;
  std::memset(l.long_name, 0, sizeof l.long_name);
  std::memcpy(l.long_name, long_name.data(), long_name.size());
  if (bytes3) std::memcpy(l.bytes3, bytes3, 3);
  l.plus[0] = a;
  l.plus[1] = b;
  return true;
}

// Keeps the entry and only marks it undefined, so its name and values survive and the entry is
// still written on save. An unknown layer number is ignored.
void DrawDb_UndefineLayer(DrawDbDrawing* d, int16_t n) {
  auto it = d->layers.find(n);
  if (it != d->layers.end()) it->second.state = kLayerUndefined;
}

// Encodes state in the sign: an unknown layer gives 0, defined layer n gives n, and undefined
// layer n gives -n (layer 5 undefined gives -5). Layer 0 cannot carry a sign, so it gives 1 when
// defined and 0 otherwise, the same as an unknown layer.
int32_t DrawDb_LayerState(const DrawDbDrawing& d, int16_t n) {
  auto it = d.layers.find(n);
  if (it == d.layers.end()) return 0;
  if (n == 0) return it->second.state == kLayerDefined ? 1 : 0;
  return it->second.state == kLayerDefined ? n : -n;
}

// Replaces coordinate system n whole, starting from a value-initialised record. A null `values`
// leaves all nine values at that initial state. Any number n is accepted.
bool DrawDb_PutCoord(DrawDbDrawing* d, int16_t n, const std::string& name, int16_t a, int16_t b, const double values[9]) {
  if (name.size() > 16) return false;
  DrawDbCoord c{};
  c.number = n;
  c.name_len = static_cast<uint8_t>(name.size());
  std::memcpy(c.name, name.data(), name.size());
  c.a = a;
  c.b = b;
  if (values) std::memcpy(c.values, values, sizeof c.values);
  d->coords[n] = c;
  return true;
}

// Items A, B and C hold up to 16 bytes each and D up to 255. `put` checks the length before
// writing, so text that is too long returns false and leaves the item unchanged. Only A and B
// store `word`; for C and D it is ignored.
bool DrawDb_SetHeadItem(DrawDbDrawing* d, char which, const std::string& text, int16_t word) {
  DrawDbHeadItems& h = d->items;
  auto put = [&](uint8_t& len, char* field, size_t size) {
    if (text.size() > size) return false;
    len = static_cast<uint8_t>(text.size());
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size());
    return true;
  };
  switch (which) {
    case 'A': if (!put(h.item_a_len, h.item_a, 16)) return false; h.item_a_word = word; return true;
    case 'B': if (!put(h.item_b_len, h.item_b, 16)) return false; h.item_b_word = word; return true;
    case 'C': return put(h.item_c_len, h.item_c, 16);
    case 'D': return put(h.item_d_len, h.item_d, 255);
    default: return false;
  }
}

// The lengths of A to C are capped at their 16-byte fields, so a larger length byte loaded from a
// file cannot read past them. Text is returned as stored, including any zero bytes within its
// length.
std::string DrawDb_HeadItem(const DrawDbDrawing& d, char which) {
  const DrawDbHeadItems& h = d.items;
  switch (which) {
    case 'A': return std::string(h.item_a, std::min<size_t>(h.item_a_len, 16));
    case 'B': return std::string(h.item_b, std::min<size_t>(h.item_b_len, 16));
    case 'C': return std::string(h.item_c, std::min<size_t>(h.item_c_len, 16));
    case 'D': return std::string(h.item_d, h.item_d_len);
    default: return {};
  }
}

// Each head line is replaced whole and keyed by its number. Any int16 number is accepted.
bool DrawDb_SetHeadLine(DrawDbDrawing* d, int16_t number, const std::string& text) {
  if (text.size() > 255) return false;
  DrawDbHeadLine l{};
  l.number = number;
  l.len = static_cast<uint8_t>(text.size());
  std::memcpy(l.text, text.data(), text.size());
  d->lines[number] = l;
  return true;
}

// `paint` picks the paint-pen table instead of the pen table. The same pen number in the two
// tables names two independent entries. An existing entry is replaced whole.
void DrawDb_SetPen(DrawDbDrawing* d, bool paint, int16_t pen, uint8_t r, uint8_t g, uint8_t b, double width,
                   int32_t value, int32_t width_number) {
  DrawDbPen p{};
  p.pen = pen;
  p.rgb[0] = r;
  p.rgb[1] = g;
  p.rgb[2] = b;
  p.width = width;
  p.value = value;
  p.width_number = width_number;
  (paint ? d->paint_pens : d->pens)[pen] = p;
}

// Faces longer than 31 bytes are refused. Otherwise the font's entry is replaced whole.
bool DrawDb_SetFace(DrawDbDrawing* d, int16_t font, const std::string& face) {
  if (face.size() > 31) return false;
  DrawDbFace f{};
  f.font = font;
  std::memcpy(f.face, face.data(), face.size());
  d->faces[font] = f;
  return true;
}

// Holes without segments are dropped before storing, and when none remain the element's entry is
// removed. Any hole with over 32767 segments rejects the whole call and keeps the previous holes.
// Serialize numbers the stored holes 1, 2, … in vector order.
bool DrawDb_SetHoles(DrawDbDrawing* d, int32_t n, const std::vector<DrawDbHole>& holes) {
  if (!ValidElement(*d, n) || holes.size() > 32767) return false;
  std::vector<DrawDbHole> kept;
  for (auto& h : holes)
    if (!h.segments.empty()) {
      if (h.segments.size() > 32767) return false;
      kept.push_back(h);
    }
  if (kept.empty()) d->holes.erase(n);
  else d->holes[n] = std::move(kept);
  return true;
}

// An element has one extended-value entry; a new call replaces the old one. The element number is
// kept inside the entry as well as used as its key.
bool DrawDb_SetExtValue(DrawDbDrawing* d, int32_t n, double a, int32_t in, double b, double c) {
  if (!ValidElement(*d, n)) return false;
  d->ext_values[n] = DrawDbExtValue{n, a, in, b, c};
  return true;
}

// `count` must be 0..10, but all ten floats are copied regardless, and a null `values` leaves all
// ten at their initial state. The dump prints only the first `count` of them.
bool DrawDb_SetDash(DrawDbDrawing* d, int32_t n, int16_t count, const float values[10]) {
  if (!ValidElement(*d, n) || count < 0 || count > 10) return false;
  DrawDbDash x{};
  x.element = n;
  x.count = count;
  if (values) std::memcpy(x.values, values, sizeof x.values);
  d->dashes[n] = x;
  return true;
}

// Print conditions occupy slots 1 to 4, each holding one block copied from the caller. Setting a
// slot again replaces it.
bool DrawDb_SetPrintCond(DrawDbDrawing* d, int n, const uint8_t* data2048) {
  if (n < 1 || n > 4 || !data2048) return false;
  std::array<uint8_t, kDrawDbBlock> a;
  std::memcpy(a.data(), data2048, kDrawDbBlock);
  d->print_conds[n - 1] = a;
  return true;
}

// Returns the highest filled slot, not the number of filled slots. With only slot 3 set, the
// result is 3.
int DrawDb_PrintCondCount(const DrawDbDrawing& d) {
  for (int n = 4; n >= 1; --n)
    if (d.print_conds[n - 1]) return n;
  return 0;
}
