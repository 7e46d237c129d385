// Font data of the driver's text output shared with the raster stage: the
// Windows faces of fontdib.tbl, the user lettering font (USERFILE.KEY and
// USERFILE.DAT) and the machine's colour pallet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The face of font number n with bit 15 set (as a 16-bit value, -1 is line
// 1): line -n of fontdib.tbl in the sheet folder, leading blanks dropped,
// cut to 31 bytes on a character boundary. 1, or 0 (face empty) when the
// file or the line is missing.
int DraftRast_WinFontName(int font, char face[32]);

// The pallet: 15 entries of red, green, blue from lines " %hd %hd %hd %hd"
// (a number, then the three values; line i fills entry i, at most 15
// lines, values outside 0..255 clamped). 1; 0 with every entry black when
// the file cannot be read.
struct DraftRgb {
  uint8_t r, g, b;
};
int DraftRast_SetColorPallet(const char* path, DraftRgb pallet[15]);

// One stroke of a user-font glyph, in cell units: type 0 move, 1 draw, 3 an
// arc whose third value is z.
struct UserStroke {
  int type;
  double x, y, z;
};

// The user lettering font of the font folder.
struct UserFont {
  uint8_t keys[256] = {};        // record number of each single-byte character
  std::vector<uint8_t> records;  // USERFILE.DAT, 128 bytes a record
  int loaded = 0;                // the key file was read
};
constexpr int kUserFontRecord = 128;

// Reads USERFILE.KEY and USERFILE.DAT of the folder. 1 when the key file was
// read (a missing data file leaves every character without a glyph), 0
// otherwise.
int DraftRast_UserFontOpen(const char* font_folder, UserFont* font);
// 1 when character code has a glyph: a key naming a record the data file
// holds (1..size / 128).
int DraftRast_UserHasGlyph(const UserFont* font, int code);
// The key table of the split: byte n is 1 when character n has a glyph.
void DraftRast_ReadUserKeys(const UserFont* font, uint8_t table[256]);
// The glyph's strokes (at most 32; they end at the first entry whose type is
// not 0..3). 1, or 0 with none for a character without a glyph.
int DraftRast_UserGlyph(const UserFont* font, int code, std::vector<UserStroke>* strokes);
