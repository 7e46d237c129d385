// Parsing a file image into a working state and writing one back.
#include <cstring>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/image.h"

namespace {

// Sections of items keyed by a number: later items of the same number win,
// as they did when the drawing was written.
template <class T, class Map, class Key>
void LoadKeyed(const DrawDbImage& img, uint32_t section, Map& map, Key key) {
  // Items are read in file order and assigned by key, so the last item with a given key replaces
  // any earlier ones.
  for (uint32_t i = 0; i < img.Count(section); ++i) {
    T item = img.Item<T>(section, i);
    map[key(item)] = item;
  }
}

}  // namespace

// The image must pass validation before any of its bytes are used. The drawing is built in a local
// and moved into `out` only at the end, so a failure leaves `out` untouched.
bool DrawDb_Parse(const uint8_t* bytes, size_t size, DrawDbDrawing* out, std::string* error) {
  DrawDbImage img;
  if (!DrawDb_ValidateImage(bytes, size, &img, error)) return false;
  DrawDbDrawing d;
  std::memcpy(d.header.data(), bytes, kDrawDbBlock);
  // Head items are taken only when the section holds exactly one item. Otherwise the items keep
  // the defaults of a new DrawDbDrawing.
  if (img.Count(kSecHeadItems) == 1) d.items = img.Item<DrawDbHeadItems>(kSecHeadItems, 0);
  // Drawings saved before the block carried rectangle B get it here, so the
  // manager's block reads and the next save show it.
  DrawDb_MirrorPaperRect(&d);
  LoadKeyed<DrawDbHeadLine>(img, kSecHeadLines, d.lines, [](const DrawDbHeadLine& x) { return x.number; });
  LoadKeyed<DrawDbCoord>(img, kSecCoords, d.coords, [](const DrawDbCoord& x) { return x.number; });
  LoadKeyed<DrawDbLayer>(img, kSecLayers, d.layers, [](const DrawDbLayer& x) { return x.number; });
  LoadKeyed<DrawDbAttr>(img, kSecAttrs, d.attrs, [](const DrawDbAttr& x) { return x.number; });
  // next_attr comes from the directory, not from the highest attribute read, so new registrations
  // continue the writer's numbering.
  d.next_attr = img.dir.next_attr;
  LoadKeyed<DrawDbPen>(img, kSecPens, d.pens, [](const DrawDbPen& x) { return x.pen; });
  LoadKeyed<DrawDbPen>(img, kSecPaintPens, d.paint_pens, [](const DrawDbPen& x) { return x.pen; });
  LoadKeyed<DrawDbFace>(img, kSecFaces, d.faces, [](const DrawDbFace& x) { return x.font; });
  // Each hole item holds one segment, with its element and hole number. A new hole is started
  // whenever the hole number exceeds the count collected so far, and the segment goes into the
  // last hole. Example: items (5,1), (5,1), (5,2) give element 5 two holes, with 2 and 1 segments.
  // This relies on the order in which Serialize writes holes.
  for (uint32_t i = 0; i < img.Count(kSecHoles); ++i) {
    auto h = img.Item<DrawDbHoleSeg>(kSecHoles, i);
    auto& holes = d.holes[h.element];
    if (static_cast<int>(holes.size()) < h.hole) holes.emplace_back();
    std::array<uint8_t, 50> seg;
    std::memcpy(seg.data(), h.seg, 50);
    holes.back().segments.push_back(seg);
  }
  LoadKeyed<DrawDbExtValue>(img, kSecExtValues, d.ext_values, [](const DrawDbExtValue& x) { return x.element; });
  LoadKeyed<DrawDbDash>(img, kSecDashes, d.dashes, [](const DrawDbDash& x) { return x.element; });
  // Each print-condition item is a 2-byte slot number followed by one block of data. The slot
  // number n selects print_conds[n - 1].
  for (uint32_t i = 0; i < img.Count(kSecPrintConds); ++i) {
    const uint8_t* p = img.SectionData(kSecPrintConds) + static_cast<size_t>(i) * sizeof(DrawDbPrintCond);
    int16_t n;
    std::memcpy(&n, p, 2);
    std::array<uint8_t, kDrawDbBlock> data;
    std::memcpy(data.data(), p + 2, kDrawDbBlock);
    d.print_conds[n - 1] = data;
  }
  // The step table is taken only when it holds exactly 20 doubles (160 bytes); otherwise
  // step_angles keep their defaults.
  if (img.Count(kSecStepTable) == 20) std::memcpy(d.step_angles.data(), img.SectionData(kSecStepTable), 160);
  const uint8_t* index = img.SectionData(kSecIndex);
  const uint8_t* recs = img.SectionData(kSecRecords);
  // Makes one record per element in the directory's count. An index entry of length 0 leaves its
  // record empty, which is how a deleted element is read back.
  d.records.resize(img.dir.element_count);
  for (uint32_t i = 0; i < img.dir.element_count; ++i) {
    DrawDbIndexEntry e;
    std::memcpy(&e, index + static_cast<size_t>(i) * sizeof e, sizeof e);
    if (e.length) d.records[i].assign(recs + e.offset, recs + e.offset + e.length);
  }
  *out = std::move(d);
  return true;
}

