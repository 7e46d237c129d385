/*
 * Checks a whole drawing file image against the layout in format.h before any reader touches it,
 * and provides the two lookups the layout needs: the item size of each section and a binary search
 * over element-sorted sections. DrawDb_ValidateImage runs in a fixed order: file size and level
 * word, then the directory copied out of block 1, then the section table, then the fields of each
 * section's items, and last the element index against the records section. It stops at the first
 * failure and writes a message only when `error` is non-null. On success it fills the image's span
 * table, so later typed reads need no bounds checks of their own.
 */
#include "maker/drawdb/image.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Formats at most two unsigned long values into a message of up to 199 characters, cutting off
// anything longer. It always returns false, so each check can end with `return Fail(...)`.
bool Fail(std::string* error, const char* fmt, unsigned long a = 0, unsigned long b = 0) {
  if (error) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    error->assign(buf);
  }
  return false;
}

// True when the fixed-size field holds a terminating zero within its n bytes.
bool HasZero(const char* p, size_t n) { return std::memchr(p, 0, n) != nullptr; }

// Reads the level word at offset 0 of the header block through memcpy, because the byte pointer
// need not be aligned for an i16.
int16_t LevelOf(const uint8_t* bytes) {
  int16_t v;
  std::memcpy(&v, bytes, 2);
  return v;
}

// Items whose leading i32 element number must be 1..N and ascending
// (strictly for one-per-element tables).
bool CheckElementOrder(const DrawDbImage& img, uint32_t id, size_t item, bool strict, std::string* error,
                       const char* what) {
  // prev starts at 0, so the first item only has to be at least 1. With strict set, elements 3,3
  // fail; without it, 3,3,5 pass and 5,3 fail.
  int32_t prev = 0;
  const uint32_t n = img.dir.element_count;
  for (uint32_t i = 0; i < img.sec[id].count; ++i) {
    int32_t e;
    std::memcpy(&e, img.base + img.sec[id].offset + static_cast<size_t>(i) * item, 4);
    if (e < 1 || static_cast<uint32_t>(e) > n) {
      if (error) error->assign(std::string(what) + " item " + std::to_string(i) + " names element " + std::to_string(e) +
                               " outside 1.." + std::to_string(n));
      return false;
    }
    if (e < prev || (strict && e == prev)) {
      if (error) error->assign(std::string(what) + " items out of order at item " + std::to_string(i));
      return false;
    }
    prev = e;
  }
  return true;
}

}  // namespace

// Unknown ids give 0. The validator rejects ids outside 1..15 before it multiplies by this size,
// so a zero size never reaches its length check.
uint32_t DrawDb_SectionItemSize(uint32_t id) {
  switch (id) {
    case kSecHeadItems: return sizeof(DrawDbHeadItems);
    case kSecHeadLines: return sizeof(DrawDbHeadLine);
    case kSecCoords: return sizeof(DrawDbCoord);
    case kSecLayers: return sizeof(DrawDbLayer);
    case kSecAttrs: return sizeof(DrawDbAttr);
    case kSecPens:
    case kSecPaintPens: return sizeof(DrawDbPen);
    case kSecFaces: return sizeof(DrawDbFace);
    case kSecHoles: return sizeof(DrawDbHoleSeg);
    case kSecExtValues: return sizeof(DrawDbExtValue);
    case kSecDashes: return sizeof(DrawDbDash);
    case kSecPrintConds: return sizeof(DrawDbPrintCond);
    case kSecStepTable: return 8;
    case kSecIndex: return sizeof(DrawDbIndexEntry);
    case kSecRecords: return 1;
    default: return 0;
  }
}

