// Table requests: attributes, layers, coordinate systems, header items,
// pens, TrueType faces, head info, stored print conditions, extended values.
#include <cstring>

#include "outside/dbserve/dbsv_state.h"

using namespace dbsv;

namespace {

// Clears the answer area first (28 bytes for a line attribute, 12 for the others) so an unknown
// number or wrong class answers zeros: v1 at 290, v2 at 292, then 24 or 8 data bytes from 294.
void putAttrValues(DbsvBlock& b, const DrawDbAttr* a, bool line) {
  std::memset(b.data() + 290, 0, line ? 28 : 12);
  if (!a) return;
  put<int16_t>(b, 290, a->v1);
  put<int16_t>(b, 292, a->v2);
  std::memcpy(b.data() + 294, a->data, line ? 24 : 8);
}

// Maps each set/get code pair of a header item to its item letter, its Pascal field size from 290
// and whether an i16 word at 307 goes with it; false for any other code.
bool headItemField(int16_t code, char* which, size_t* field, bool* word) {
  switch (code) {
    case 83: case 84: *which = 'A'; *field = 17; *word = true; return true;
    case 85: case 86: *which = 'B'; *field = 17; *word = true; return true;
    case 103: case 104: *which = 'C'; *field = 17; *word = false; return true;
    case 91: case 92: *which = 'D'; *field = 256; *word = false; return true;
    default: return false;
  }
}

// Pen answer layout shared by requests 1324 and 1325: number at 294, three colour bytes at 296,
// width double at 299, value at 307, width number at 311; their result follows at 315.
void putPen(DbsvBlock& b, const DrawDbPen& p) {
  put<int16_t>(b, 294, p.pen);
  std::memcpy(b.data() + 296, p.rgb, 3);
  put<double>(b, 299, p.width);
  put<int32_t>(b, 307, p.value);
  put<int32_t>(b, 311, p.width_number);
}

// One-based position in key order, not a key: for keys {3, 7, 9}, index 2 gives the entry of key
// 7. Out of range (below 1 or past the size) gives nullptr; the walk is linear.
template <typename Map>
const typename Map::mapped_type* nth(const Map& m, int32_t index) {
  if (index < 1 || static_cast<size_t>(index) > m.size()) return nullptr;
  auto it = m.begin();
  std::advance(it, index - 1);
  return &it->second;
}

}  // namespace