namespace {

// Appends the object's raw bytes, in host byte order and including any padding.
template <class T>
void Put(DrawDbBytes& out, const T& item) {
  const auto* p = reinterpret_cast<const uint8_t*>(&item);
  out.insert(out.end(), p, p + sizeof(T));
}

// Pads with zeros up to the next block boundary. Output that is already a block multiple gets
// nothing.
void PadToBlock(DrawDbBytes& out) {
  size_t rest = out.size() % kDrawDbBlock;
  if (rest) out.insert(out.end(), kDrawDbBlock - rest, 0);
}

}  // namespace

// The layout is the header block, then a directory block, then each section in a fixed order, each
// starting on a block boundary. Rectangle B is copied from the items when set.
DrawDbBytes DrawDb_Serialize(const DrawDbDrawing& d) {
  DrawDbBytes out(d.header.begin(), d.header.end());
  // Writers that fill the items' rectangle alone still leave the extents
  // where the raw-header readers look.
  if (DrawDb_HasPaperRect(d)) std::memcpy(out.data() + drawdb_hdr::kRectB, d.items.rect_b, sizeof d.items.rect_b);
  // The second block is reserved for the directory. It is filled last, once every section's offset
  // and length is known.
  out.resize(2 * kDrawDbBlock, 0);
  DrawDbDirectory dir{};
  std::memcpy(dir.magic, kDrawDbMagic, sizeof dir.magic);
  dir.element_count = static_cast<uint32_t>(d.records.size());
  dir.next_attr = static_cast<uint16_t>(d.next_attr);

  // Pads the output before each section, so every offset is a block multiple, then takes the next
  // directory slot. Each item count is the length divided by the item size, so every section's
  // item size must divide the bytes its fill writes.
  auto section = [&](uint32_t id, auto&& fill) {
    PadToBlock(out);
    const size_t start = out.size();
    fill();
    DrawDbSection& s = dir.sections[dir.section_count++];
    s.id = id;
    s.offset = static_cast<uint32_t>(start);
    s.length = static_cast<uint32_t>(out.size() - start);
    s.count = s.length / DrawDb_SectionItemSize(id);
  };
  section(kSecHeadItems, [&] { Put(out, d.items); });
  section(kSecHeadLines, [&] { for (auto& [n, l] : d.lines) Put(out, l); });
  section(kSecCoords, [&] { for (auto& [n, c] : d.coords) Put(out, c); });
  section(kSecLayers, [&] { for (auto& [n, l] : d.layers) Put(out, l); });
  section(kSecAttrs, [&] { for (auto& [n, a] : d.attrs) Put(out, a); });
  section(kSecPens, [&] { for (auto& [n, p] : d.pens) Put(out, p); });
  section(kSecPaintPens, [&] { for (auto& [n, p] : d.paint_pens) Put(out, p); });
  section(kSecFaces, [&] { for (auto& [n, f] : d.faces) Put(out, f); });
  // Skips holes of element numbers outside the record table and renumbers holes and segments from
  // 1 in order, without counting empty holes. Parse's grouping of segments into holes depends on
  // this order.
  section(kSecHoles, [&] {
    for (auto& [e, holes] : d.holes) {
      if (e < 1 || e > static_cast<int32_t>(d.records.size())) continue;
      int16_t hole = 0;
      for (auto& h : holes) {
        if (h.segments.empty()) continue;
        ++hole;
        int16_t seg = 0;
        for (auto& s : h.segments) {
          DrawDbHoleSeg item{};
          item.element = e;
          item.hole = hole;
          item.segment = ++seg;
          std::memcpy(item.seg, s.data(), 50);
          Put(out, item);
        }
      }
    }
  });
  // Extended values whose element numbers are outside the record table are not written.
  section(kSecExtValues, [&] { for (auto& [e, v] : d.ext_values) if (e >= 1 && e <= static_cast<int32_t>(d.records.size())) Put(out, v); });
  // Dashes whose element numbers are outside the record table are not written.
  section(kSecDashes, [&] { for (auto& [e, v] : d.dashes) if (e >= 1 && e <= static_cast<int32_t>(d.records.size())) Put(out, v); });
  // Writes only filled slots, each as a 2-byte slot number followed by its block, so the section's
  // item count equals the number of filled slots.
  section(kSecPrintConds, [&] {
    for (int n = 1; n <= 4; ++n) {
      if (!d.print_conds[n - 1]) continue;
      int16_t n16 = static_cast<int16_t>(n);
      Put(out, n16);
      out.insert(out.end(), d.print_conds[n - 1]->begin(), d.print_conds[n - 1]->end());
    }
  });
  section(kSecStepTable, [&] { for (double v : d.step_angles) Put(out, v); });
  // Offsets count from the start of the records section. An empty record gets entry (0, 0) and
  // does not advance the offset. Example: records of 10, 0 and 6 bytes give (0,10), (0,0), (10,6).
  section(kSecIndex, [&] {
    uint32_t offset = 0;
    for (auto& r : d.records) {
      DrawDbIndexEntry e{r.empty() ? 0 : offset, static_cast<uint32_t>(r.size())};
      Put(out, e);
      offset += static_cast<uint32_t>(r.size());
    }
  });
  section(kSecRecords, [&] { for (auto& r : d.records) out.insert(out.end(), r.begin(), r.end()); });
  PadToBlock(out);
  // A small drawing is padded with zeros up to kDrawDbMinSize. The directory's file_size then
  // records this padded size.
  if (out.size() < kDrawDbMinSize) out.resize(kDrawDbMinSize, 0);
  dir.file_size = static_cast<uint32_t>(out.size());
  // Writes the finished directory over the reserved second block.
  std::memcpy(out.data() + kDrawDbBlock, &dir, sizeof dir);
  return out;
}
