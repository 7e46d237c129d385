// The print-object library (Z2IV3AVE): the standard input of every machine
// and object, kept in STDINPUT.INI beside the device definitions, and its
// conversion to and from a sheet's print sheet (VekPrintCondition).
//
// The store is CP932, one section "<mid>.<object>" per machine and object,
// one key per field the machine's model has (VekStdInput_Key). A key that is
// missing takes the model's default (README.md). The file is read on every
// call, so a change by another program counts at once.
//
// Print-sheet fields set from a standard input (the others stay as they are):
//   paper kind, orientation, number (540 +4, +6, +8)  series, orientation, number
//   paper feed kind (540 +0)                          feed
//   scale selection (2007)                            scale
//   colour mode (439), material number (415)          colour, material
//   dither pattern, mode, sharpness (443, 444, 445)   RIP colour, dither, sharpness
//   see-through range (436)                           transparency
//   440 quality, 441 fit flag, 442 back layer,
//   446 image level or edge value, 447 raster kind
// (raster kind 1 also sets the RIP output byte 435 on RIP machines).
#pragma once

#include "spooler/printobj/std_input.h"

struct VekPrintCondition;
struct VekSheetRecord;

constexpr const char* kVekStdInputFile = "STDINPUT.INI";

// Print-sheet offsets that carry standard-input fields without a name of
// their own in VekPrintCondition.
constexpr int kVekPshQuality = 440;
constexpr int kVekPshFitFrame = 441;
constexpr int kVekPshBackLayer = 442;
constexpr int kVekPshLevelOrEdge = 446;
constexpr int kVekPshRasterKind = 447;

// Start and end of the library's use. 1.
int VekR3Ctl_Create();
int VekR3Ctl_Fini();

// The model of a machine: its value in DMY_PEN.BIN of the sheet folder when
// that is one of the model codes, else 0.
int VekR3Ctl_MachineModel(int machine_id);

// The stored standard input of an object (1..9) of a machine, defaults for
// what is not stored. 1, or 0 (out cleared) for a bad object or machine id.
int VekR3Ctl_Object_GetStanderdInput(int object_id, int machine_id, VekStdInput* out);
// Stores a standard input under its own machine id and the object given:
// every field of its model. 1, or 0 when the ids are bad or the store
// cannot be written.
int VekR3Ctl_Object_SetStanderdInput(int object_id, const VekStdInput* in);

// The standard input that a print sheet shows: machine id from 536, the
// object of the sheet, the fields read back from where the store writes
// them. 1, or 0 for a null argument.
int VekR3Ctl_Object_GetPshtoStanderdInput(const VekPrintCondition* sheet, VekStdInput* out);

// Writes a standard input into a print sheet. Its paper: series 2 or 3 as
// stored; 99 a custom paper of the drawing's extents (748 x 740), or the
// given paper while the sheet has no extents; 1 the sheet's paper unchanged;
// any other series the given paper (series 2 or 3; else unchanged).
// 1, or 0 for a null argument.
int VekR3Ctl_Object_SetStanderdInputtoPsh(const VekStdInput* in, int series, int orientation, int number,
                                          VekPrintCondition* sheet);
// The same with the stored input of an object of a machine, whose A or B
// paper gives way to the given one (the paper limited to the machine).
int VekR3Ctl_Object_SetStanderdInputtoPsh_ofObjID(int object_id, int machine_id, int series, int orientation,
                                                  int number, VekPrintCondition* sheet);

// Fills one part of a print sheet: 1 the machine id (value) at 536 and the
// standard input of object 1 (sheet kinds of output class 1) or 7;
// 2 copies 1, print items 7 and automatic placement; 3 the drawing kind id
// (value) at 785 and pen rows 1..n of the machine's n pens with their own
// numbers (row +10). 1 done, 0 for another part or a null sheet.
int VekR3Ctl_PshRep(int part, int sheet_kind, int value, int zero, VekPrintCondition* sheet);

// The object of a sheet (the record's print sheet when a record is given):
// drawings (kind 1) 3 for source kinds 1..3, 4 for 101..104, 9 for STEP
// (".SFC", ".P21"), 2 with the drawing flag, else 1; kinds 10, 2, 12, 4
// give 4, 5, 6, 7; other kinds 0.
int VekR3Ctl_GetObjectSheet(const VekPrintCondition* sheet, const VekSheetRecord* record);

// The RIP engine's defaults for a raster kind, one fixed block per kind:
// i32 RIP colour processing at 0, dither at 4, sharpness at 8, back layer
// byte at 12, u16 transparency at 13, level or edge byte at 15. 1, or 0
// (block cleared) for a raster kind other than 0, 1, 2.
constexpr int kVekEngineBlockSize = 16;
int VekR3Ctl_Object_GetEngineDefault(int object_id, int machine_id, int raster_kind, unsigned char* block);
