// The spooler's own names for the print-object library's calls (Z2IV3AVE,
// spooler/printobj). Each passes its arguments on and returns the library's
// answer; the spooler's code calls these, so the library stays behind one
// seam.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spooler/printobj/std_input.h"

struct VekPrintCondition;
struct VekSheetRecord;

// The RIP engine's starting values for a raster kind, as the library hands
// them over.
#pragma pack(push, 1)
struct VekPrnEngineBlock {
  int32_t rip_colour;      // 0  colour processing (1 標準, 2 拡張)
  int32_t dither;          // 4  1 標準, 2 ディザ(3x3), 3 乱数
  int32_t sharpness;       // 8  1 なし .. 4 強
  uint8_t back_layer;      // 12 0 paint figures at the back, 1 raster figures
  uint16_t transparency;   // 13 position x 256 + 128
  uint8_t level_or_edge;   // 15 image level or edge value
};
#pragma pack(pop)
static_assert(sizeof(VekPrnEngineBlock) == 16);
static_assert(offsetof(VekPrnEngineBlock, dither) == 4);
static_assert(offsetof(VekPrnEngineBlock, sharpness) == 8);
static_assert(offsetof(VekPrnEngineBlock, back_layer) == 12);
static_assert(offsetof(VekPrnEngineBlock, transparency) == 13);
static_assert(offsetof(VekPrnEngineBlock, level_or_edge) == 15);

// VekR3Ctl_PshRep: one part of a print sheet from the machine's standard
// input (1 machine id, 2 copies and placement, 3 drawing kind and pens).
int VekPrn_R3PshRep(int part, int sheet_kind, int value, int zero, VekPrintCondition* sheet);
// The stored standard input of an object of a machine.
int VekPrn_R3GetInput(int object_id, int machine_id, VekStdInput* out);
// Stores a standard input as the object's of its own machine.
int VekPrn_R3SetInput(int object_id, const VekStdInput* in);
// The standard input a print sheet shows.
int VekPrn_R3InputOfSheet(const VekPrintCondition* sheet, VekStdInput* out);
// Writes a standard input into a print sheet. The paper handed along is the
// one that holds the document (width, height in mm; VekPrn_PaperFromSize,
// limited to the sheet's machine); a null or empty size hands 0, 0, 0.
int VekPrn_R3InputToSheet(const VekStdInput* in, const double* document_size, VekPrintCondition* sheet);
// Writes the stored standard input of an object into a print sheet, its
// standard paper giving way to the one given.
int VekPrn_R3InputToSheetOfObj(int object_id, int machine_id, int series, int orientation, int number,
                               VekPrintCondition* sheet);
// The RIP engine's defaults of a raster kind (block cleared when the
// library has none).
int VekPrn_R3EngineDefaults(int object_id, int machine_id, int raster_kind, VekPrnEngineBlock* out);
// The object of a sheet (its record when given, else its print sheet).
int VekPrn_R3ObjectOfSheet(const VekPrintCondition* sheet, const VekSheetRecord* record);
