// The standard input of a print object (VekStdInput): the 128-byte record
// in which the print-object library keeps one machine's settings for one
// kind of object (a CAD drawing, a drawing with colour images, an exchange
// drawing, an image, ...). Where a setting lies depends on the machine's
// model: the record is read and written through the field table below, never
// by fixed offsets.
//
// Every model: i32 machine id at 0, i32 model at 4, i32 object id (1..9) at
// 8. The model's own fields follow from 14 (see std_input.cpp's table).
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct VekStdInput {
  uint8_t bytes[128];
};
#pragma pack(pop)
static_assert(sizeof(VekStdInput) == 128);

constexpr int kVekStdInputSize = 128;
constexpr int kVekStdObjectFirst = 1;
constexpr int kVekStdObjectLast = 9;
// Texts, old and civil calculation sheets: the object of every sheet kind
// that is printed as pages (output class 2).
constexpr int kVekStdObjectText = 7;

enum VekStdField : int {
  kStdRasterKind,     // 1 map raster / RIP engine used, 2 photo raster / not used, 0 none
  kStdQuality,        // 3 high, 2 standard, 1 fast
  kStdColour,         // 1 colour, 2 monochrome
  kStdMaterial,       // paper material code
  kStdFeed,           // 2 roll, 3 cut sheet
  kStdSeries,         // 2 A, 3 B, 1 the printer property, 99 the document size
  kStdNumber,         // paper number
  kStdOrientation,    // 1 portrait, 2 landscape
  kStdScale,          // -1 1:1, -2 shrink, -3 fit, n > 0 percent, 0 the paper settings
  kStdFitFrame,       // byte: 1 fit the drawing frame
  kStdImageLevel,     // byte 2..20
  kStdRipColour,      // 1 standard, 2 extended
  kStdRipDither,      // 1 standard, 2 dither 3x3, 3 random
  kStdRipSharpness,   // 1 none .. 4 strong
  kStdBackLayer,      // byte: 0 paint figures at the back, 1 raster figures
  kStdTransparency,   // u16: position x 256 + 128 (the 128 bit marks a set value)
  kStdLevelOrEdge,    // byte: image level or edge value
  kStdFieldCount
};

// The ini key of a field ("RASTER", "QUALITY", ...); null out of range.
const char* VekStdInput_Key(VekStdField field);

// Where the model keeps a field: its offset, and its width in bytes (4, 2
// or 1) in *width; -1 when the model has no such field (every model outside
// 8021, 8025, 8026, 8501, 8503, 8551, 8552 and 11001 has none).
int VekStdInput_Offset(int model, VekStdField field, int* width);

// The record's own machine id, model and object id.
int VekStdInput_MachineId(const VekStdInput* in);
int VekStdInput_Model(const VekStdInput* in);
int VekStdInput_ObjectId(const VekStdInput* in);
// Clears the record and sets machine id, model and object id.
void VekStdInput_Init(VekStdInput* in, int machine_id, int model, int object_id);

// A field at the offset of the record's model: 0 when the model lacks it.
// Set stores the value's low bytes to the field's width; 0 when the model
// lacks the field, else 1.
int VekStdInput_Get(const VekStdInput* in, VekStdField field);
int VekStdInput_Set(VekStdInput* in, VekStdField field, int value);
