// A small DXF writer for the tests: the same tags as ASCII (LF or CR LF) or
// binary (one- or two-byte codes), and helpers for the sections of R12,
// R2000 and R2018 files. Written from the format's rules, apart from the
// reader, so that the tests compare two independent readings of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class DxfBinaryWriter {
 public:
  explicit DxfBinaryWriter(bool one_byte) : one_(one_byte) { out_.assign("AutoCAD Binary DXF\r\n\x1a", 21), out_.push_back('\0'); }
  DxfBinaryWriter& Code(int c) {
    if (one_) {
      if (c < 255) {
        out_.push_back(static_cast<char>(c));
      } else {
        out_.push_back('\xFF');
        Raw(static_cast<uint16_t>(c));
      }
    } else {
      Raw(static_cast<uint16_t>(c));
    }
    return *this;
  }
  DxfBinaryWriter& Str(int c, const std::string& s) { Code(c), out_ += s, out_.push_back('\0'); return *this; }
  DxfBinaryWriter& Dbl(int c, double v) { Code(c), Raw(v); return *this; }
  DxfBinaryWriter& I16(int c, int16_t v) { Code(c), Raw(v); return *this; }
  DxfBinaryWriter& I32(int c, int32_t v) { Code(c), Raw(v); return *this; }
  DxfBinaryWriter& I64(int c, int64_t v) { Code(c), Raw(v); return *this; }
  DxfBinaryWriter& Byte(int c, uint8_t v) { Code(c), out_.push_back(static_cast<char>(v)); return *this; }
  DxfBinaryWriter& Chunk(int c, const std::string& s) {
    Code(c), out_.push_back(static_cast<char>(s.size())), out_ += s;
    return *this;
  }
  const std::string& bytes() const { return out_; }

 private:
  template <class T>
  void Raw(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out_.append(b, sizeof(T));
  }
  bool one_;
  std::string out_;
};

// Tags with typed values, written out in either form.
class DxfDoc {
 public:
  enum Kind { kS, kD, kI, kB };
  struct Tag {
    int code;
    Kind kind;
    std::string s;
    double d = 0;
    int64_t i = 0;
  };
  DxfDoc& S(int c, const std::string& v) { tags_.push_back({c, kS, v}); return *this; }
  DxfDoc& D(int c, double v) { tags_.push_back({c, kD, "", v}); return *this; }
  DxfDoc& I(int c, int64_t v) { tags_.push_back({c, kI, "", 0, v}); return *this; }
  DxfDoc& B(int c, const std::string& bytes) { tags_.push_back({c, kB, bytes}); return *this; }
  DxfDoc& P(int c, double x, double y) { return D(c, x).D(c + 10, y); }
  DxfDoc& P(int c, double x, double y, double z) { return D(c, x).D(c + 10, y).D(c + 20, z); }
  DxfDoc& Section(const std::string& name) { return S(0, "SECTION").S(2, name); }
  DxfDoc& End() { return S(0, "ENDSEC"); }
  DxfDoc& Eof() { return S(0, "EOF"); }
  // An entity head: type, handle (R2000 on), layer.
  DxfDoc& Entity(const std::string& type, const std::string& layer = "0") {
    S(0, type);
    if (handles_) S(5, Handle());
    return S(8, layer);
  }
  DxfDoc& Append(const DxfDoc& other) {
    tags_.insert(tags_.end(), other.tags_.begin(), other.tags_.end());
    return *this;
  }
  std::string Handle() {
    char b[16];
    std::snprintf(b, sizeof b, "%X", next_handle_++);
    return b;
  }
  void SetHandles(bool on) { handles_ = on; }

  std::string Ascii(bool crlf = false) const {
    const char* nl = crlf ? "\r\n" : "\n";
    std::string out;
    char b[64];
    for (const Tag& t : tags_) {
      std::snprintf(b, sizeof b, "%3d", t.code);
      out += b;
      out += nl;
      switch (t.kind) {
        case kS: out += t.s; break;
        case kD: std::snprintf(b, sizeof b, "%.17g", t.d), out += b; break;
        case kI: out += std::to_string(t.i); break;
        case kB:
          for (unsigned char c : t.s) std::snprintf(b, sizeof b, "%02X", c), out += b;
          break;
      }
      out += nl;
    }
    return out;
  }

