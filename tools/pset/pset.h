// vekpset, the paper orientation tool: sheet by sheet the operator sets
// where and how the drawing lands on the device (origin, angle, scales,
// face), typed, clicked on the monitor, read with the device's digitising
// cursor or fitted, checks it on the device and prints a pen test.
#pragma once

#include <string>

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/frame/paper_set.h"

// Templates of the program's module.
enum : int {
  kPSetMainTemplate = 20000,
  kPSetFrame2PtTemplate = 21300,
  kPSetAny2PtTemplate = 21400,
  kPSetAngleTemplate = 21500,
  kPSetCalibTemplate = 21600,
  kPSetLimitFrameTemplate = 23200,
  kPSetLimitFigureTemplate = 23300,
  kPSetPenTestTemplate = 23500,
};

// Dialog 20000.
enum : int {
  kPSetIdOriginX = 20001,
  kPSetIdOriginY = 20002,
  kPSetIdAngle = 20003,
  kPSetIdScaleX = 20004,
  kPSetIdScaleY = 20005,
  kPSetIdFrame2Pt = 20006,
  kPSetIdAny2PtSurvey = 20007,
  kPSetIdAny2PtDrawing = 20008,
  kPSetIdAngleFit = 20009,
  kPSetIdCalib = 20010,
  kPSetIdInfo1 = 20011,  // .. 20014
  kPSetIdFront = 20015,
  kPSetIdBack = 20016,
  kPSetIdMethod = 20017,
  kPSetIdLimitFrame = 20019,
  kPSetIdLimitFigure = 20020,
  kPSetIdPenTest = 20021,
  kPSetIdRecall = 20022,
};

// Placement methods (record 1355).
enum : int16_t {
  kPSetMethodFrame2Pt = 3,
  kPSetMethodSurvey2Pt = 4,
  kPSetMethodAngle = 5,
  kPSetMethodCalib = 6,
  kPSetMethodDrawing2Pt = 8,
};

// Registers every template of the program's module (once).
void PSet_RegisterTemplates();

// The work-field reset of every record before the window opens: scale rule
// 0, placement state 1 (the stored placement stays), binding margin 0 and
// both margins 0.0.
void PSet_PrepareRecords(VekSheetRecord* block, int count, void* context);

// --- PaperSet over the record -------------------------------------------------
// Takes the record and reads its placement.
int PaperSet_FromRecord(PaperSet* set, VekSheetRecord* record);
// The placement into the record and committed there (a calibration leaves
// 1760 = 2 in both copies).
int PaperSet_ToRecord(PaperSet* set);
// The matrix from origin, angle and scales.
int PaperSet_Compose(PaperSet* set);
// A calibrated sheet (method 6) keeps the matrix it was fitted with: its
// shear cannot be made again from origin, angle and scales.
bool PaperSet_KeepsMatrix(const VekSheetRecord* record);
// Fields 20001-20005 in the dialog's formats, the face radios and the
// method label 20017.
void PaperSet_Show(HWND dialog, const PaperSet* set);

// --- offsets and the previous placement ---------------------------------------
// The fitting dialogs' offsets: per machine in its ini, section "213",
// "215" or "216", keys "<section>_OffX"/"_OffY", "%lf", default 0.0.
double PSet_ReadOffset(int mid, const char* section, const char* axis);
void PSet_WriteOffset(int mid, const char* section, const char* axis, double value);
// <cabinet 2>\<mid>.MTX: one whole sheet record. Saving writes a temporary
// name and renames it; false when the cabinet is unknown or the file cannot
// be written. Loading takes origin, angle, scales, face and matrix, and the
// placement method with them (a calibration keeps its sheared matrix); a
// file of any size but one record counts as missing (false, nothing
// changed).
bool PSet_SavePrevPlacement(const VekSheetRecord* record);
bool PSet_LoadPrevPlacement(VekSheetRecord* record);
std::string PSet_PrevPlacementPath(int mid);

// The program: usage, arguments, the run; the exit code.
int VekPSet_Main(int argc, char** argv);
