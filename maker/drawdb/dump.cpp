// The drawing as UTF-8 text for `vekdb dump`.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/text.h"

namespace {

// CP932 bytes of a field read with its length (a zero ends the text early);
// bytes that do not convert are shown as \xNN.
std::string Utf8(const char* p, size_t n) {
  // The text ends at the first zero byte or after n bytes. The whole text is converted first, and
  // only when that fails is each byte shown alone: printable ASCII as it is, anything else as
  // \xNN. Example: if conversion fails, bytes 41 FF show as A\xFF.
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  std::string_view text(p, len);
  if (auto u = Kernel_Cp932ToUtf8(text)) return *u;
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out;
}
std::string Utf8(const std::string& s) { return Utf8(s.data(), s.size()); }

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output beyond 511 characters is cut off by vsnprintf, which still terminates the buffer.
std::string Fmt(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Reads `count` doubles, 8 bytes apart from `off`, separated by spaces. It stops at the first
// double DrawDb_RecF64 cannot read, so a short record shows fewer numbers.
std::string Doubles(const DrawDbBytes& r, size_t off, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    double v = 0;
    if (!DrawDb_RecF64(r, off + 8 * static_cast<size_t>(i), &v)) break;
    out += Fmt("%s%g", i ? " " : "", v);
  }
  return out;
}

// Shows each complete 16-byte pair from `off` to the end as "(x y)"; a trailing partial pair is
// ignored.
std::string Points(const DrawDbBytes& r, size_t off) {
  std::string out;
  for (size_t p = off; p + 16 <= r.size(); p += 16) out += " (" + Doubles(r, p, 2) + ")";
  return out;
}

// The caller only passes records at least the kind's fixed length. Variable tails such as point
// lists, member lists and text are bounded here by the record size. Most fields start at byte 8,
// after the common kind, layer, coord and attr words.
std::string Fields(const DrawDbBytes& r, int kind) {
  int16_t a = 0, b = 0;
  switch (kind) {
    case 1: case 9: return "at " + Doubles(r, 8, 2);
    case 2: return "from " + Doubles(r, 8, 2) + " to " + Doubles(r, 24, 2);
    case 3: return "through " + Doubles(r, 8, 6);
    case 4: return "centre " + Doubles(r, 8, 2) + " radius " + Doubles(r, 24, 1);
    case 5: DrawDb_RecI16(r, 8, &a); return Fmt("face %d centre ", a) + Doubles(r, 10, 2) + " radius " + Doubles(r, 26, 1);
    case 6: DrawDb_RecI16(r, 8, &a); return Fmt("face %d points", a) + Points(r, 10);
    case 7: {
      DrawDb_RecI16(r, 48, &a);
      // The text length word is clamped to the bytes present after offset 50, and a negative
      // length shows no text. Example: length 20 in a 60-byte record shows 10 bytes.
      size_t n = a < 0 ? 0 : std::min<size_t>(static_cast<size_t>(a), r.size() > 50 ? r.size() - 50 : 0);
      return "base " + Doubles(r, 8, 4) + " angle " + Doubles(r, 40, 1) + " text \"" +
             Utf8(reinterpret_cast<const char*>(r.data()) + 50, n) + "\"";
    }
    case 8: {
      DrawDb_RecI16(r, 32, &a);
      size_t n = a < 0 ? 0 : std::min<size_t>(static_cast<size_t>(a), r.size() > 34 ? r.size() - 34 : 0);
      return "centre " + Doubles(r, 8, 2) + " angle " + Doubles(r, 24, 1) + " text \"" +
             Utf8(reinterpret_cast<const char*>(r.data()) + 34, n) + "\"";
    }
    case 10: DrawDb_RecI16(r, 8, &a); return Fmt("arrow %d points", a) + Points(r, 10);
    case 11: DrawDb_RecI16(r, 8, &a); return Fmt("arrow %d line ", a) + Doubles(r, 10, 4);
    case 12: DrawDb_RecI16(r, 8, &a); return Fmt("arrow %d arc ", a) + Doubles(r, 10, 6);
    case 13: {
      // After the 16-byte name, the members are int32 values read every 4 bytes from offset 60 to
      // the end of the record.
      std::string out = "name \"" + Utf8(reinterpret_cast<const char*>(r.data()) + 4, std::min<size_t>(16, r.size() - 4)) + "\" members";
      for (size_t off = 60; off + 4 <= r.size(); off += 4) {
        int32_t m = 0;
        DrawDb_RecI32(r, off, &m);
        out += Fmt(" %d", m);
      }
      return out;
    }
    case 14: case 15: return Fmt("%zu opaque bytes", r.size() - 8);
    case 16: {
      DrawDb_RecI16(r, 8, &a);
      DrawDb_RecI16(r, 10, &b);
      std::string out = Fmt("face %d mode %d", a, b);
      // Mode -4 lists the tail as int32 values from offset 60. Any other mode reports the tail as
      // a count of whole 50-byte segments.
      if (b == -4) {
        out += " groups";
        for (size_t off = 60; off + 4 <= r.size(); off += 4) {
          int32_t m = 0;
          DrawDb_RecI32(r, off, &m);
          out += Fmt(" %d", m);
        }
      } else {
        out += Fmt(" %zu segments", r.size() >= 60 ? (r.size() - 60) / 50 : 0);
      }
      return out;
    }
    // Counts whole 32-byte nodes after the first 8 bytes; any remainder is not counted.
    case 17: return Fmt("%zu nodes", (r.size() - 8) / 32);
    case 18: return "clothoid " + Doubles(r, 8, 9);
    case 19: DrawDb_RecI16(r, 8, &a); return Fmt("symbol %d at ", a) + Doubles(r, 10, 2) + " angle " + Doubles(r, 26, 1);
    case 20: {
      int32_t x = 0, y = 0;
      DrawDb_RecI32(r, 8, &x);
      DrawDb_RecI32(r, 12, &y);
      // The colour given to the set pixels of a two-level image (43-45).
      return Fmt("image at %d %d file \"", x, y) + Utf8(reinterpret_cast<const char*>(r.data()) + 70, 257) + "\"" +
             Fmt(" rgb %d %d %d", r[43], r[44], r[45]);
    }
    default: return {};
  }
}

// Names attribute classes 1 to 6; any other value shows as "?".
const char* ClassWord(int cls) {
  static const char* const names[] = {"?", "point", "line", "face", "text", "mark", "arrow"};
  return cls >= 1 && cls <= 6 ? names[cls] : "?";
}

}  // namespace

