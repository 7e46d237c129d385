// The long-sheet division tool's main dialog 14000 "長尺分割配置" and its
// host window: the division size and long-sheet line fields, the part
// count, the part order and the division started from the host's panel.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

constexpr int kLDivMainTemplate = 14000;
constexpr int kLDivMoveTemplate = 14100;
constexpr int kLDivStretchTemplate = 14200;
enum : int {
  kLDivIdMachine = 14001,
  kLDivIdPaper = 14002,
  kLDivIdKind = 14003,
  kLDivIdDrawing = 14004,
  kLDivIdFront = 14005,
  kLDivIdBack = 14006,
  kLDivIdOriginX = 14007,
  kLDivIdOriginY = 14008,
  kLDivIdAngle0 = 14009,
  kLDivIdAngle90 = 14010,
  kLDivIdAngle = 14011,
  kLDivIdSize = 14012,
  kLDivIdLongLine = 14013,
  kLDivIdParts = 14014,
  kLDivIdAscending = 14015,
  kLDivIdDescending = 14016,
  kLDivIdFigureOn = 14017,
  kLDivIdFigureOff = 14018,
  kLDivIdMove = 14019,
  kLDivIdStretch = 14020,
  kLDivIdStdSheet = 14021,
  kLDivIdHelp = 14022,
};

// Greys (0) or enables (1) dialog 14000's controls and the host's close
// item: while a sub-dialog or the division runs, only they change the table.
void VekLDiv_EnableControls(HWND dialog, int flag);

// Registers template 14000 in the program (once).
void VekLDiv_RegisterTemplates();
INT_PTR VekLDivMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// After the host closed: whether the division succeeded. A divided record
// carries the placement written and committed when the division started
// and the long-sheet mark (1718 = 3); any other end gives it back as the
// starter handed it. The parts come with the part list.
bool VekLDiv_Divided();
// Puts the record back: the print condition saved when the dialog opened
// unless the division succeeded, and the turn of a portrait sheet undone.
void VekLDiv_GiveBack();

// The tool's road: argv[1] the frame file; exit 1 without it, 0 for an
// unreadable frame, else 100, 101 or 102.
int VekLDiv_Run(int argc, char** argv);
