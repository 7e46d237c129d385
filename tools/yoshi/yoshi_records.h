// The sheet-record fields the paper settings tool sets, and the rules on
// them that need no window: the sheet class, the scale kind, applying a
// placement, the double-sided shift and the machine rules of dialog 1000.
#pragma once

#include <cstdint>

#include "toolframe/printsheet/sheet_record.h"

// Record offsets of fields the print sheet carries without a name.
constexpr int kYoshiDeviceKindByte = 186;   // 1: no paint and no images, back side allowed
constexpr int kYoshiPlacedMark = 1527;      // 0 whenever a placement is applied
constexpr int kYoshiWhiteOutWidth = 1571;   // even, 2 to 10 (0 reads as 4)
constexpr int kYoshiRipOutputForm = 1605;   // 1 no colour change, 2 no back side

uint8_t YoshiRec_Byte(const VekSheetRecord* record, int offset);
void YoshiRec_SetByte(VekSheetRecord* record, int offset, uint8_t value);

// Print items (1522).
constexpr uint8_t kYoshiPrintVectors = 1, kYoshiPrintPaint = 2, kYoshiPrintImages = 4;
// Placement (2944).
constexpr int kYoshiFixed = 1, kYoshiAutomatic = 2;

// The tool's class of a sheet kind (1918): 1 drawings, 2 page-oriented
// sheets, any other value its own class.
int VekYoshi_SheetClass(const VekSheetRecord* record);

// Combo 1010: 1 "自動倍率" (2, 2), 2 "小図面:等倍　大図面:縮小" (1, 2),
// 3 "等倍" (1, 1) as (enlarging 1896, shrinking 1897); other pairs read 1.
int VekYoshi_ScaleKind(const VekSheetRecord* record);
void VekYoshi_SetScaleKind(VekSheetRecord* record, int kind);

// Fixed placement zeroes both margins and the binding margin; automatic
// placement (only with a drawing) lays the sheet out; then the matrix is
// composed from origin, rotation and scales, 1760 = 1, 1527 = 0 and the
// placement committed.
void VekYoshiPaper_Apply(VekSheetRecord* record, bool drawing_exists);

// The double-sided placement of every record: double-sided on, binding side
// and margin stored; for class 1 an automatic sheet is laid out again and a
// fixed one shifted by the width (odd pages: side 1 right, side 2 down; even
// pages the other way; a result below 0 becomes 0) and its matrix composed.
void VekYoshi_ApplyDuplex(VekSheetRecord* records, int count, int sheet_class, int side, int width);

// Model 8551 prints raster and vectors apart when a sheet's scales differ
// by more than 0.00001: OK asks first. The model is that of the first
// record's machine (print-sheet 536).
bool VekYoshi_AsksAspect(const VekSheetRecord* records, int count);
// The back side (1002) is offered on 8551, 8552 and 8651 to 8654, and on a
// RIP machine whose output form (1605) is not 2.
bool VekYoshi_BackSideAllowed(int machine_id, int rip_output_form);
// Check box 1063 (always print the origin) is shown only for these models.
bool VekYoshi_ShowsOriginBox(int model_code);
