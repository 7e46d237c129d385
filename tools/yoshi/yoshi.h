// vekyoshi, the paper settings tool: how the sheets of a job go on the
// paper (drawings), how pasted images print, and for page-oriented sheets
// page range, page lines and double-sided binding. Its road: frame file in,
// records written back, exit code out.
#pragma once

#include "toolframe/printsheet/sheet_record.h"

// Templates (registered for the program's module by VekYoshi_RegisterTemplates).
enum : int {
  kYoshiSheetListTemplate = 900,
  kYoshiPaperTemplate = 1000,
  kYoshiImageTemplate = 2000,
  kYoshiNotice11Template = 2024,
  kYoshiNoticeRipTemplate = 2026,
  kYoshiDuplexTemplate = 4000,
  kYoshiCalcTemplate = 17000,
  kYoshiPageNoTemplate = 17040,
  kYoshiDateTemplate = 17060,
  kYoshiTitleTemplate = 17080,
};

// Dialog 4000's controls and results.
enum : int {
  kYoshiDuplexSide = 4001,
  kYoshiDuplexWidth = 4002,
  kYoshiDuplexCancel = 100,
  kYoshiDuplexDirect = 101,
  kYoshiDuplexQueue = 102,
};

void VekYoshi_RegisterTemplates();

// The program: the exit code (1 without a frame file, for an unreadable
// frame or one with no whole record, after Cancel and for a class it cannot
// set; 0 after OK; 100, 101 or 102 from the double-sided dialog).
int VekYoshi_Main(int argc, char** argv);

// The start number (argv[2], 0 when absent), which opens the image
// settings on model 8551 when it is 1.
int VekYoshi_StartNumber();
void VekYoshi_SetStartNumber(int number);

// Dialog 4000 on the records: 100 (nothing changed), 101 or 102 with the
// double-sided placement applied to every record.
int VekYoshi_DuplexPlacement(VekSheetRecord* records, int count);
