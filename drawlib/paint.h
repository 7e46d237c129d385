// Paint colours (HPCPAINT.CLR / HPCPAINT.RGB), fill patterns (PPATTERN.FIL),
// the drawing-palette switch of VEKSUB.INI and the density brush rows.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

constexpr int kPaintColours = 256;
constexpr int kPPatternMax = 200;

#pragma pack(push, 1)
struct PPatternRecord {
  uint8_t kind;  // 1 density, 2 hatch, 3 cross hatch
  union {
    int16_t density;  // kind 1, percent
    double angle;     // kinds 2, 3, radians
  };
  double pitch;
  double width;
};
#pragma pack(pop)
static_assert(sizeof(PPatternRecord) == 25);

// Loads the paint table (HPCPAINT.CLR of the font folder, else HPCPAINT.RGB
// of the sheet folder): 1, or 0 when neither opens (a call tries again).
int VekDev_Read_HPCPAINT();
// The colour of paint number 0..255: 1 and the bytes, 0 otherwise. Loads
// the table on first use; a load that failed is not tried again until the
// table is freed, so a root without the files costs one pair of tries and
// one pair of trace lines, not a pair per colour.
int VekDev_Read_HPCPAINT_RGB(int number, uint8_t* red, uint8_t* green, uint8_t* blue);
// Forgets the loaded paint table, and a failed load: the next use tries again.
void VekDev_Free_HPCPAINT();

int PPattern_Load();
void PPattern_Free();
void PPattern_Get(int number, int* kind, int* density, double* angle, double* pitch, double* width);

// 1 when drawings' own paint colours are used ([COMMON] USEZUMENPAINTPALETTE
// of VEKSUB.INI in the suite folder, default 1), 0 without the file.
int Paint_UseDrawingPalette();
// 1 when faces are ranked by their layer with VEK-pen-0 rows passed over
// ([COMMON] IGNOREPAINTPENGROUP of VEKSUB.INI in the suite folder, any
// non-zero number; default 0), 0 without the file.
int Paint_IgnorePenGroup();
// Density level 0..16 of a percentage.
int Paint_DensityLevel(int percent);
// The density pattern of a percentage as an 8 x 8 one-bit bitmap for a
// pattern brush (a set bit takes the paint colour); a level outside 1..16
// gives an empty pattern. The caller deletes it (DeleteObject); 0 only when
// no bitmap can be made.
HBITMAP Paint_DensityBrush(int percent);
