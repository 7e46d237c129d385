// Stroke fonts: the three glyph sets of the font folder (KANJI., JIS.KEY and
// JIS.DAT, KANGI.KEY and KANGI.DAT) turned into pen moves in a unit cell.
// One glyph is kept at a time; the state is process-wide. Every file is read
// whole into memory at load time.
#pragma once

#include <cstdint>

constexpr int kStrFontKanji = 0;
constexpr int kStrFontJis = 1;
constexpr int kStrFontKangi = 2;
constexpr int kStrFontKinds = 3;
constexpr int kStrFontNoSet = 100;  // kind map value while nothing is loaded

constexpr int kStrFontPenMove = 0;
constexpr int kStrFontPenDraw = 1;
constexpr int kStrFontPenEnd = 2;

// One entry of a glyph: pen flag and the point in cell units (0..1).
#pragma pack(push, 1)
struct StrFontEntry {
  uint8_t pen;
  float x;
  float y;
};
#pragma pack(pop)
static_assert(sizeof(StrFontEntry) == 9);

// Glyph buffer and digit-cache slots hold this many entries; a longer glyph
// is cut with an end entry in the last place.
constexpr int kStrFontGlyphEntries = 256;
constexpr int kStrFontKanjiRecordBytes = 128;
constexpr int kStrFontKanjiCodes = 64;

// Loads the three sets from `folder` (a Windows path), fills each set's digit
// cache and builds the kind map. 0 when no set could be loaded, else 1.
int StrFont_LoadAll(const char* folder);
// Each loads one set (replacing a loaded one): 1, or 0 when a file of the set
// cannot be read (the set is then not loaded).
int StrFont_LoadKanji(const char* folder);
int StrFont_LoadJis(const char* folder);
int StrFont_LoadKangi(const char* folder);
// Frees every set and the caches; the kind map goes back to "nothing".
void StrFont_Close();

// The set that serves a kind (0..2), kStrFontNoSet when none; -1 for a kind
// outside 0..2.
int StrFont_KindMap(int kind);
// 1 when the set of that kind (0..2) holds a loaded font: a box drawn from a
// loaded set is a character that font lacks.
int StrFont_SetLoaded(int set_kind);

// Glyph index of a two-byte character (lead, trail): row * 200 + cell.
// -1 when the pair is not a character: lead outside 0x81..0x9F / 0xE0..0xFC
// or trail outside 0x40..0xFC or 0x7F.
int StrFont_SjisIndex(const char* character);

// Prepares the glyph of the character at `character` for the stroke kind.
// A lead byte needs a proper trail byte, else the box glyph is drawn; any
// other byte is drawn as its full-width form.
void StrFont_DrawGlyph(int kind, const char* character);
// 1 and the current entry (then advances), or 0 with zeros at the end.
int StrFont_NextStroke(int* pen, double* x, double* y);

// The set readers, each for a two-byte character at `character`: they fill
// the glyph buffer (or point at the digit cache) and return 1, or draw the
// box glyph and return 0.
int StrFont_ReadKanji(const char* character);
int StrFont_ReadJis(const char* character);
int StrFont_ReadKangi(const char* character);
// Square of the unit cell: move (0,0), draw (1,0), (1,1), (0,1), (0,0).
void StrFont_BoxGlyph();

// What the last StrFont_DrawGlyph did, for tools and tests.
struct StrFontGlyphInfo {
  int code;      // two-byte code drawn (0 when the character was refused)
  int index;     // glyph index, -1 when none
  int set;       // set used, -1 when none
  int location;  // KANJI. record number or key entry (0-based), -1 when none
  int box;       // 1: the box glyph
  int empty;     // 1: the full-width blank
  int cached;    // 1: from the digit cache
};
void StrFont_LastGlyph(StrFontGlyphInfo* out);
