/*
 * Encodes stroke lists into the three font formats that str_font.cpp reads, and writes the font
 * files. Each encoder first snaps the strokes onto its format's grid through ToGrid. It then emits
 * the format's pen and step codes from one running grid position that starts at (0,0). Because a
 * KANJI. record holds at most 64 codes, StrFontEncode_SimplifyForKanji can thin strokes before
 * encoding. The location helpers repeat the readers' index arithmetic, so each written glyph lands
 * where the readers look.
 */
#include "drawlib/str_font_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawlib/str_font.h"
#include "drawlib/whole_file.h"

namespace {

// The value is rounded to grid units and clamped to 0..units, so points outside the cell land on
// its edge: with 50 units, 0.013 becomes 1 and 1.3 becomes 50.
int Snap(double v, int units) {
  long q = std::lround(v * units);
  return static_cast<int>(std::clamp<long>(q, 0, units));
}

struct GridPoint {
  int x;
  int y;
  bool operator==(const GridPoint&) const = default;
};
using GridStroke = std::vector<GridPoint>;

std::vector<GridStroke> ToGrid(const StrFontStrokes& strokes, int units) {
  std::vector<GridStroke> out;
  for (const StrFontStroke& stroke : strokes) {
    GridStroke g;
    for (const StrFontPoint& p : stroke) {
      GridPoint q{Snap(p.x, units), Snap(p.y, units)};
      // Repeated consecutive points are dropped after snapping. A stroke left with one point is
      // doubled below, so it still gives a move and a draw.
      if (g.empty() || !(g.back() == q)) g.push_back(q);
    }
    if (g.empty()) continue;
    if (g.size() == 1) g.push_back(g.front());
    out.push_back(std::move(g));
  }
  return out;
}

// A step of 0.02 gives 50 units, 1/24 gives 24, and 0.01 gives 100.
int UnitsOf(double step) { return static_cast<int>(std::lround(1.0 / step)); }

double SegmentDistance(const StrFontPoint& p, const StrFontPoint& a, const StrFontPoint& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = dx * dx + dy * dy;
  // t is where p projects onto the segment, clamped to its ends. A zero-length segment measures
  // the distance to a.
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The point farthest from the chord first-last is marked when it lies beyond the tolerance, and
// both halves are then handled the same way. The caller marks the endpoints.
void Reduce(const StrFontStroke& in, size_t first, size_t last, double tolerance, std::vector<bool>& keep) {
  if (last <= first + 1) return;
  double worst = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    double d = SegmentDistance(in[i], in[first], in[last]);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  Reduce(in, first, at, tolerance, keep);
  Reduce(in, at, last, tolerance, keep);
}

StrFontStrokes Simplify(const StrFontStrokes& strokes, double tolerance) {
  StrFontStrokes out;
  for (const StrFontStroke& s : strokes) {
    if (s.size() <= 2) {
      out.push_back(s);
      continue;
    }
    std::vector<bool> keep(s.size(), false);
    keep.front() = keep.back() = true;
    Reduce(s, 0, s.size() - 1, tolerance, keep);
    StrFontStroke r;
    for (size_t i = 0; i < s.size(); ++i)
      if (keep[i]) r.push_back(s[i]);
    out.push_back(std::move(r));
  }
  return out;
}

// Splits a grid move into steps of at most `max` units on each axis.
template <typename Emit>
void Steps(GridPoint from, GridPoint to, int max, Emit emit) {
  int dx = to.x - from.x, dy = to.y - from.y;
  // The step count is the larger of the ceilings of |dx| / max and |dy| / max, and at least 1. The
  // in-between points are rounded along the line: dx 60, dy 10 with max 29 gives steps (20,3),
  // (20,4), (20,3).
  int n = std::max((std::abs(dx) + max - 1) / max, (std::abs(dy) + max - 1) / max);
  if (n == 0) n = 1;
  GridPoint at = from;
  for (int i = 1; i <= n; ++i) {
    GridPoint next{from.x + static_cast<int>(std::lround(dx * static_cast<double>(i) / n)),
                   from.y + static_cast<int>(std::lround(dy * static_cast<double>(i) / n))};
    emit(next.x - at.x, next.y - at.y);
    at = next;
  }
}

uint8_t JisStep(int op, int value) {
  int m = std::abs(value);
  // This is the inverse of the reader's magnitude: m >> 1 goes in the low nibble, m & 1 in bit 4,
  // op in bits 5 and 6, and the sign in bit 7. Value -11 with op 2 gives 0x80 | 0x40 | 0x10 | 5 =
  // 0xD5.
  return static_cast<uint8_t>((value < 0 ? 0x80 : 0) | op << 5 | (m & 1) << 4 | m >> 1);
}

std::string FontFilePath(const char* folder, const char* name) {
  std::string path = folder ? folder : "";
  path.append(name);
  return path;
}

void PutU32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

StrFontStrokes StrFontGrid_Snap(const StrFontStrokes& strokes, double step) {
  StrFontStrokes out;
  for (const GridStroke& g : ToGrid(strokes, UnitsOf(step))) {
    StrFontStroke s;
    for (const GridPoint& p : g) s.push_back({p.x * step, p.y * step});
    out.push_back(std::move(s));
  }
  return out;
}

int StrFontEncode_KanjiCodeCount(const StrFontStrokes& strokes) {
  int count = 0;
  for (const GridStroke& g : ToGrid(strokes, UnitsOf(kStrFontKanjiStep))) count += static_cast<int>(g.size());
  return count;
}

StrFontStrokes StrFontEncode_SimplifyForKanji(const StrFontStrokes& strokes) {
  if (StrFontEncode_KanjiCodeCount(strokes) <= 64) return strokes;
  // The tolerance grows by a quarter each try from 0.005 while it is below 1.0, which makes 24
  // tries. If none fits, tolerance 2.0 is used, and then whole strokes are dropped from the end
  // until the count fits or nothing is left.
  for (double tolerance = 0.005; tolerance < 1.0; tolerance *= 1.25) {
    StrFontStrokes s = Simplify(strokes, tolerance);
    if (StrFontEncode_KanjiCodeCount(s) <= 64) return s;
  }
  StrFontStrokes s = Simplify(strokes, 2.0);
  while (StrFontEncode_KanjiCodeCount(s) > 64 && !s.empty()) s.pop_back();
  return s;
}

bool StrFontEncode_Kanji(const StrFontStrokes& strokes, StrFontKanjiRecord* out) {
  StrFontKanjiRecord r;
  // Unused codes hold 20000, which the reader takes as the end of the glyph.
  r.fill(20000);
  size_t n = 0;
  for (const GridStroke& g : ToGrid(strokes, UnitsOf(kStrFontKanjiStep))) {
    for (size_t i = 0; i < g.size(); ++i) {
      if (n >= r.size()) return false;
      // The first point of a stroke gets 0 (move) and later points get 10000 (draw), plus x * 100
      // + y in 0.02 units: a draw to (0.5, 0.2) is 10000 + 2500 + 10 = 12510.
      r[n++] = static_cast<uint16_t>((i == 0 ? 0 : 10000) + g[i].x * 100 + g[i].y);
    }
  }
  *out = r;
  return true;
}

StrFontKanjiRecord StrFontEncode_KanjiBox() {
  StrFontKanjiRecord r;
  r.fill(20000);
  // These codes give the reader's own box square, so reading this record back reports the box.
  const uint16_t codes[5] = {0, 15000, 15050, 10050, 10000};
  std::copy(codes, codes + 5, r.begin());
  return r;
}

std::vector<uint8_t> StrFontEncode_Jis(const StrFontStrokes& strokes) {
  std::vector<uint8_t> out;
  GridPoint at{0, 0};
  bool first = true;
  for (const GridStroke& g : ToGrid(strokes, UnitsOf(kStrFontJisStep))) {
    if (!first) out.push_back(0x8F);  // pen up
    first = false;
    for (size_t i = 0; i < g.size(); ++i) {
      // The pen goes down only before a stroke's second point, so the steps to its first point are
      // made with the pen up; the reader starts every glyph with the pen up.
      if (i == 1) out.push_back(0x0F);  // pen down
      Steps(at, g[i], kStrFontJisMaxStep, [&](int dx, int dy) {
        // A step along one axis takes one byte (op 2 for x, op 1 for y). A diagonal step takes an
        // op-0 byte for x followed by a byte for y, which the reader reads as a pair.
        if (dy == 0) {
          out.push_back(JisStep(2, dx));
        } else if (dx == 0) {
          out.push_back(JisStep(1, dy));
        } else {
          out.push_back(JisStep(0, dx));
          out.push_back(JisStep(0, dy));
        }
      });
      at = g[i];
    }
  }
  out.push_back(0xFF);
  return out;
}

std::vector<uint8_t> StrFontEncode_Kangi(const StrFontStrokes& strokes) {
  std::vector<uint8_t> out;
  GridPoint at{0, 0};
  bool first = true;
  for (const GridStroke& g : ToGrid(strokes, UnitsOf(kStrFontKangiStep))) {
    if (!first) out.push_back(0x9C);  // pen up
    first = false;
    for (size_t i = 0; i < g.size(); ++i) {
      if (i == 1) out.push_back('d');
      Steps(at, g[i], kStrFontKangiMaxStep, [&](int dx, int dy) {
        // Steps of at most 99 keep each byte within -99..99, so an x byte never matches 0x80, 0x9C
        // or the reader's letters 'd', 'e' and 'f' (100 to 102).
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(dx)));
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(dy)));
      });
      at = g[i];
    }
  }
  out.push_back(0x80);
  return out;
}

