/*
 * Copies an element's attributes and a filled area's outlines from one drawing into another
 * through a matrix. classOf sorts element kinds into attribute classes. copyOne first asks the
 * VekAttCopyCache for a target number already registered for a source number. When there is none,
 * copyOne reads the attribute from the source with the request for its class, scales its sizes,
 * registers it in the target and caches the new number. VekDb_CopyElementAttributes writes those
 * target numbers back into the record. VekDb_CopyFillOutlines copies outlines item by item through
 * mapItem.
 */
#include "tools/drawedit/element_copy.h"

#include <cstdlib>
#include <cstring>

#include "drawlib/render/att_cache.h"
#include "drawlib/cutgeometry/cut_geometry.h"
#include "toolframe/dbcal_copy_requests.h"

namespace {

enum AttClass { kNone, kPoint, kLine, kFace, kText, kMark, kArrow };

// Kinds 13 to 15 and any kind not listed have no attributes.
AttClass classOf(int kind) {
  switch (kind) {
    case 1: return kPoint;
    case 2: case 3: case 4: case 17: case 18: return kLine;
    case 5: case 6: case 16: return kFace;
    case 7: case 8: case 19: return kText;
    case 9: return kMark;
    case 10: case 11: case 12: return kArrow;
    default: return kNone;
  }
}

int16_t load16(const uint8_t* p, int at) {
  int16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}

// The double split into the two 32-bit halves the registering requests take.
void halves(double value, int32_t* c, int32_t* d) {
  // The double's eight bytes are split into two int32 words in memory order.
  int32_t parts[2];
  std::memcpy(parts, &value, sizeof value);
  *c = parts[0];
  *d = parts[1];
}

int16_t copyLine(DBCB* source, DBCB* target, const Mtx* m, int16_t number) {
  int16_t value = 0, line_kind = 0;
  double pitches[3] = {};
  if (DB_GET_ATT_LINE(source, number, &value, &line_kind, pitches) != 0) return 0;
  pitches[0] = Mtx_ScaleLength(m, pitches[0]);
  pitches[1] = Mtx_ScaleLength(m, pitches[1]);
  // Line kind 2 keeps its third pitch: pitches 2, 3, 4 scaled by 2 give 4, 6, 4 for kind 2 and 4,
  // 6, 8 for any other kind.
  if (line_kind != 2) pitches[2] = Mtx_ScaleLength(m, pitches[2]);
  int32_t params[6];
  // The three doubles travel as six int32 words, 24 bytes in all.
  std::memcpy(params, pitches, sizeof params);
  return DB_PUT_ATT_LINE(target, value, line_kind, params);
}

// Text, mark and arrow attributes: two values and a size.
int16_t copySized(DBCB* source, DBCB* target, const Mtx* m, int16_t number, AttClass cls) {
  int16_t a = 0, b = 0;
  double size = 0;
  const int read = cls == kText ? DB_GET_ATT_TEXT(source, number, &a, &b, &size)
                   : cls == kMark ? DB_GET_ATT_MARK(source, number, &a, &b, &size)
                                  : DB_GET_ATT_ARROW(source, number, &a, &b, &size);
  if (read != 0) return 0;
  int32_t c = 0, d = 0;
  // A text size of 2 under a scale of 2 is registered as 4.
  halves(Mtx_ScaleLength(m, size), &c, &d);
  return cls == kText ? DB_PUT_ATT_TEXT(target, a, b, c, d)
         : cls == kMark ? DB_PUT_ATT_MARK(target, a, b, c, d)
                        : DB_PUT_ATT_ARROW(target, a, b, c, d);
}

int16_t copyOne(DBCB* source, DBCB* target, const Mtx* m, VekAttCopyCache* cache, int16_t number, AttClass cls) {
  // A cached number is returned without sending any request; 0 means the number has not been seen.
  if (int16_t kept = cache ? cache->Find(number) : 0) return kept;
  int16_t registered = 0;
  switch (cls) {
    case kPoint: {
      int16_t value = 0;
      if (DB_GET_ATT_POINT(source, number, &value) == 0) registered = DB_PUT_ATT_POINT(target, value);
      break;
    }
    case kLine:
      registered = copyLine(source, target, m, number);
      break;
    case kFace: {
      int16_t a = 0, b = 0;
      if (DB_GET_ATT_FACE(source, number, &a, &b) == 0) registered = DB_PUT_ATT_FACE(target, a, b);
      break;
    }
    case kText:
    case kMark:
    case kArrow:
      registered = copySized(source, target, m, number, cls);
      break;
    case kNone:
      break;
  }
  // Only successful registrations are cached, so a failed number is tried again the next time it
  // appears.
  if (registered && cache) cache->Keep(number, registered);
  return registered;
}

// The six doubles after the item's kind are copied out, mapped by kind and written back; unknown
// kinds are written back unchanged.
void mapItem(const Mtx* m, uint8_t item[kDbFillItemSize]) {
  double v[6];
  std::memcpy(v, item + 2, sizeof v);
  switch (load16(item, 0)) {
    case 2:
    case 6:
      Mtx_ApplyPoint(m, &v[0], &v[1]);
      Mtx_ApplyPoint(m, &v[2], &v[3]);
      break;
    case 3:
      for (int i = 0; i < 6; i += 2) Mtx_ApplyPoint(m, &v[i], &v[i + 1]);
      break;
    case 4:
      Mtx_ApplyPoint(m, &v[0], &v[1]);
      v[2] = Mtx_ScaleLength(m, v[2]);
      break;
    default:
      break;
  }
  std::memcpy(item + 2, v, sizeof v);
}

}  // namespace