// True once the code is known, even when bad input leaves the block unanswered; false lets
// Dbsv_Handle try the next request group. Every request that changes the drawing calls
// Dbsv_MarkChanged, so the drawing is written at this open's close.
bool Dbsv_TableRequest(DbsvServer&, DbsvOpen& o, DbsvBlock& b) {
  const int16_t code = i16(b, kCode);
  DrawDbDrawing& d = o.file->draw;
  switch (code) {
    // ---- attributes: registration gives the number, reading the values
    case 31: {
      uint8_t zero[24] = {};
      // A point attribute carries no kind or data, so zeros are registered; the number goes back
      // at 292, where a refusal puts 0.
      put<int16_t>(b, 292, DrawDb_RegisterAttr(&d, kAttrPoint, i16(b, 290), 0, zero));
      Dbsv_MarkChanged(o);
      return true;
    }
    case 33: {
      // Line kinds 0 and 1 have no pitches.
      uint8_t data[24] = {};
      int16_t kind = i16(b, 292);
      // For kinds 0 and 1 any pitch bytes the client sent are dropped, so equal lines register
      // alike.
      if (kind != 0 && kind != 1) std::memcpy(data, b.data() + 294, 24);
      put<int16_t>(b, 318, DrawDb_RegisterAttr(&d, kAttrLine, i16(b, 290), kind, data));
      Dbsv_MarkChanged(o);
      return true;
    }
    case 35: {
      put<int16_t>(b, 294, DrawDb_RegisterAttr(&d, kAttrFace, i16(b, 290), i16(b, 292), nullptr));
      Dbsv_MarkChanged(o);
      return true;
    }
    case 37: case 39: case 41: {
      uint8_t data[24] = {};
      // Only 8 data bytes from 294 belong to text, mark and arrow attributes; the rest stay zero.
      std::memcpy(data, b.data() + 294, 8);
      DrawDbAttrClass cls = code == 37 ? kAttrText : code == 39 ? kAttrMark : kAttrArrow;
      put<int16_t>(b, 302, DrawDb_RegisterAttr(&d, cls, i16(b, 290), i16(b, 292), data));
      Dbsv_MarkChanged(o);
      return true;
    }
    case 32: {
      const DrawDbAttr* a = DrawDb_FindAttr(d, i16(b, 292));
      // A number registered under another class answers 0, the same as an unknown number.
      put<int16_t>(b, 290, a && a->cls == kAttrPoint ? a->v1 : 0);
      return true;
    }
    case 34: {
      const DrawDbAttr* a = DrawDb_FindAttr(d, i16(b, 318));
      putAttrValues(b, a && a->cls == kAttrLine ? a : nullptr, true);
      return true;
    }
    case 36: {
      const DrawDbAttr* a = DrawDb_FindAttr(d, i16(b, 294));
      put<int16_t>(b, 290, a && a->cls == kAttrFace ? a->v1 : 0);
      put<int16_t>(b, 292, a && a->cls == kAttrFace ? a->v2 : 0);
      return true;
    }
    case 38: case 40: case 42: {
      const DrawDbAttr* a = DrawDb_FindAttr(d, i16(b, 302));
      uint8_t want = code == 38 ? kAttrText : code == 40 ? kAttrMark : kAttrArrow;
      putAttrValues(b, a && a->cls == want ? a : nullptr, false);
      return true;
    }
    // ---- layers
    case 52: {
      std::string name;
      // A length byte claiming more than the 17-byte field leaves the block as sent and defines
      // nothing.
      if (!getPascal(b, 292, 17, &name)) return true;
      // Eighteen i32 values, 72 bytes from 309.
      int32_t values[18];
      std::memcpy(values, b.data() + 309, sizeof values);
      if (DrawDb_DefineLayer(&d, i16(b, 290), name, values, 18)) Dbsv_MarkChanged(o);
      return true;
    }
    case 54:
      // Marked changed even when the layer was not defined.
      DrawDb_UndefineLayer(&d, i16(b, 290));
      Dbsv_MarkChanged(o);
      return true;
    case 56: {
      int16_t n = i16(b, 290);
      // Clears 290 through 392 so an undefined layer answers its state with an empty name and zero
      // values.
      std::memset(b.data() + 290, 0, 2 + 17 + 80 + 4);
      put<int16_t>(b, 290, static_cast<int16_t>(DrawDb_LayerState(d, n)));
      auto it = d.layers.find(n);
      if (it != d.layers.end()) {
        const DrawDbLayer& l = it->second;
        putPascal(b, 292, 17, std::string(l.name, std::min<size_t>(l.name_len, 16)));
        std::memcpy(b.data() + 309, l.values, 80);
        std::memcpy(b.data() + 389, l.words, 4);
      }
      return true;
    }
    case 1410: {
      std::string name;
      // No terminating zero within the 257 bytes from 292: result 1 and nothing defined.
      if (!getZ(b, 292, 257, &name)) {
        put<int32_t>(b, 560, 1);
        return true;
      }
      bool ok = DrawDb_DefineLayerPlus(&d, i16(b, 290), name, b.data() + 549, i32(b, 552), i32(b, 556));
      if (ok) Dbsv_MarkChanged(o);
      put<int32_t>(b, 560, ok ? 0 : 1);
      return true;
    }
    case 1311: {
      int32_t n = 0;
      for (auto& [k, l] : d.layers) n += l.has_long ? 1 : 0;
      put<int32_t>(b, 290, n);
      return true;
    }
    // The index counts only layers with a long form, in key order; result 564 stays 1 when fewer
    // exist, e.g. index 3 with two such layers.
    case 1323: {
      int32_t index = i32(b, 290), seen = 0;
      put<int32_t>(b, 564, 1);
      for (auto& [k, l] : d.layers) {
        if (!l.has_long || ++seen != index) continue;
        put<int16_t>(b, 294, l.number);
        std::string name(l.long_name, strnlen(l.long_name, sizeof l.long_name));
        putZ(b, 296, 257, name);
        std::memcpy(b.data() + 553, l.bytes3, 3);
        put<int32_t>(b, 556, l.plus[0]);
        put<int32_t>(b, 560, l.plus[1]);
        put<int32_t>(b, 564, 0);
      }
      return true;
    }
    // ---- coordinate systems
    case 62: {
      std::string name;
      if (!getPascal(b, 292, 17, &name)) return true;
      double values[9];
      std::memcpy(values, b.data() + 313, sizeof values);
      if (DrawDb_PutCoord(&d, i16(b, 290), name, i16(b, 309), i16(b, 311), values)) Dbsv_MarkChanged(o);
      return true;
    }
    case 64: {
      int16_t n = i16(b, 290);
      // Clears 292 through 386, which includes the 385 flag: 1 when the system is undefined, else
      // 0.
      std::memset(b.data() + 292, 0, 95);
      auto it = d.coords.find(n);
      if (it == d.coords.end()) {
        put<uint16_t>(b, 385, 1);
        return true;
      }
      const DrawDbCoord& c = it->second;
      putPascal(b, 292, 17, std::string(c.name, std::min<size_t>(c.name_len, 16)));
      put<int16_t>(b, 309, c.a);
      put<int16_t>(b, 311, c.b);
      // Nine doubles, the same 72 bytes request 62 stored from 313.
      std::memcpy(b.data() + 313, c.values, 72);
      put<uint16_t>(b, 385, 0);
      return true;
    }
    case 65:
      // The count is cut to i16 for the answer.
      put<int16_t>(b, 290, static_cast<int16_t>(d.coords.size()));
      return true;
    // ---- header items, lines and rectangles
    case 83: case 85: case 91: case 103: {
      char which;
      size_t field;
      bool word;
      // The return value needs no check: each code reaching here is one of headItemField's cases.
      headItemField(code, &which, &field, &word);
      std::string text;
      if (!getPascal(b, 290, field, &text)) return true;
      // Only items A and B take the word at 307; C and D pass 0.
      if (DrawDb_SetHeadItem(&d, which, text, word ? i16(b, 307) : 0)) Dbsv_MarkChanged(o);
      return true;
    }
    case 84: case 86: case 92: case 104: {
      char which;
      size_t field;
      bool word;
      headItemField(code, &which, &field, &word);
      putPascal(b, 290, field, DrawDb_HeadItem(d, which));
      if (word) put<int16_t>(b, 307, which == 'A' ? d.items.item_a_word : d.items.item_b_word);
      return true;
    }
    case 93: {
      std::string text;
      if (!getPascal(b, 292, 256, &text)) return true;
      if (DrawDb_SetHeadLine(&d, i16(b, 290), text)) Dbsv_MarkChanged(o);
      return true;
    }
    case 94: {
      auto it = d.lines.find(i16(b, 290));
      // An undefined line number answers an empty text.
      putPascal(b, 292, 256, it == d.lines.end() ? std::string() : std::string(it->second.text, it->second.len));
      return true;
    }
    case 87: {
      // Four doubles go straight into the header block; header_changed stops Dbsv_TakeOverHeader
      // from replacing them with the block on disk.
      std::memcpy(d.header.data() + drawdb_hdr::kRectA, b.data() + 290, 32);
      o.file->header_changed = true;
      Dbsv_MarkChanged(o);
      return true;
    }
    case 88:
      std::memcpy(b.data() + 290, d.header.data() + drawdb_hdr::kRectA, 32);
      return true;
    case 89: {
      // Rectangle B goes into the header block too: that is where the
      // spooler reads a drawing's extents.
      double rect[4];
      std::memcpy(rect, b.data() + 290, sizeof rect);
      DrawDb_SetPaperRect(&d, rect);
      o.file->header_changed = true;
      Dbsv_MarkChanged(o);
      return true;
    }
    case 90:
      // Read from the parsed items, not the header block that request 87/88 use for rectangle A.
      std::memcpy(b.data() + 290, d.items.rect_b, 32);
      return true;
    // ---- pasted images in the header block
    case 114: {
      std::string path;
      // The path's field ends where the position starts: no zero, no path.
      if (!getZ(b, 294, 257, &path)) return true;
      // The image is turned on when the flag at 290 is non-zero or a path is given; an empty path
      // with a zero flag turns it off.
      if (DrawDb_SetBackground(&d, b[290] != 0 || !path.empty(), path, i32(b, 551), i32(b, 555), b.data() + 559)) {
        o.file->header_changed = true;
        Dbsv_MarkChanged(o);
      }
      return true;
    }
    case 118:
      DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, i16(b, 290));
      o.file->header_changed = true;
      Dbsv_MarkChanged(o);
      return true;
    // ---- pens, paint pens, TrueType faces
    case 1314: put<int32_t>(b, 290, static_cast<int32_t>(d.pens.size())); return true;
    case 1320: put<int32_t>(b, 290, static_cast<int32_t>(d.paint_pens.size())); return true;
    case 1317: put<int32_t>(b, 290, static_cast<int32_t>(d.faces.size())); return true;
    case 1324: case 1325: {
      // 1324 reads pens, 1325 paint pens, both by one-based position.
      const DrawDbPen* p = nth(code == 1324 ? d.pens : d.paint_pens, i32(b, 290));
      if (p) putPen(b, *p);
      put<int32_t>(b, 315, p ? 0 : 1);
      return true;
    }
    case 1433: case 1435:
      // 1435 sets a paint pen, 1434 is not handled; the colour is three bytes 292 to 294, width at
      // 295, value 303, width number 307. The result is always 0.
      DrawDb_SetPen(&d, code == 1435, i16(b, 290), b[292], b[293], b[294], get<double>(b, 295), i32(b, 303),
                    i32(b, 307));
      Dbsv_MarkChanged(o);
      put<int32_t>(b, 311, 0);
      return true;
    // Unlike the other results here, 311 is 1 when found and 0 when not, matching what
    // Dbsv_RefuseInto writes for this code.
    case 1432: {
      auto it = d.pens.find(i16(b, 290));
      if (it == d.pens.end()) {
        put<int32_t>(b, 311, 0);
        return true;
      }
      const DrawDbPen& p = it->second;
      std::memcpy(b.data() + 292, p.rgb, 3);
      put<double>(b, 295, p.width);
      put<int32_t>(b, 303, p.value);
      put<int32_t>(b, 307, p.width_number);
      put<int32_t>(b, 311, 1);
      return true;
    }
    case 1302: {
      std::string face;
      // The face name must end with a zero within 80 bytes from 292; result 0 only when it is
      // stored.
      bool ok = getZ(b, 292, 80, &face) && DrawDb_SetFace(&d, i16(b, 290), face);
      if (ok) Dbsv_MarkChanged(o);
      put<int32_t>(b, 372, ok ? 0 : 1);
      return true;
    }
    case 1326: {
      const DrawDbFace* f = nth(d.faces, i32(b, 290));
      // Clears up to the result field so a missing face answers a zero font and empty name.
      std::memset(b.data() + 294, 0, 376 - 294);
      if (f) {
        put<int16_t>(b, 294, f->font);
        putZ(b, 296, 32, std::string(f->face, strnlen(f->face, sizeof f->face)));
      }
      put<int32_t>(b, 376, f ? 0 : 1);
      return true;
    }
    // ---- head info (text mode)
    case 1427:
      put<int32_t>(b, 290, d.items.head_info[0]);
      put<int32_t>(b, 294, d.items.head_info[1]);
      put<int32_t>(b, 298, 0);
      return true;
    case 1428:
      // Only the second head-info value can be set; the first is read-only through 1427.
      d.items.head_info[1] = i32(b, 294);
      Dbsv_MarkChanged(o);
      put<int32_t>(b, 302, 0);
      return true;
    // ---- stored print conditions 1..4
    case 971:
      b[290] = DrawDb_PrintCondCount(d) > 0 ? 1 : 0;
      return true;
    case 972:
      // Empties all stored conditions at once.
      for (auto& c : d.print_conds) c.reset();
      Dbsv_MarkChanged(o);
      return true;
    case 973: case 974: {
      // Slot number at 291, byte offset at 292, length at 294; a slot outside 1 to 4, a negative
      // value, over 256 bytes or a range past the block is ignored, and a read then answers zeros.
      int n = b[291];
      int16_t off = i16(b, 292), len = i16(b, 294);
      if (n < 1 || n > 4 || off < 0 || len < 0 || len > 256 || off + len > static_cast<int>(kDrawDbBlock)) {
        if (code == 974) std::memset(b.data() + 296, 0, 256);
        return true;
      }
      auto& slot = d.print_conds[n - 1];
      if (code == 974) {
        std::memset(b.data() + 296, 0, 256);
        // An empty slot reads as zeros.
        if (slot) std::memcpy(b.data() + 296, slot->data() + off, len);
        return true;
      }
      // A partial write merges into the slot's block, or a zero block when empty: off 10, len 4 on
      // an empty slot leaves every byte but 10 to 13 zero.
      std::array<uint8_t, kDrawDbBlock> data{};
      if (slot) data = *slot;
      std::memcpy(data.data() + off, b.data() + 296, len);
      DrawDb_SetPrintCond(&d, n, data.data());
      Dbsv_MarkChanged(o);
      return true;
    }
    // ---- extended values of the element numbered at 290 (not the current one)
    case 1407: {
      // Keyed by the element number at 290, independent of this open's cursor.
      auto it = d.ext_values.find(i32(b, 290));
      bool ok = it != d.ext_values.end();
      put<double>(b, 294, ok ? it->second.a : 0.0);
      put<double>(b, 302, ok ? it->second.b : 0.0);
      put<double>(b, 310, ok ? it->second.c : 0.0);
      put<int32_t>(b, 318, ok ? it->second.n : 0);
      put<int32_t>(b, 322, ok ? 0 : 1);
      return true;
    }
    case 1408: {
      // The values are passed in the order a at 294, n at 318, b at 302, c at 310; result 0 at 326
      // only when set.
      bool ok = DrawDb_SetExtValue(&d, i32(b, 290), f64(b, 294), i32(b, 318), f64(b, 302), f64(b, 310));
      if (ok) Dbsv_MarkChanged(o);
      put<int32_t>(b, 326, ok ? 0 : 1);
      return true;
    }
    default:
      return false;
  }
}
