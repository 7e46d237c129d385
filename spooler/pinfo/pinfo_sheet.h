// Sheet built-in information: a drawing can carry up to four print
// conditions of its own, each made for a series of machines. When one was
// made for the series of the machine a print sheet is for, the sheet is
// taken from the drawing instead of the machine's defaults, labelled
// "ｼｰﾄ内蔵情報" in its information texts.
//
// The machine key is the value the sheet folder's DMY_PEN.BIN pairs with a
// machine id (0 when none); stored conditions match it when
// DevInf_GetSeleaseMID gives both the same series.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// The label of a sheet taken from a drawing.
inline constexpr const char* kVekPInfoLabel = "ｼｰﾄ内蔵情報";

// True when the sheet was taken from conditions stored in a drawing.
bool VekPInfo_IsFromDrawing(const VekPrintCondition* sheet);

// 1 when the drawing holds a condition for the series of the sheet's
// machine (536) and the sheet has been replaced by it (pens converted for
// model 8026); 0 otherwise, the sheet unchanged.
int VekPInfo_ReadPrintSheet(const char* path, VekPrintCondition* sheet);
// The number (1..4) of the stored condition taken for `machine_key`, copied
// to `out` with the drawing's size and the machine bound; 0 when none (an
// open that failed, nothing stored, or only other series up to the first
// condition without a machine id), `out` then untouched.
int VekPInfo_FindForMachine(const char* path, int machine_key, VekPrintCondition* out);

// Extents (748, 740) from the frame in the drawing's header, the three
// information texts labelled, file flags (367) cleared; nothing when the
// header cannot be read.
void VekPInfo_SetDrawingSize(const char* path, VekPrintCondition* sheet);
// Upgrades a version-200 condition, sets the machine id (536) to the key;
// for output class 1 also the second machine id (781), the drawing kind id
// from the header's kind text when it has none, and pen mode 2; commits the
// placement.
void VekPInfo_RebindMachine(const char* path, int machine_key, VekPrintCondition* sheet);
// Makes a condition the sheet of machine `machine_key`: upgraded when
// version 200, 514 = `names_flag`, both machine ids the key, a drawing kind
// id when it has none (VekPInfo_DrawKindOf), placement committed, pen mode
// 2, 369 cleared, labelled, file flags cleared.
void VekPInfo_AdoptSheet(VekPrintCondition* sheet, int machine_key, int names_flag, int kind,
                         const char* path);
// Kind 1: the id of the drawing header's kind text (the id stays when the
// header cannot be read); any other kind: 9.
void VekPInfo_DrawKindOf(int kind, const char* path, int* id);