// Negative kinds take the length of their absolute value, so kind -3 gives 56 like kind 3. Every
// kind not listed, 0 included, gets 2.
uint32_t DrawDb_KindFixedLength(int kind) {
  if (kind < 0) kind = -kind;
  switch (kind) {
    case 1: case 9: return 24;
    case 2: return 40;
    case 3: return 56;
    case 4: return 32;
    case 5: case 8: case 19: return 34;
    case 6: case 10: return 10;
    case 7: return 50;
    case 11: return 42;
    case 12: return 58;
    case 13: case 16: return 60;
    case 14: return 54;   // opaque past the head
    case 15: return 28;   // opaque past the head
    case 17: return 8;
    case 18: return 112;
    case 20: return 327;
    default: return 2;
  }
}

// The section must be sorted ascending by its leading i32, and the result is the section's count
// when every element is smaller. For elements [2,2,5,9], searching 5 gives 2, searching 6 gives 3
// and searching 10 gives 4.
uint32_t DrawDb_LowerBoundByElement(const DrawDbImage& img, uint32_t id, int32_t element) {
  const size_t item = DrawDb_SectionItemSize(id);
  uint32_t lo = 0, hi = img.sec[id].count;
  const uint8_t* data = img.base + img.sec[id].offset;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int32_t e;
    std::memcpy(&e, data + mid * item, 4);
    if (e < element) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The image is reset first, so any span table left over from an earlier call cannot survive a
// failure. Only the first problem found is reported.
bool DrawDb_ValidateImage(const uint8_t* bytes, size_t size, DrawDbImage* out, std::string* error) {
  DrawDbImage& img = *out;
  img = DrawDbImage{};
  if (size < kDrawDbMinSize) return Fail(error, "file size %lu is below %lu bytes", size, kDrawDbMinSize);
  if (size % kDrawDbBlock != 0) return Fail(error, "file size %lu is not a multiple of %lu bytes", size, kDrawDbBlock);
  // 0xFFFFF800 is the largest multiple of 2048 that fits in the directory's u32 file_size. Section
  // offsets and lengths can then describe the whole file.
  if (size > 0xFFFFF800ul) return Fail(error, "file size %lu is too large", size);
  const int16_t level = LevelOf(bytes);
  if (level < kDrawDbLevelMin || level > kDrawDbLevelMax)
    return Fail(error, "level word %lu is outside 250..260", static_cast<unsigned long>(static_cast<uint16_t>(level)));
  img.base = bytes;
  img.size = size;
  // Block 1 is copied into the aligned dir member before any of its fields are compared.
  std::memcpy(&img.dir, bytes + kDrawDbBlock, sizeof img.dir);
  const DrawDbDirectory& dir = img.dir;
  if (std::memcmp(dir.magic, kDrawDbMagic, sizeof dir.magic) != 0) return Fail(error, "directory magic missing in block 1");
  if (dir.file_size != size) return Fail(error, "directory names file size %lu, the file has %lu bytes", dir.file_size, size);
  if (dir.section_count > kDrawDbMaxSections) return Fail(error, "section count %lu above %lu", dir.section_count, kDrawDbMaxSections);
  if (dir.next_attr < 1 || dir.next_attr > 32768) return Fail(error, "next attribute number %lu outside 1..32768", dir.next_attr);
  // Keeping N at most 0x7FFFFFFE lets N + 1, the reader's position past the last element, fit in
  // an int32.
  if (dir.element_count > 0x7FFFFFFEu) return Fail(error, "element count %lu too large", dir.element_count);

  // seen makes sure each id appears at most once. ranges collects only non-empty spans for the
  // overlap check that follows.
  bool seen[kSecIdMax + 1] = {};
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (unsigned i = 0; i < dir.section_count; ++i) {
    const DrawDbSection& s = dir.sections[i];
    if (s.id < 1 || s.id > kSecIdMax) return Fail(error, "section %lu has unknown id %lu", i, s.id);
    if (seen[s.id]) return Fail(error, "section id %lu appears twice", s.id);
    seen[s.id] = true;
    // The end is computed in 64 bits, so a large offset plus a large length cannot wrap round
    // below the file size.
    const uint64_t end = static_cast<uint64_t>(s.offset) + s.length;
    // Empty sections skip the offset checks. Their count must still come out as 0, because every
    // known id has a non-zero item size.
    if (s.length > 0) {
      if (s.offset % kDrawDbBlock != 0 || s.offset < 2 * kDrawDbBlock)
        return Fail(error, "section %lu starts at offset %lu, not a data block", s.id, s.offset);
      if (end > size) return Fail(error, "section %lu ends at %lu, past the end of the file", s.id, static_cast<unsigned long>(end));
      ranges.emplace_back(s.offset, end);
    }
    const uint64_t item = DrawDb_SectionItemSize(s.id);
    // For example, three DrawDbAttr items must have a length of exactly 96. For the records
    // section, whose item size is 1, count and length must be equal.
    if (static_cast<uint64_t>(s.count) * item != s.length)
      return Fail(error, "section %lu length %lu does not match its item count", s.id, s.length);
    img.sec[s.id] = DrawDbSpan{s.offset, s.length, s.count};
  }
  // After sorting by start offset, a span overlaps when it starts before the previous one ends.
  // Spans that merely touch, where one ends exactly at the next one's start, pass.
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) return Fail(error, "sections overlap at offset %lu", static_cast<unsigned long>(ranges[i].first));

  // Per-section item checks.
  if (img.sec[kSecHeadItems].count > 1) return Fail(error, "more than one header-item record");
  if (img.sec[kSecHeadItems].count == 1) {
    auto h = img.Item<DrawDbHeadItems>(kSecHeadItems, 0);
    if (h.item_a_len > 16 || h.item_b_len > 16 || h.item_c_len > 16) return Fail(error, "header item length above 16");
  }
  for (uint32_t i = 0; i < img.Count(kSecCoords); ++i) {
    auto c = img.Item<DrawDbCoord>(kSecCoords, i);
    if (c.name_len > 16) return Fail(error, "coordinate system %lu name length %lu above 16", c.number, c.name_len);
  }
  for (uint32_t i = 0; i < img.Count(kSecLayers); ++i) {
    auto l = img.Item<DrawDbLayer>(kSecLayers, i);
    if (l.number < 0) return Fail(error, "negative layer number");
    if (l.state != kLayerDefined && l.state != kLayerUndefined) return Fail(error, "layer %lu has state %lu", l.number, l.state);
    if (l.name_len > 16) return Fail(error, "layer %lu name length %lu above 16", l.number, l.name_len);
    if (!HasZero(l.long_name, sizeof l.long_name)) return Fail(error, "layer %lu long name without a terminating zero", l.number);
    if (i > 0 && img.Item<DrawDbLayer>(kSecLayers, i - 1).number >= l.number) return Fail(error, "layers out of order at %lu", l.number);
  }
  {
    // Attribute numbers are checked to be below next_attr, which is at most 32768, so every number
    // indexes this table and a repeat is caught.
    std::vector<bool> used(32768, false);
    for (uint32_t i = 0; i < img.Count(kSecAttrs); ++i) {
      auto a = img.Item<DrawDbAttr>(kSecAttrs, i);
      if (a.number < 1 || a.number >= static_cast<int32_t>(dir.next_attr))
        return Fail(error, "attribute number %lu outside 1..%lu", static_cast<unsigned long>(static_cast<uint16_t>(a.number)), dir.next_attr - 1ul);
      if (a.cls < kAttrPoint || a.cls > kAttrArrow) return Fail(error, "attribute %lu has class %lu", a.number, a.cls);
      if (used[a.number]) return Fail(error, "attribute number %lu used twice", a.number);
      used[a.number] = true;
    }
  }
  for (uint32_t i = 0; i < img.Count(kSecFaces); ++i) {
    auto f = img.Item<DrawDbFace>(kSecFaces, i);
    if (!HasZero(f.face, sizeof f.face)) return Fail(error, "TrueType face of font %lu without a terminating zero", f.font);
  }
  for (uint32_t i = 0; i < img.Count(kSecHeadLines); ++i) {
    (void)img.Item<DrawDbHeadLine>(kSecHeadLines, i);  // every length fits its 255-byte field
  }
  if (!CheckElementOrder(img, kSecHoles, sizeof(DrawDbHoleSeg), false, error, "hole")) return false;
  // Each item must continue the previous item's element. For an element, the first item is hole 1
  // segment 1; the next item either has the same hole with the segment one higher, or the next
  // hole with segment 1. After (7,1,3), element 7 may go on only with (7,1,4) or (7,2,1). A new
  // element starts again at (e,1,1).
  for (uint32_t i = 0; i < img.Count(kSecHoles); ++i) {
    auto h = img.Item<DrawDbHoleSeg>(kSecHoles, i);
    int expect_hole = 1, expect_seg = 1;
    if (i > 0) {
      auto p = img.Item<DrawDbHoleSeg>(kSecHoles, i - 1);
      if (p.element == h.element) {
        expect_hole = h.hole == p.hole ? p.hole : p.hole + 1;
        expect_seg = h.hole == p.hole ? p.segment + 1 : 1;
      }
    }
    if (h.hole != expect_hole || h.segment != expect_seg)
      return Fail(error, "hole segments of element %lu out of order at item %lu", h.element, i);
  }
  if (!CheckElementOrder(img, kSecExtValues, sizeof(DrawDbExtValue), true, error, "extended value")) return false;
  if (!CheckElementOrder(img, kSecDashes, sizeof(DrawDbDash), true, error, "dash pattern")) return false;
  for (uint32_t i = 0; i < img.Count(kSecDashes); ++i) {
    auto d = img.Item<DrawDbDash>(kSecDashes, i);
    if (d.count < 0 || d.count > 10) return Fail(error, "dash pattern of element %lu has %lu values", d.element, static_cast<unsigned long>(static_cast<uint16_t>(d.count)));
  }
  {
    // Indexed by the condition number 1..4, so each of the four can be stored at most once.
    bool have[5] = {};
    for (uint32_t i = 0; i < img.Count(kSecPrintConds); ++i) {
      int16_t n;
      std::memcpy(&n, img.SectionData(kSecPrintConds) + static_cast<size_t>(i) * sizeof(DrawDbPrintCond), 2);
      if (n < 1 || n > 4 || have[n]) return Fail(error, "stored print condition number %lu invalid or repeated", static_cast<unsigned long>(static_cast<uint16_t>(n)));
      have[n] = true;
    }
  }
  // The STEP table is either absent or exactly 20 doubles. The reader's OGET_MODE_INF window of
  // 160 bytes relies on this.
  if (img.Count(kSecStepTable) != 0 && img.Count(kSecStepTable) != 20)
    return Fail(error, "STEP table holds %lu values, not 20", img.Count(kSecStepTable));
  // One index entry per element number 1..N, deleted elements included.
  if (img.Count(kSecIndex) != dir.element_count)
    return Fail(error, "element index holds %lu entries for %lu elements", img.Count(kSecIndex), dir.element_count);
  const uint32_t rec_len = img.sec[kSecRecords].length;
  const uint8_t* index = img.SectionData(kSecIndex);
  for (uint32_t i = 0; i < dir.element_count; ++i) {
    DrawDbIndexEntry e;
    std::memcpy(&e, index + static_cast<size_t>(i) * sizeof e, sizeof e);
    // A zero length marks a deleted element, whose offset is never read.
    if (e.length == 0) continue;
    if (e.length < 2 || e.length > kDrawDbMaxRecord) return Fail(error, "element %lu has record length %lu", i + 1ul, e.length);
    // The 64-bit sum keeps an offset near the u32 limit from wrapping past the check.
    if (static_cast<uint64_t>(e.offset) + e.length > rec_len)
      return Fail(error, "element %lu record runs past the records section", i + 1ul);
  }
  return true;
}