  std::string Binary(bool one_byte) const {
    DxfBinaryWriter w(one_byte);
    for (const Tag& t : tags_) {
      const int c = t.code;
      auto in = [c](int lo, int hi) { return c >= lo && c <= hi; };
      if (t.kind == kS) w.Str(c, t.s);
      else if (t.kind == kB) w.Chunk(c, t.s);
      else if (t.kind == kD) w.Dbl(c, t.d);
      else if (in(290, 299)) w.Byte(c, static_cast<uint8_t>(t.i));
      else if (in(90, 99) || in(420, 429) || in(440, 459) || c == 1071) w.I32(c, static_cast<int32_t>(t.i));
      else if (in(160, 169)) w.I64(c, t.i);
      else w.I16(c, static_cast<int16_t>(t.i));
    }
    return w.bytes();
  }

 private:
  std::vector<Tag> tags_;
  bool handles_ = false;
  int next_handle_ = 0x100;
};

struct DxfLayerDef {
  std::string name;
  int color = 7;        // negative: off
  int flags = 0;        // 1 frozen
  std::string ltype = "CONTINUOUS";
  int weight = -3;
  bool plot = true;
};

struct DxfLtypeDef {
  std::string name;
  std::vector<double> elements;
};

struct DxfStyleDef {
  std::string name;
  std::string font = "txt";
  double height = 0, width = 1;
  int flags = 0;
  std::string face;     // XDATA "ACAD" face
};

// A whole file's head: HEADER with the version, code page, units and the
// variables given, then TABLES with line types, layers and styles.
struct DxfFileSpec {
  std::string version = "AC1015";
  std::string codepage = "ANSI_932";
  int insunits = 4;
  std::vector<std::pair<std::string, double>> vars;   // "$PDMODE" → value (70 for whole numbers, else 40)
  std::vector<DxfLayerDef> layers;
  std::vector<DxfLtypeDef> ltypes;
  std::vector<DxfStyleDef> styles;
};

inline void DxfWriteHead(DxfDoc* d, const DxfFileSpec& f) {
  const bool r12 = f.version == "AC1009";
  d->SetHandles(!r12);
  d->Section("HEADER").S(9, "$ACADVER").S(1, f.version);
  if (!f.codepage.empty()) d->S(9, "$DWGCODEPAGE").S(3, f.codepage);
  if (f.insunits >= 0) d->S(9, "$INSUNITS").I(70, f.insunits);
  for (const auto& [name, v] : f.vars) {
    d->S(9, name);
    if (name == "$PDMODE" || name == "$LWDEFAULT") d->I(70, static_cast<int64_t>(v));
    else d->D(40, v);
  }
  d->End();
  d->Section("TABLES");
  d->S(0, "TABLE").S(2, "LTYPE").I(70, static_cast<int64_t>(f.ltypes.size()));
  for (const DxfLtypeDef& l : f.ltypes) {
    d->S(0, "LTYPE").S(2, l.name).I(70, 0).S(3, "").I(72, 65).I(73, static_cast<int64_t>(l.elements.size()));
    double total = 0;
    for (double e : l.elements) total += e < 0 ? -e : e;
    d->D(40, total);
    for (double e : l.elements) {
      d->D(49, e);
      if (!r12) d->I(74, 0);
    }
  }
  d->S(0, "ENDTAB");
  d->S(0, "TABLE").S(2, "LAYER").I(70, static_cast<int64_t>(f.layers.size()));
  for (const DxfLayerDef& l : f.layers) {
    d->S(0, "LAYER").S(2, l.name).I(70, l.flags).I(62, l.color).S(6, l.ltype);
    if (!r12) d->I(290, l.plot ? 1 : 0).I(370, l.weight);
  }
  d->S(0, "ENDTAB");
  d->S(0, "TABLE").S(2, "STYLE").I(70, static_cast<int64_t>(f.styles.size()));
  for (const DxfStyleDef& s : f.styles) {
    d->S(0, "STYLE").S(2, s.name).I(70, s.flags).D(40, s.height).D(41, s.width).D(50, 0).I(71, 0).D(42, 2.5);
    d->S(3, s.font).S(4, "");
    if (!s.face.empty()) d->S(1001, "ACAD").S(1000, s.face).I(1071, 0);
  }
  d->S(0, "ENDTAB");
  d->End();
}

// A file head of a version and code page, the rest as the defaults.
inline DxfFileSpec DxfSpec(const std::string& version, const std::string& codepage) {
  DxfFileSpec s;
  s.version = version;
  s.codepage = codepage;
  return s;
}

// A whole file: the head of spec, then the blocks and the entities given.
inline std::string DxfFileText(const DxfDoc& entities, const DxfDoc& blocks = DxfDoc(),
                               const DxfFileSpec& spec = DxfFileSpec{}) {
  DxfDoc d;
  DxfWriteHead(&d, spec);
  d.Section("BLOCKS").Append(blocks).End();
  d.Section("ENTITIES").Append(entities).End().Eof();
  return d.Ascii();
}

// UTF-8 text of a u8 literal, as the converter's inputs and outputs hold it.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