// Kinds outside 1 to 20 give "unknown", so the empty entry at index 0 is never returned.
const char* DrawDb_KindWord(int kind) {
  static const char* const names[] = {"",       "point",    "line",   "arc",          "circle",      "face circle",
                                      "face polyline", "text", "circled text", "mark", "leader",     "arrow line",
                                      "arrow arc", "group",  "kind 14", "kind 15", "filled area", "spline",
                                      "clothoid", "symbol", "pasted image"};
  return kind >= 1 && kind <= 20 ? names[kind] : "unknown";
}

// Header fields come first, then the tables, then every element numbered from 1. Deleted elements
// are listed too, so the numbers shown match element numbers.
std::string DrawDb_DumpText(const DrawDbDrawing& d) {
  std::string o;
  o += Fmt("level %d\n", DrawDb_HeaderI16(d, drawdb_hdr::kLevel));
  o += "kind name \"" + Utf8(reinterpret_cast<const char*>(d.header.data()) + drawdb_hdr::kKindName, 16) + "\"\n";
  o += "frame " + Fmt("%g %g %g %g\n", DrawDb_HeaderF64(d, 114), DrawDb_HeaderF64(d, 122), DrawDb_HeaderF64(d, 130),
                      DrawDb_HeaderF64(d, 138));
  // The paper rectangle shown is the items copy, which Parse has already reconciled with the
  // header block.
  o += Fmt("paper %g %g %g %g\n", d.items.rect_b[0], d.items.rect_b[1], d.items.rect_b[2], d.items.rect_b[3]);
  o += "extension level \"" +
       Utf8(reinterpret_cast<const char*>(d.header.data()) + drawdb_hdr::kExtendLevel + 1,
            std::min<size_t>(d.header[drawdb_hdr::kExtendLevel], 7)) + "\"\n";
  // Both words are printed, so any difference between the values at 512 and 514 is visible.
  o += Fmt("coordinate system %d (514: %d)\n", DrawDb_HeaderI16(d, 512), DrawDb_HeaderI16(d, 514));
  o += Fmt("arrow angle %g\n", DrawDb_HeaderF64(d, drawdb_hdr::kArrowAngle));
  o += Fmt("head info %d text mode %d\n", d.items.head_info[0], d.items.head_info[1]);
  o += Fmt("item A \"%s\" %d\n", Utf8(DrawDb_HeadItem(d, 'A')).c_str(), d.items.item_a_word);
  o += Fmt("item B \"%s\" %d\n", Utf8(DrawDb_HeadItem(d, 'B')).c_str(), d.items.item_b_word);
  o += "item C \"" + Utf8(DrawDb_HeadItem(d, 'C')) + "\"\n";
  o += "item D \"" + Utf8(DrawDb_HeadItem(d, 'D')) + "\"\n";
  for (auto& [n, l] : d.lines) o += Fmt("line %d \"", n) + Utf8(l.text, l.len) + "\"\n";
  if (d.header[drawdb_hdr::kBackgroundFlag]) {
    int32_t x = DrawDb_HeaderI32(d, drawdb_hdr::kBackgroundX), y = DrawDb_HeaderI32(d, drawdb_hdr::kBackgroundY);
    o += "background \"" + Utf8(reinterpret_cast<const char*>(d.header.data()) + drawdb_hdr::kBackgroundPath, 257) +
         Fmt("\" at %d %d\n", x, y);
  }
  o += Fmt("paste count %d\n", DrawDb_HeaderI16(d, drawdb_hdr::kPasteCount));
  for (auto& [n, c] : d.coords)
    o += Fmt("coordinate system %d \"", n) + Utf8(c.name, c.name_len) +
         Fmt("\" %d %d values %g %g %g %g %g %g %g %g %g\n", c.a, c.b, c.values[0], c.values[1], c.values[2],
             c.values[3], c.values[4], c.values[5], c.values[6], c.values[7], c.values[8]);
  for (auto& [n, l] : d.layers) {
    o += Fmt("layer %d %s \"", n, l.state == kLayerDefined ? "defined" : "undefined") + Utf8(l.name, l.name_len) + "\"";
    if (l.has_long) o += " long \"" + Utf8(l.long_name, sizeof l.long_name) + Fmt("\" %d %d", l.plus[0], l.plus[1]);
    o += "\n";
  }
  for (auto& [n, a] : d.attrs) {
    double v[3];
    std::memcpy(v, a.data, 24);
    o += Fmt("attribute %d %s %d %d %g %g %g\n", n, ClassWord(a.cls), a.v1, a.v2, v[0], v[1], v[2]);
  }
  for (auto& [n, p] : d.pens)
    o += Fmt("pen %d rgb %d %d %d width %g %d %d\n", n, p.rgb[0], p.rgb[1], p.rgb[2], p.width, p.value, p.width_number);
  for (auto& [n, p] : d.paint_pens)
    o += Fmt("paint pen %d rgb %d %d %d width %g %d %d\n", n, p.rgb[0], p.rgb[1], p.rgb[2], p.width, p.value,
             p.width_number);
  for (auto& [n, f] : d.faces) o += Fmt("font %d TrueType \"", n) + Utf8(f.face, sizeof f.face) + "\"\n";
  for (auto& [n, holes] : d.holes) {
    int h = 0;
    for (auto& hole : holes) o += Fmt("holes of %d: hole %d, %zu segments\n", n, ++h, hole.segments.size());
  }
  for (auto& [n, e] : d.ext_values) o += Fmt("extended values of %d: %g %d %g %g\n", n, e.a, e.n, e.b, e.c);
  for (auto& [n, e] : d.dashes) {
    o += Fmt("dash pattern of %d: %d values", n, e.count);
    for (int i = 0; i < e.count && i < 10; ++i) o += Fmt(" %g", static_cast<double>(e.values[i]));
    o += "\n";
  }
  for (int n = 1; n <= 4; ++n)
    if (d.print_conds[n - 1]) o += Fmt("print condition %d stored\n", n);
  o += "STEP table";
  for (double v : d.step_angles) o += Fmt(" %g", v);
  o += Fmt("\nelements %d\n", DrawDb_ElementCount(d));
  for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
    const DrawDbBytes& r = d.records[n - 1];
    // A record shorter than 2 bytes cannot hold a kind word and is listed as deleted; Delete
    // leaves records empty.
    if (r.size() < 2) {
      o += Fmt("%d deleted\n", n);
      continue;
    }
    int16_t kind = 0, layer = 0, coord = 0, attr = 0;
    DrawDb_RecI16(r, 0, &kind);
    DrawDb_RecI16(r, 2, &layer);
    DrawDb_RecI16(r, 4, &coord);
    DrawDb_RecI16(r, 6, &attr);
    // A negative kind word is printed as stored, but its absolute value selects the name and
    // fields. Example: -2 shows as kind -2 (line).
    const int k = kind < 0 ? -static_cast<int>(kind) : kind;
    // Group names start at byte 4 and overlap the coord and attr words, so for groups these two
    // are printed as 0.
    if (k == 13) coord = attr = 0;
    o += Fmt("%d kind %d (%s) layer %d coord %d attr %d: ", n, kind, DrawDb_KindWord(k), layer, coord, attr);
    // Records shorter than the kind's fixed length are reported by their size, so Fields never
    // reads its fixed offsets past the end.
    if (r.size() >= DrawDb_KindFixedLength(k)) o += Fields(r, k);
    else o += Fmt("short record of %zu bytes", r.size());
    o += "\n";
  }
  return o;
}