int16_t VekAttCopyCache::Find(int number) const {
  int block = -1, entry = -1;
  AttCache_Slot(number, &block, &entry);
  // A slot beyond the stored blocks counts as not seen.
  if (block < 0 || block >= static_cast<int>(blocks_.size())) return 0;
  return blocks_[block][entry];
}

void VekAttCopyCache::Keep(int number, int16_t target) {
  int block = -1, entry = -1;
  AttCache_Slot(number, &block, &entry);
  if (block < 0) return;
  // New blocks are zero-filled so their unset entries read as not seen.
  if (block >= static_cast<int>(blocks_.size())) blocks_.resize(block + 1, std::vector<int16_t>(kAttCacheBlockEntries, 0));
  blocks_[block][entry] = target;
}

int VekDb_CopyElementAttributes(DBCB* source, DBCB* target, const Mtx* matrix, VekAttCopyCache* cache,
                                uint8_t* record, int length) {
  if (!record || length < 2) return -1;
  const AttClass cls = classOf(std::abs(static_cast<int>(load16(record, 0))));
  if (cls == kNone) return 0;
  // Faces and arrows hold a line attribute at 6 and their own at 8, so they need 10 bytes; the
  // other classes need 8.
  const bool second = cls == kFace || cls == kArrow;
  if (length < (second ? 10 : 8)) return -1;
  // Faces and arrows: the line attribute at 6, then their own at 8.
  const int16_t first_target = copyOne(source, target, matrix, cache, load16(record, 6), second ? kLine : cls);
  if (!first_target) return -1;
  std::memcpy(record + 6, &first_target, 2);
  if (!second) return 0;
  const int16_t second_target = copyOne(source, target, matrix, cache, load16(record, 8), cls);
  if (!second_target) return -1;
  std::memcpy(record + 8, &second_target, 2);
  return 0;
}

int VekDb_CopyFillOutlines(DBCB* source, DBCB* target, int32_t s, int32_t t, const Mtx* matrix) {
  const int32_t count = DB_FILL_COUNT(source, s);
  if (count < 0) return -1;
  int written_outlines = 0;
  for (int32_t outline = 1; outline <= count; ++outline) {
    uint8_t item[kDbFillItemSize];
    // An outline whose first item cannot be read gets no put and no end.
    if (DB_FILL_GET_FIRST(source, s, outline, item) != 0) continue;
    bool written = false;
    do {
      mapItem(matrix, item);
      // The first item of an outline opens it with the put-first request; later items are appended
      // with put-next.
      if (written)
        DB_FILL_PUT_NEXT(target, t, outline, item);
      else
        DB_FILL_PUT_FIRST(target, t, outline, item);
      written = true;
    } while (DB_FILL_GET_NEXT(source, s, outline, item) == 0);
    DB_FILL_END(target, t, outline);
    ++written_outlines;
  }
  // Counts written outlines, not source outlines: with 2 outlines and an empty second, 1 is
  // returned.
  return written_outlines;
}
