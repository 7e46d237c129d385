// Consistency of a parsed drawing beyond what the parse needs.
#include <cstring>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"

namespace {

// Prefixes a message with the element number it concerns.
std::string At(int32_t n, const std::string& what) { return "element " + std::to_string(n) + ": " + what; }

// False for a bad number, a deleted or too short record, or a different kind; the stored kind word
// is compared as it is, without taking its absolute value.
bool IsKind(const DrawDbDrawing& d, int32_t n, int kind) {
  const DrawDbBytes* r = DrawDb_Record(d, n);
  int16_t k;
  return r && DrawDb_RecI16(*r, 0, &k) && k == kind;
}

}  // namespace

// Returns the first problem found as English text, or "" when none is found. Elements are checked
// in number order first, then the holes, extended values, dash patterns and layers.
std::string DrawDb_CheckConsistency(const DrawDbDrawing& d) {
  const int32_t count = DrawDb_ElementCount(d);
  for (int32_t n = 1; n <= count; ++n) {
    const DrawDbBytes& r = d.records[n - 1];
    // Deleted elements keep their number as empty records and have nothing to check.
    if (r.empty()) continue;
    int16_t k16 = 0;
    if (!DrawDb_RecI16(r, 0, &k16)) return At(n, "record shorter than its kind");
    // A negative kind word is checked as its absolute value, so -7 is checked as kind 7.
    const int kind = k16 < 0 ? -static_cast<int>(k16) : k16;
    if (kind < 1 || kind > kDrawDbKindMax) return At(n, "unknown kind " + std::to_string(k16));
    const size_t len = r.size();
    if (len < DrawDb_KindFixedLength(kind))
      return At(n, "record of " + std::to_string(len) + " bytes is shorter than kind " + std::to_string(kind) +
                       "'s fixed part of " + std::to_string(DrawDb_KindFixedLength(kind)));
    int16_t attr = 0;
    // Kind 13 is not checked for an attribute here; an attribute of 0 means none and is always
    // accepted.
    if (kind != 13 && DrawDb_RecI16(r, 6, &attr) && attr != 0 && !DrawDb_FindAttr(d, attr))
      return At(n, "attribute number " + std::to_string(attr) + " is not registered");
    int16_t tl = 0;
    switch (kind) {
      case 6:
      case 10:
        // Points are 16 bytes each after a 10-byte head; for example, a 42-byte record holds 2
        // points.
        if ((len - 10) % 16 != 0) return At(n, "point list is not a whole number of points");
        if (kind == 10 && (len - 10) / 16 < 2) return At(n, "leader with fewer than 2 points");
        break;
      case 7:
        // The text length word sits at 48 and the text starts at 50, so a record needs at least 50
        // + tl bytes.
        DrawDb_RecI16(r, 48, &tl);
        if (tl < 0 || 50 + static_cast<size_t>(tl) > len) return At(n, "text length " + std::to_string(tl) + " runs past the record");
        break;
      case 8:
        DrawDb_RecI16(r, 32, &tl);
        if (tl < 0 || 34 + static_cast<size_t>(tl) > len) return At(n, "text length " + std::to_string(tl) + " runs past the record");
        break;
      case 13:
        if ((len - 60) % 4 != 0) return At(n, "member list is not a whole number of i32");
        // Members are i32 element numbers from byte 60. Each must lie within 1..count and must not
        // be the group itself; a member that points at a deleted element still passes.
        for (size_t off = 60; off < len; off += 4) {
          int32_t m = 0;
          DrawDb_RecI32(r, off, &m);
          if (m < 1 || m > count || m == n) return At(n, "group member " + std::to_string(m) + " is not an element");
        }
        break;
      case 16: {
        int16_t mode = 0;
        DrawDb_RecI16(r, 10, &mode);
        // Mode -4 lists group elements as i32 references, and mode 4 holds 50-byte boundary
        // segments; no other mode has its tail checked.
        if (mode == -4) {
          if ((len - 60) % 4 != 0) return At(n, "boundary groups are not a whole number of i32");
          for (size_t off = 60; off < len; off += 4) {
            int32_t m = 0;
            DrawDb_RecI32(r, off, &m);
            if (!IsKind(d, m, 13)) return At(n, "boundary reference " + std::to_string(m) + " is not a group");
          }
        } else if (mode == 4 && (len - 60) % 50 != 0) {
          return At(n, "boundary is not a whole number of 50-byte segments");
        }
        break;
      }
      case 17:
        if ((len - 8) % 32 != 0) return At(n, "spline nodes are not a whole number of 32-byte nodes");
        break;
      case 20:
        if (len != kDrawDbPasteRecord) return At(n, "pasted-image record of " + std::to_string(len) + " bytes, not 327");
        // The file name must end in a zero at the last byte, 326, so that it can be read as a
        // terminated string.
        if (r[326] != 0) return At(n, "pasted-image file name without a terminating zero");
        break;
      default:
        break;
    }
  }
  for (auto& [n, holes] : d.holes) {
    const DrawDbBytes* r = DrawDb_Record(d, n);
    int16_t k = 0;
    // A hole entry on a deleted element fails here, since an empty record has no kind word to
    // read.
    if (!r || !DrawDb_RecI16(*r, 0, &k)) return At(n, "holes of a missing element");
    k = k < 0 ? static_cast<int16_t>(-k) : k;
    // Holes may belong only to kinds 5, 6 and 16.
    if (k != 5 && k != 6 && k != 16) return At(n, "holes on kind " + std::to_string(k));
  }
  // Side entries must belong to an element that exists and has not been deleted.
  for (auto& [n, v] : d.ext_values)
    if (!DrawDb_Record(d, n) || DrawDb_Record(d, n)->empty()) return At(n, "extended values of a missing element");
  for (auto& [n, v] : d.dashes)
    if (!DrawDb_Record(d, n) || DrawDb_Record(d, n)->empty()) return At(n, "dash pattern of a missing element");
  for (auto& [n, l] : d.layers)
    if (l.name_len > 16) return "layer " + std::to_string(n) + ": name too long";
  return {};
}
