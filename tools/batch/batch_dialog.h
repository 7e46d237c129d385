// The batch placement tool's dialog 16200 "一括配置" and its host: every
// sheet of the frame file takes the first sheet's paper and keeps its own
// origin, angle and scales, chosen over the monitor's paper with all
// sheets' frames.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

constexpr int kBatchTemplate = 16200;
enum : int {
  kBatchIdMachine = 16201,
  kBatchIdDrawing = 16202,
  kBatchIdKind = 16203,
  kBatchIdPaperLine = 16204,
  kBatchIdSheets = 16205,
  kBatchIdOriginX = 16206,
  kBatchIdOriginY = 16207,
  kBatchIdAngle0 = 16208,
  kBatchIdAngle90 = 16209,
  kBatchIdAngle = 16210,
  kBatchIdScaleY = 16211,
  kBatchIdScaleX = 16212,
  kBatchIdPaper = 16213,
  kBatchIdPortrait = 16214,
  kBatchIdLandscape = 16215,
  kBatchIdPaperW = 16216,
  kBatchIdPaperH = 16217,
};

// Registers template 16200 in the program (once).
void VekBatch_RegisterTemplate();
INT_PTR VekBatchMain_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The tool's road: argv[1] the frame file; exit 1 without it, 0 for an
// unreadable frame or mixed pen-group modes (the file untouched), 100 for
// a frame without any drawing sheet (untouched), else 100, 101 or 102.
int VekBatch_Run(int argc, char** argv);
// The command line: --help, a "--" argument refused by name, then the road.
int VekBatch_Main(int argc, char** argv);
