// Writers of the three stroke-font formats, beside their readers: glyph
// encoders (strokes of unit-cell points, y up) and the file writers the data
// generator and the test fixtures use.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

struct StrFontPoint {
  double x;
  double y;
};
using StrFontStroke = std::vector<StrFontPoint>;  // first point: pen up move
using StrFontStrokes = std::vector<StrFontStroke>;
using StrFontKanjiRecord = std::array<uint16_t, 64>;

// Grid steps of the formats: a point is stored on these grids.
constexpr double kStrFontKanjiStep = 0.02;
constexpr double kStrFontJisStep = 1.0 / 24;
constexpr double kStrFontKangiStep = 0.01;
// Largest single JIS and KANGI steps in grid units.
constexpr int kStrFontJisMaxStep = 29;
constexpr int kStrFontKangiMaxStep = 99;

// The strokes on a format's grid (points rounded and kept in the cell,
// repeated points dropped, a stroke of one point kept as a dot).
StrFontStrokes StrFontGrid_Snap(const StrFontStrokes& strokes, double step);
// Number of KANJI. codes the strokes need on its grid.
int StrFontEncode_KanjiCodeCount(const StrFontStrokes& strokes);
// Fewer points (by widening tolerance) until the strokes fit 64 KANJI. codes.
StrFontStrokes StrFontEncode_SimplifyForKanji(const StrFontStrokes& strokes);

// A KANJI. record: false when the strokes need more than 64 codes.
bool StrFontEncode_Kanji(const StrFontStrokes& strokes, StrFontKanjiRecord* out);
StrFontKanjiRecord StrFontEncode_KanjiBox();
// JIS glyph bytes ending in 0xFF; KANGI glyph bytes ending in 0x80.
std::vector<uint8_t> StrFontEncode_Jis(const StrFontStrokes& strokes);
std::vector<uint8_t> StrFontEncode_Kangi(const StrFontStrokes& strokes);

// Where a glyph index lives in each format (-1: nowhere).
int StrFontLoc_KanjiRecord(int index);  // 1-based record
long StrFontLoc_JisEntry(int index);
long StrFontLoc_KangiEntry(int index);

// KANJI. under `folder` (a Windows path) from records 1..n.
bool StrFontWrite_Kanji(const char* folder, const std::vector<StrFontKanjiRecord>& records);
// JIS.KEY/.DAT (kind 1) or KANGI.KEY/.DAT (kind 2) from key entries and
// their glyph bytes; entries not given are 0 (no glyph). The data file starts
// with one unused byte so that no glyph has offset 0.
bool StrFontWrite_Keyed(const char* folder, int kind, const std::map<long, std::vector<uint8_t>>& glyphs);
