// Pen attribute tables: names and widths of holder kinds, thickness codes
// and colour codes, the queries on a device's pen record, and whether a
// sheet's pen row fits its device.
//
// Texts are CP932 as the pen sheets show them. Out texts need at least
// kVekPenTextSize bytes.
#pragma once

#include "base/devdef/device_def.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_record.h"

constexpr int kVekPenTextSize = 32;
constexpr int kVekHolderKindMax = 20;

// The holder table of the pen record: offsets within VekStkHold, 0 where a
// kind has no set.
struct VekHolderLayout {
  int flag;
  int thick;
  int thick_len;
  int color;
  int color_len;
};
// The layout of kind 1..20; null for other kinds.
const VekHolderLayout* VekDev_HolderLayout(int kind);

void VekDev_QueryHolderName(int kind, char* out);
int VekDev_QueryPenThick(int code, double* width);                            // kinds 1..6
int VekDev_QueryOilBallThick(int code, double* width, char* out);              // 7
int VekDev_QueryWaterBallThick(int code, double* width);                       // 8
int VekDev_QueryPencilThick(int code, double* width);                          // 9, 12
int VekDev_QueryPenTip(int code, double* width, char* out);                    // 11
int VekDev_QueryDotSize(int code, double* width, char* out);                   // 16, 17, 19
int VekDev_QueryPenThick_ISO_Text(int code, double* width, char* out);         // 20
// The width in mm of a code by the table of the holder kind (0 when it has
// none): the query's answer for the kind (nonzero for a known code), -1 for
// a kind without widths. The queries of kinds 7, 11, 16, 17, 19 and 20 also
// write their text into `out` (may be null); the others leave it.
int VekDev_QueryHolderWidth(int kind, int code, double* width, char* out);
void VekDev_QueryThickText(int kind, int code, char* out);
void VekDev_QueryColorName(int code, char* out);
void VekDev_ColorText(int code, char* out);
void VekDev_PenNoText(int pen, char* out);
void VekDev_HolderText(int kind, char* out);
void VekDev_ThickText6(int kind, int code, char* out);

int VekDev_UsesPenNo(const VekDeviceDef* def);
int VekDev_HolderSupported(const VekDeviceDef* def, int kind);
// 0 for a kind without that set whatever the code; else 1 for code 0, else
// the code's bit (minimum 1). The colour's low 16 bits are the code.
int VekDev_ThickSupported(const VekDeviceDef* def, int kind, int code);
int VekDev_ColorSupported(const VekDeviceDef* def, int kind, int colour);
int VekDev_PenNoInRange(const VekDeviceDef* def, int pen);
int VekDev_PenNoValid(const VekDeviceDef* def, int pen);
// The pen record's head (pen count, numbered stockers, the 32 holder bytes)
// and the device class have no getters here: their readers take the fields
// of the device record itself (def->pen, VekDevDef_DeviceClass).
int VekDev_DeviceKind(const VekDeviceDef* def);

// Whether a pen row fits a device.
int VekDev_PenFits(const VekDeviceDef* def, const VekPenAttrRow* row);

// Sheet-record forms: the device part at 134 and the pen rows at 1945.
constexpr int kVekSheetDevicePart = 134;
constexpr int kVekSheetPenRows = 1945;
int VekDev_PenSupported(const unsigned char* sheet_record, const VekPenAttrRow* row);
// The first of the sheet's ten rows that fits its device and has the kind:
// 1 with its holder pen number and slot 1..10; else 0, pen 1, slot 0.
int VekDev_FindSheetPen(const unsigned char* sheet_record, int kind, int* out_pen, int* out_slot);
// The same on a sheet record (sheet_record.h).
int VekDev_PenSupported(const VekSheetRecord* record, const VekPenAttrRow* row);
int VekDev_FindSheetPen(const VekSheetRecord* record, int kind, int* out_pen, int* out_slot);
