// The automatic division tool's dialog 15000 "自動分割配置" and its host: a
// grid of equal parts over a raster sheet, shown on the monitor with its
// column and row lines and a label in every part; the selected parts are
// divided by the automatic division library when 分割／直接印刷 or
// 分割／印刷待機 is pressed.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

constexpr int kADivTemplate = 15000;
enum : int {
  kADivIdMachine = 15001,
  kADivIdDrawing = 15002,
  kADivIdKind = 15003,
  kADivIdPaper = 15004,
  kADivIdFront = 15005,
  kADivIdBack = 15006,
  kADivIdSizeX = 15007,
  kADivIdSizeY = 15008,
  kADivIdCount = 15009,
  kADivIdMakeEmpty = 15010,
  kADivIdNoEmpty = 15011,
  kADivIdParts = 15012,
  kADivIdFigureOn = 15013,
  kADivIdFigureOff = 15014,
  kADivIdHelp = 15015,
  kADivMenuStdSheet = 15031,
  kADivMenuSelectAll = 15032,
  kADivMenuClearAll = 15033,
};

// Record offset of a RIP machine's output form (2: no back side).
constexpr size_t kADivRipOutputOffset = 1605;

// Registers template 15000 in the program (once).
void VekADiv_RegisterTemplate();
INT_PTR VekADivMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Whether the back face may be printed on the record's machine: class-2
// devices 8551, 8552, 8651-8654, and RIP machines whose output form is not 2.
bool VekADiv_BackFaceAllowed(const VekSheetRecord* record);

// The tool's road: argv[1] the frame file; exit 1 without it, 0 for an
// unreadable frame, else 100, 101 or 102 (100 also after a failed
// division).
int VekADiv_Run(int argc, char** argv);
// The command line: --help, a "--" argument refused by name, then the road.
int VekADiv_Main(int argc, char** argv);
