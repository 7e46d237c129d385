// Stroke fonts KANJI., JIS and KANGI from the Hershey Roman simplex (ASCII at
// its full-width codes) and the Hershey Japanese glyphs, one glyph set
// encoded three ways and decoded back through the readers as a check.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/hershey.h"
#include "drawlib/str_font.h"
#include "drawlib/str_font_writer.h"
#include "toolframe/sjis.h"

namespace {

// The order of japanese.jhf's 193 glyphs; "〓" marks a filler.
const char kJapaneseOrder[] =
    "。、ー日円年大国人東中本京出時上者十一二三四五六七八九〓〓〓〓〓〓"
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやいゆえよらりるれろわゐうゑをん〓〓〓〓"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤイユエヨラリルレロワヰウヱヲン〓〓〓〓"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";

// Small kana and the full-size glyph each is drawn from.
const char kSmallKana[] = "ぁあぃいぅうぇえぉおっつゃやゅゆょよゎわァアィイゥウェエォオッツャヤュユョヨヮワヵカヶケ";

// Joins the two bytes of a double-byte character, first byte high: 0x88 and 0x9F give 0x889F.
uint16_t Code(const char* two) {
  return static_cast<uint16_t>(static_cast<unsigned char>(two[0]) << 8 | static_cast<unsigned char>(two[1]));
}

std::string CodeText(uint16_t code) {
  std::string s;
  s.push_back(static_cast<char>(code >> 8));
  s.push_back(static_cast<char>(code & 0xFF));
  return s;
}

// Scales every point by 0.7 toward the cell origin.
StrFontStrokes Small(const StrFontStrokes& full) {
  StrFontStrokes out = full;
  for (StrFontStroke& s : out)
    for (StrFontPoint& p : s) {
      p.x *= 0.7;
      p.y *= 0.7;
    }
  return out;
}

// Two short strokes at x 0.70 to 0.92, y 0.78 to 0.95 of the unit cell.
StrFontStrokes Dakuten() {
  return {{{0.70, 0.95}, {0.78, 0.78}}, {{0.84, 0.95}, {0.92, 0.78}}};
}

StrFontStrokes Handakuten() {
  StrFontStroke circle;
  // Nine points at 45-degree steps around (0.82, 0.86), radius 0.08; the ninth repeats the first,
  // closing the ring.
  for (int i = 0; i <= 8; ++i) {
    double a = i * M_PI / 4;
    circle.push_back({0.82 + 0.08 * std::cos(a), 0.86 + 0.08 * std::sin(a)});
  }
  return {circle};
}

// t is clamped to [0, 1] so the nearest point stays on the segment; a zero-length one uses a. p
// (1, 1), a (0, 0), b (2, 0): t = 0.5, nearest (1, 0), distance 1.
double SegmentDistance(const StrFontPoint& p, const StrFontPoint& a, const StrFontPoint& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = dx * dx + dy * dy;
  double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToStrokes(const StrFontPoint& p, const StrFontStrokes& strokes) {
  double best = 1e9;
  for (const StrFontStroke& s : strokes)
    for (size_t i = 0; i < s.size(); ++i)
      best = std::min(best, SegmentDistance(p, s[i], s[i + 1 < s.size() ? i + 1 : i]));
  return best;
}

// The glyph as the readers give it back.
StrFontStrokes Decode(int kind, uint16_t code, bool* box) {
  // Draws through the loaded fonts, then reads info and strokes in that order; a move or the first
  // point starts a stroke.
  std::string text = CodeText(code);
  StrFont_DrawGlyph(kind, text.c_str());
  StrFontGlyphInfo info;
  StrFont_LastGlyph(&info);
  *box = info.box != 0;
  StrFontStrokes out;
  int pen;
  double x, y;
  while (StrFont_NextStroke(&pen, &x, &y)) {
    if (pen == kStrFontPenMove || out.empty()) out.emplace_back();
    out.back().push_back({x, y});
  }
  return out;
}

// Every decoded point lies within one step of the source and every source
// point within one step of the decoded glyph.
bool Matches(const StrFontStrokes& source, const StrFontStrokes& decoded, double step) {
  // The small margin lets a point exactly one step away pass despite rounding.
  double tolerance = step * 1.0001;
  for (const StrFontStroke& s : decoded)
    for (const StrFontPoint& p : s)
      if (DistanceToStrokes(p, source) > tolerance) return false;
  for (const StrFontStroke& s : source)
    for (const StrFontPoint& p : s)
      if (DistanceToStrokes(p, decoded) > tolerance) return false;
  return true;
}

}  // namespace

bool DataGen_Fonts(const std::string& hershey_dir, const std::string& fonts_dir, std::string* error,
                   std::string* log) {
  std::vector<HersheyGlyph> roman, japanese;
  if (!Hershey_Read(hershey_dir + "/rowmans.jhf", &roman, error)) return false;
  if (!Hershey_Read(hershey_dir + "/japanese.jhf", &japanese, error)) return false;
  // Roman needs 95 glyphs for ASCII 32 to 126; Japanese exactly the 193 in kJapaneseOrder.
  if (roman.size() < 95 || japanese.size() != 193) {
    *error = "unexpected Hershey glyph counts (rowmans " + std::to_string(roman.size()) + ", japanese " +
             std::to_string(japanese.size()) + ")";
    return false;
  }
  std::map<uint16_t, StrFontStrokes> glyphs;  // code -> unit-cell strokes

  std::vector<const HersheyGlyph*> ascii;
  for (int i = 0; i < 95; ++i) ascii.push_back(&roman[i]);
  // One map over all 95 glyphs, so they share scale and placement.
  HersheyMap roman_map = Hershey_FitMap(ascii, 0.05);
  // Glyph c - 32 is character c; the space is left out, characters with no full-width form are
  // skipped and a code already set keeps its first glyph.
  for (int c = 33; c <= 126; ++c) {
    char one[2] = {static_cast<char>(c), 0};
    char two[3] = {};
    if (Sjis_ToFullWidth(one, two, sizeof two) != 0) continue;
    uint16_t code = Code(two);
    if (code == 0x8140 || glyphs.count(code)) continue;
    glyphs[code] = roman_map.Apply(roman[c - 32].strokes);
  }

  std::vector<const HersheyGlyph*> all_japanese;
  for (const HersheyGlyph& g : japanese) all_japanese.push_back(&g);
  HersheyMap japanese_map = Hershey_FitMap(all_japanese, 0.05);
  // 193 two-byte characters are 386 bytes; the check catches an edit to the list.
  const size_t order_bytes = std::strlen(kJapaneseOrder);
  if (order_bytes != 193 * 2) {
    *error = "the Japanese glyph order is not 193 characters";
    return false;
  }
  for (size_t i = 0; i < 193; ++i) {
    uint16_t code = Code(kJapaneseOrder + 2 * i);
    // Fillers are skipped, and a character listed twice, as い in あいう and やいゆ, keeps its first
    // glyph.
    if (std::memcmp(kJapaneseOrder + 2 * i, "〓", 2) == 0 || glyphs.count(code)) continue;
    glyphs[code] = japanese_map.Apply(japanese[i].strokes);
  }
  // Four-byte steps, a small kana then its full-size one; the small one is made only if that glyph
  // exists.
  for (size_t i = 0; i + 3 < std::strlen(kSmallKana); i += 4) {
    uint16_t full = Code(kSmallKana + i + 2);
    if (glyphs.count(full)) glyphs[Code(kSmallKana + i)] = Small(glyphs[full]);
  }
  glyphs[Code("゛")] = Dakuten();
  glyphs[Code("゜")] = Handakuten();

  // KANJI. takes at most 64 codes: longer glyphs are simplified (listed).
  std::map<uint16_t, StrFontStrokes> kanji_glyphs;
  std::map<int, StrFontKanjiRecord> kanji;
  std::map<long, std::vector<uint8_t>> jis, kangi;
  // KANJI. gets the simplified strokes, JIS and KANGI the originals, each filed at the location
  // the glyph's index gives.
  for (const auto& [code, strokes] : glyphs) {
    std::string text = CodeText(code);
    int index = StrFont_SjisIndex(text.c_str());
    StrFontStrokes fit = StrFontEncode_SimplifyForKanji(strokes);
    if (StrFontEncode_KanjiCodeCount(strokes) > 64) {
      char note[96];
      std::snprintf(note, sizeof note, "KANJI. glyph %04X simplified: %d to %d codes\n", code,
                    StrFontEncode_KanjiCodeCount(strokes), StrFontEncode_KanjiCodeCount(fit));
      log->append(note);
    }
    StrFontKanjiRecord record;
    if (!StrFontEncode_Kanji(fit, &record)) {
      *error = "glyph does not fit KANJI.: " + std::to_string(code);
      return false;
    }
    kanji_glyphs[code] = fit;
    kanji[StrFontLoc_KanjiRecord(index)] = record;
    jis[StrFontLoc_JisEntry(index)] = StrFontEncode_Jis(strokes);
    kangi[StrFontLoc_KangiEntry(index)] = StrFontEncode_Kangi(strokes);
  }
  // Record numbers start at 1; the table runs to the highest, gaps filled by the box record.
  std::vector<StrFontKanjiRecord> records(static_cast<size_t>(kanji.rbegin()->first), StrFontEncode_KanjiBox());
  for (const auto& [number, record] : kanji) records[static_cast<size_t>(number - 1)] = record;
  if (!StrFontWrite_Kanji(fonts_dir.c_str(), records) ||
      !StrFontWrite_Keyed(fonts_dir.c_str(), kStrFontJis, jis) ||
      !StrFontWrite_Keyed(fonts_dir.c_str(), kStrFontKangi, kangi)) {
    *error = "cannot write the stroke fonts into " + fonts_dir;
    return false;
  }

  // Check: every glyph decodes back to its source within one step.
  if (StrFont_LoadAll(fonts_dir.c_str()) != 1) {
    *error = "the written stroke fonts do not load";
    return false;
  }
  const double steps[3] = {kStrFontKanjiStep, kStrFontJisStep, kStrFontKangiStep};
  bool ok = true;
  for (const auto& [code, strokes] : glyphs) {
    for (int kind = 0; kind < 3 && ok; ++kind) {
      // steps is indexed by kind as KANJI., JIS, KANGI; KANJI. is compared with the simplified
      // strokes it was written from.
      const StrFontStrokes& source = kind == kStrFontKanji ? kanji_glyphs[code] : strokes;
      bool box = false;
      StrFontStrokes decoded = Decode(kind, code, &box);
      // A glyph read back as a box or off by more than one step fails the run; StrFont_Close still
      // runs.
      if (box || !Matches(source, decoded, steps[kind])) {
        char note[96];
        std::snprintf(note, sizeof note, "glyph %04X of kind %d does not decode back to its source", code, kind);
        *error = note;
        ok = false;
      }
    }
    if (!ok) break;
  }
  StrFont_Close();
  return ok;
}
