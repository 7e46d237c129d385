// The font table QUZFONTN.TXT of the font folder: drawing font numbers to
// stroke fonts and Windows faces, and the font classes drawn from them.
// Loaded on first use and kept; a missing file beeps and is tried again at
// the next lookup.
#pragma once

#include <cstdint>

constexpr int kFontTblMaxEntries = 100;
constexpr int kFontTblStrokeBytes = 19;  // 18 and the zero
constexpr int kFontTblFaceBytes = 55;    // 54 and the zero

#pragma pack(push, 1)
struct FontTblEntry {
  int16_t number;
  uint8_t half_width;
  char stroke[kFontTblStrokeBytes];
  char face[kFontTblFaceBytes];
  int16_t font_class;  // -1 until first asked
};
#pragma pack(pop)
static_assert(sizeof(FontTblEntry) == 79);

// Loads the table from the font folder when it is not loaded: 1 loaded, 0
// when the file is missing (beep and console message).
int FontTbl_Load();
// 0 and the entry's fields (any output may be null; stroke 19 and face 55
// bytes), or -1 with the outputs cleared.
int FontTbl_Find(int number, uint8_t* half_width, char* stroke, char* face);
// The font class of a number (0 when it is not in the table).
int FontTbl_Class(int number);
// raw 1: the class; raw 0: classes 10, 11, 12 as stroke kinds 0, 1, 2.
int FontTbl_StrFontKind(int number, int raw);
// 1 when the number is in the table with the half-width flag 1.
int FontTbl_IsHalfWidth(int number);
void FontTbl_Free();

// The class rule on one entry's number and face (face may be null).
int FontTbl_ClassOf(int number, const char* face);
