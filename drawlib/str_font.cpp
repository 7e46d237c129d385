/*
 * Reads three stroke-font formats into one process-wide glyph and hands it out entry by entry.
 * Loading reads each set's files whole, pre-decodes the eleven cached glyphs of kDigitCodes and
 * builds a kind map that sends a kind with no loaded set to the lowest loaded one.
 * StrFont_DrawGlyph turns a character into a two-byte code and handles the full-width blank. It
 * then calls ReadWith, which either points the read cursor at a cached glyph or decodes into the
 * buffer through the set's decoder. StrFont_NextStroke walks entries from that cursor up to the
 * end entry, and StrFont_LastGlyph reports what the last read did.
 */
#include "drawlib/str_font.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/whole_file.h"
#include "toolframe/sjis.h"
#include "platform/kernel/text.h"

namespace {

constexpr int kDigitCount = 11;
// "０".."９" and "．": the characters the text drawer asks for most.
constexpr uint16_t kDigitCodes[kDigitCount] = {0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254,
                                               0x8255, 0x8256, 0x8257, 0x8258, 0x8144};
constexpr uint16_t kFullWidthBlank = 0x8140;

using Glyph = std::array<StrFontEntry, kStrFontGlyphEntries>;

// One loaded set. key holds either the KANJI. records or a key file of 4-byte little-endian data
// offsets. data holds the stroke bytes and stays empty for KANJI. digits holds the pre-decoded
// glyphs in kDigitCodes order.
struct FontSet {
  bool loaded = false;
  std::vector<unsigned char> key;   // KANJI. records, or the key file
  std::vector<unsigned char> data;  // JIS.DAT / KANGI.DAT
  std::array<Glyph, kDigitCount> digits{};
};

// read points either into buffer or into a set's digits. For that reason, every loader and Close
// set it to null before replacing the sets.
struct State {
  std::array<FontSet, kStrFontKinds> sets;
  std::array<int16_t, kStrFontKinds> kind_map{kStrFontNoSet, kStrFontNoSet, kStrFontNoSet};
  bool cache_loaded = false;
  Glyph buffer{};
  const StrFontEntry* read = nullptr;
  StrFontGlyphInfo info{0, -1, -1, -1, 1, 0, 0};
};

State& S() {
  static State state;
  return state;
}

void Put(Glyph& glyph, int at, int pen, double x, double y) {
  glyph[at].pen = static_cast<uint8_t>(pen);
  glyph[at].x = static_cast<float>(x);
  glyph[at].y = static_cast<float>(y);
}

// Appends entries while room is left; the last place is kept for the end.
struct GlyphWriter {
  Glyph& glyph;
  int count = 0;
  bool Add(int pen, double x, double y) {
    // Adding stops at 255 entries, so End's write at index count stays inside the 256-entry glyph.
    if (count >= kStrFontGlyphEntries - 1) return false;
    Put(glyph, count++, pen, x, y);
    return true;
  }
  void End() { Put(glyph, count, kStrFontPenEnd, 0, 0); }
};

void Box(Glyph& glyph) {
  static constexpr double kPoints[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 5; ++i) Put(glyph, i, i == 0 ? kStrFontPenMove : kStrFontPenDraw, kPoints[i][0], kPoints[i][1]);
  Put(glyph, 5, kStrFontPenEnd, 0, 0);
}

// Exact float comparison against a freshly built box: a decoded glyph that lists the same five
// points counts as the box. Entries after the end entry are not compared.
bool IsBox(const Glyph& glyph) {
  Glyph box;
  Box(box);
  for (int i = 0; i < 6; ++i)
    if (glyph[i].pen != box[i].pen || glyph[i].x != box[i].x || glyph[i].y != box[i].y) return false;
  return true;
}

bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

int IndexOf(uint16_t code) {
  unsigned char lead = static_cast<unsigned char>(code >> 8);
  unsigned char trail = static_cast<unsigned char>(code & 0xFF);
  if (!Kernel_IsLeadByte(lead) || !IsTrail(trail)) return -1;
  // The two lead ranges give consecutive rows: 0x81 is row 0, 0x9F row 30, 0xE0 row 31. Cells skip
  // 0x7F: trail 0x7E gives 63 and 0x80 gives 64. From 95 on, a cell moves up by 6, so 0x9F gives
  // 101 and 0xFC gives 194. For example, lead 0x88 with trail 0x9F gives 7 * 200 + 101 = 1501.
  int row = lead < 0xE0 ? lead - 0x81 : lead - 0xC1;
  int cell = trail < 0x80 ? trail - 0x3F : trail - 0x40;
  if (cell >= 95) cell += 6;
  return row * 200 + cell;
}

uint32_t U32At(const std::vector<unsigned char>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The readers decode into `glyph`; the result is the location read (record
// or key entry), or -1 when the glyph is missing (then `glyph` is the box).
int DecodeKanji(const FontSet& set, int index, Glyph& glyph) {
  // KANJI. records are 1-based. Index i lives in record i + 100, and indexes whose record would
  // pass 9599 go to i - 8600 instead: index 1501 is record 1601, and index 9600 is record 1000.
  int record = index + 100;
  if (record > 9599) record = index - 8600;
  long records = static_cast<long>(set.key.size() / kStrFontKanjiRecordBytes);
  if (record < 1 || record > records) {
    Box(glyph);
    return -1;
  }
  const unsigned char* codes = set.key.data() + static_cast<size_t>(record - 1) * kStrFontKanjiRecordBytes;
  GlyphWriter out{glyph};
  for (int i = 0; i < kStrFontKanjiCodes; ++i) {
    // Each record holds 64 little-endian 16-bit codes. c / 10000 is the pen, and the hundreds and
    // units give x and y in 0.02 steps: 10050 is a draw to (0, 1.0), and 15000 a draw to (1.0, 0).
    unsigned c = codes[2 * i] | codes[2 * i + 1] << 8;
    unsigned flag = c / 10000;
    // A flag of 2 or 3 ends the glyph early; the writer fills unused codes with 20000.
    if (flag == 2 || flag == 3) break;
    out.Add(static_cast<int>(flag), ((c % 10000) / 100) * 0.02, (c % 100) * 0.02);
  }
  out.End();
  return record;
}

// Key entry and its data offset; -1 when the key is missing, zero or points
// outside the data.
long KeyOffset(const FontSet& set, long entry) {
  // Bounds are checked in whole 4-byte entries, so a trailing partial entry is never read. An
  // offset of 0 means no glyph.
  if (entry < 0 || entry >= static_cast<long>(set.key.size() / 4)) return -1;
  uint32_t offset = U32At(set.key, static_cast<size_t>(entry) * 4);
  if (offset == 0 || offset >= set.data.size()) return -1;
  return static_cast<long>(offset);
}

int JisMagnitude(unsigned char b) {
  // The low nibble times two plus bit 4 gives the size, and bit 7 the sign: 0x95 is -(5 * 2 + 1) =
  // -11. A low nibble of 0x0F is a pen byte and never reaches here, so sizes go up to 29.
  int m = (b & 0x0F) * 2 + ((b >> 4) & 1);
  return (b & 0x80) ? -m : m;
}

int DecodeJis(const FontSet& set, int index, Glyph& glyph) {
  // JIS key entry i + 99 holds index i's data offset, and that entry is what gets reported as the
  // location.
  long entry = index + 99;
  long offset = KeyOffset(set, entry);
  if (offset < 0) {
    Box(glyph);
    return -1;
  }
  GlyphWriter out{glyph};
  int pen = kStrFontPenMove;
  long x = 0, y = 0;
  const std::vector<unsigned char>& d = set.data;
  for (size_t at = static_cast<size_t>(offset); at < d.size() && d[at] != 0xFF; ++at) {
    unsigned char b = d[at];
    // A pen byte adds no entry: with bit 7 set it lifts the pen for the steps that follow, and
    // with bit 7 clear it lowers it.
    if ((b & 0x0F) == 0x0F) {
      pen = (b & 0x80) ? kStrFontPenMove : kStrFontPenDraw;
      continue;
    }
    // Bits 5 and 6 choose the step: 0 is an x step followed by a y byte, 1 a y step, 2 an x step,
    // and 3 adds the current point again.
    switch ((b >> 5) & 3) {
      case 0:
        x += JisMagnitude(b);
        if (++at >= d.size()) {
          at = d.size() - 1;  // a step without its y byte ends the glyph
          if (x < 0) x = 0;
          break;
        }
        y += JisMagnitude(d[at]);
        break;
      case 1:
        y += JisMagnitude(b);
        break;
      case 2:
        x += JisMagnitude(b);
        break;
      default:
        break;
    }
    // Positions are clamped at zero after each step and divided by 24 into the cell, so 24 units
    // reach 1.0.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // A glyph longer than 255 entries is cut here, and the end entry follows.
    if (!out.Add(pen, x / 24.0, y / 24.0)) break;
  }
  out.End();
  return static_cast<int>(entry);
}

int DecodeKangi(const FontSet& set, int index, Glyph& glyph) {
  // KANGI keys pack 94 cells for each hundred of the index: index 1501 gives k = 1 + 15 * 94 =
  // 1411, which is key entry 1410. A k of 0 has no entry.
  long k = (index % 100) + (index / 100) * 94;
  long offset = k >= 1 ? KeyOffset(set, k - 1) : -1;
  if (offset < 0) {
    Box(glyph);
    return -1;
  }
  GlyphWriter out{glyph};
  int pen = kStrFontPenMove;
  long sx = 0, sy = 0;
  const std::vector<unsigned char>& d = set.data;
  // 0x80 ends the data. 'd' lowers the pen, 0x9C lifts it, 'e' ends the glyph and 'f' is skipped.
  // Any other byte starts a pair of signed x, y deltas in hundredths of the cell, added up from
  // (0,0).
  for (size_t at = static_cast<size_t>(offset); at < d.size() && d[at] != 0x80; ++at) {
    unsigned char b = d[at];
    if (b == 'd') {
      pen = kStrFontPenDraw;
    } else if (b == 'e') {
      break;
    } else if (b == 'f') {
      continue;
    } else if (b == 0x9C) {
      pen = kStrFontPenMove;
    } else {
      // A pair cut off by the terminator or by the end of the data stops the glyph before its y
      // byte would be read.
      if (at + 1 >= d.size() || d[at + 1] == 0x80) break;
      sx += static_cast<signed char>(b);
      sy += static_cast<signed char>(d[++at]);
      if (!out.Add(pen, sx * 0.01, sy * 0.01)) break;
    }
  }
  out.End();
  return static_cast<int>(k - 1);
}

using Decoder = int (*)(const FontSet&, int, Glyph&);
// The array is indexed by set kind, so its order must match kStrFontKanji, kStrFontJis,
// kStrFontKangi.
constexpr Decoder kDecoders[kStrFontKinds] = {DecodeKanji, DecodeJis, DecodeKangi};

uint16_t CodeAt(const char* character) {
  if (!character) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(character);
  // Only a lead byte followed by a trail byte gives a code. Anything else gives 0, which callers
  // treat as no character.
  if (!Kernel_IsLeadByte(p[0]) || !IsTrail(p[1])) return 0;
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

int DigitSlot(uint16_t code) {
  for (int i = 0; i < kDigitCount; ++i)
    if (kDigitCodes[i] == code) return i;
  return -1;
}

// Reads one character with the set `set_kind` into the glyph buffer.
int ReadWith(int set_kind, const char* character) {
  State& s = S();
  StrFontGlyphInfo& info = s.info;
  uint16_t code = CodeAt(character);
  // info is reset first, so a refused character reports code 0, index -1 and the set that was
  // asked for.
  info = StrFontGlyphInfo{code, -1, set_kind, -1, 0, 0, 0};
  s.read = s.buffer.data();
  int index = code ? IndexOf(code) : -1;
  info.index = index;
  FontSet& set = s.sets[set_kind];
  if (index < 0 || !set.loaded) {
    Box(s.buffer);
    info.box = 1;
    return 0;
  }
  int slot = DigitSlot(code);
  // The cache is used only while cache_loaded is set: StrFont_LoadAll sets it after loading, and
  // Close clears it. The cursor then points into the set's own digits, not into the buffer.
  if (s.cache_loaded && slot >= 0) {
    s.read = set.digits[slot].data();
    info.cached = 1;
    info.location = -1;
    info.box = 0;
    return 1;
  }
  int location = kDecoders[set_kind](set, index, s.buffer);
  info.location = location;
  // An explicit box record counts as the box as well.
  info.box = location < 0 || IsBox(s.buffer) ? 1 : 0;
  return location < 0 ? 0 : 1;
}

bool LoadSet(int kind, const std::string& key_path, const std::string& data_path) {
  State& s = S();
  // Decoding goes into a fresh set that is moved in only on success, so a failed load leaves the
  // slot as the caller cleared it.
  FontSet fresh;
  if (!WholeFile_Read(key_path, &fresh.key)) return false;
  // An empty data path means the set has no data file, which is the case for KANJI.
  if (!data_path.empty() && !WholeFile_Read(data_path, &fresh.data)) return false;
  fresh.loaded = true;
  for (int i = 0; i < kDigitCount; ++i) {
    int index = IndexOf(kDigitCodes[i]);
    if (kDecoders[kind](fresh, index, fresh.digits[i]) < 0) Box(fresh.digits[i]);
  }
  s.sets[kind] = std::move(fresh);
  return true;
}

std::string Under(const char* folder, const char* name) {
  // A null folder gives the bare name, leading backslash included.
  std::string path = folder ? folder : "";
  path.append(name);
  return path;
}

void BuildKindMap() {
  State& s = S();
  int first = kStrFontNoSet;
  for (int k = 0; k < kStrFontKinds; ++k)
    if (s.sets[k].loaded) {
      first = k;
      break;
    }
  // A loaded kind maps to itself, and any other kind maps to the lowest loaded kind. With only JIS
  // loaded the map is {1, 1, 1}; with KANJI. and KANGI loaded it is {0, 0, 2}; with nothing loaded
  // every kind maps to kStrFontNoSet.
  for (int k = 0; k < kStrFontKinds; ++k) s.kind_map[k] = static_cast<int16_t>(s.sets[k].loaded ? k : first);
}

}  // namespace

int StrFont_LoadKanji(const char* folder) {
  // The cursor is cleared before the set is freed, since it may point into that set's cached
  // glyphs.
  S().read = nullptr;
  S().sets[kStrFontKanji] = FontSet{};
  return LoadSet(kStrFontKanji, Under(folder, "\\KANJI."), "") ? 1 : 0;
}

int StrFont_LoadJis(const char* folder) {
  S().read = nullptr;
  S().sets[kStrFontJis] = FontSet{};
  return LoadSet(kStrFontJis, Under(folder, "\\JIS.KEY"), Under(folder, "\\JIS.DAT")) ? 1 : 0;
}

int StrFont_LoadKangi(const char* folder) {
  S().read = nullptr;
  S().sets[kStrFontKangi] = FontSet{};
  return LoadSet(kStrFontKangi, Under(folder, "\\KANGI.KEY"), Under(folder, "\\KANGI.DAT")) ? 1 : 0;
}

int StrFont_LoadAll(const char* folder) {
  State& s = S();
  s.cache_loaded = false;
  // Each loader returns 0 or 1, so the sum counts the loaded sets, and one loaded set is enough
  // for a result of 1.
  int loaded = StrFont_LoadKanji(folder) + StrFont_LoadJis(folder) + StrFont_LoadKangi(folder);
  BuildKindMap();
  s.cache_loaded = true;
  return loaded > 0 ? 1 : 0;
}

void StrFont_Close() {
  State& s = S();
  for (FontSet& set : s.sets) set = FontSet{};
  s.cache_loaded = false;
  BuildKindMap();
  s.read = nullptr;
}

int StrFont_KindMap(int kind) {
  if (kind < 0 || kind >= kStrFontKinds) return -1;
  return S().kind_map[kind];
}

int StrFont_SjisIndex(const char* character) {
  uint16_t code = CodeAt(character);
  return code ? IndexOf(code) : -1;
}

void StrFont_BoxGlyph() {
  State& s = S();
  Box(s.buffer);
  s.read = s.buffer.data();
}

int StrFont_ReadKanji(const char* character) { return ReadWith(kStrFontKanji, character); }
int StrFont_ReadJis(const char* character) { return ReadWith(kStrFontJis, character); }
int StrFont_ReadKangi(const char* character) { return ReadWith(kStrFontKangi, character); }

void StrFont_DrawGlyph(int kind, const char* character) {
  State& s = S();
  s.read = s.buffer.data();
  // A refusal leaves the box in the buffer, where the cursor already points, and reports set,
  // index and location as -1.
  auto refuse = [&](int code) {
    Box(s.buffer);
    s.info = StrFontGlyphInfo{code, -1, -1, -1, 1, 0, 0};
  };
  if (!character) return refuse(0);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(character);
  char two[3] = {0, 0, 0};
  // A single byte goes through Sjis_ToFullWidth and is accepted only when the result starts with a
  // lead byte.
  if (Kernel_IsLeadByte(p[0])) {
    if (!IsTrail(p[1])) return refuse(0);
    two[0] = static_cast<char>(p[0]);
    two[1] = static_cast<char>(p[1]);
  } else {
    char one[2] = {static_cast<char>(p[0]), 0};
    if (Sjis_ToFullWidth(one, two, sizeof two) != 0 || !Kernel_IsLeadByte(static_cast<unsigned char>(two[0])))
      return refuse(0);
  }
  uint16_t code = CodeAt(two);
  // The full-width blank gets a glyph that is only the end entry, so NextStroke returns 0 at once.
  // It needs no loaded set.
  if (code == kFullWidthBlank) {
    Put(s.buffer, 0, kStrFontPenEnd, 0, 0);
    s.info = StrFontGlyphInfo{code, IndexOf(code), -1, -1, 0, 1, 0};
    return;
  }
  // The kind goes through the kind map, so a kind whose set failed to load draws with the lowest
  // loaded set.
  if (kind < 0 || kind >= kStrFontKinds || s.kind_map[kind] == kStrFontNoSet) return refuse(code);
  ReadWith(s.kind_map[kind], two);
}

int StrFont_NextStroke(int* pen, double* x, double* y) {
  State& s = S();
  const StrFontEntry* e = s.read;
  // At the end entry the cursor does not move, so later calls keep returning 0 until a new glyph
  // is prepared.
  if (!e || e->pen == kStrFontPenEnd) {
    if (pen) *pen = 0;
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
  }
  if (pen) *pen = e->pen;
  if (x) *x = e->x;
  if (y) *y = e->y;
  s.read = e + 1;
  return 1;
}

void StrFont_LastGlyph(StrFontGlyphInfo* out) {
  if (out) *out = S().info;
}

int StrFont_SetLoaded(int set_kind) {
  if (set_kind < 0 || set_kind >= kStrFontKinds) return 0;
  return S().sets[set_kind].loaded ? 1 : 0;
}