int StrFontLoc_KanjiRecord(int index) {
  if (index < 0) return -1;
  // The same mapping as DecodeKanji, giving 1-based records.
  return index + 100 > 9599 ? index - 8600 : index + 100;
}

long StrFontLoc_JisEntry(int index) { return index < 0 ? -1 : index + 99L; }

long StrFontLoc_KangiEntry(int index) {
  if (index < 0) return -1;
  long k = (index % 100) + (index / 100) * 94L;
  return k >= 1 ? k - 1 : -1;
}

bool StrFontWrite_Kanji(const char* folder, const std::vector<StrFontKanjiRecord>& records) {
  std::vector<unsigned char> bytes;
  bytes.reserve(records.size() * kStrFontKanjiRecordBytes);
  for (const StrFontKanjiRecord& r : records)
    for (uint16_t c : r) {
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
  return WholeFile_Write(FontFilePath(folder, "\\KANJI."), bytes);
}

bool StrFontWrite_Keyed(const char* folder, int kind, const std::map<long, std::vector<uint8_t>>& glyphs) {
  if (kind != kStrFontJis && kind != kStrFontKangi) return false;
  // There is one key entry for every index up to the largest one given; std::map keeps the keys
  // sorted, so the largest is at rbegin.
  long count = glyphs.empty() ? 0 : glyphs.rbegin()->first + 1;
  if (!glyphs.empty() && glyphs.begin()->first < 0) return false;
  std::vector<unsigned char> key(static_cast<size_t>(count) * 4, 0);
  std::vector<unsigned char> data(1, kind == kStrFontJis ? 0xFF : 0x80);
  for (const auto& [entry, bytes] : glyphs) {
    // A glyph's offset is the data size before its bytes are appended.
    PutU32(key, static_cast<size_t>(entry) * 4, static_cast<uint32_t>(data.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  const char* key_name = kind == kStrFontJis ? "\\JIS.KEY" : "\\KANGI.KEY";
  const char* data_name = kind == kStrFontJis ? "\\JIS.DAT" : "\\KANGI.DAT";
  // The data file is written only when the key file was written.
  return WholeFile_Write(FontFilePath(folder, key_name), key) && WholeFile_Write(FontFilePath(folder, data_name), data);
}
