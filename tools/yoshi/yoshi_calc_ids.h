// Control ids of dialog 17000 and its sub-dialogs.
#pragma once

// The handlers turn a radio's id into a value as id minus the group's first id plus 1. Each
// group's ids must therefore stay consecutive and in this order. For example, kPageNoCentre -
// kPageNoLeft + 1 = 2 and kDateRight - kDateLeft + 1 = 3. Inserting an id inside a group would
// shift every value stored after it.
enum : int {
  kCalcSheetToPrint = 905,
  kCalcAllPages = 17005,
  kCalcRange = 17006,
  kCalcFirstPage = 17007,
  kCalcLastPage = 17008,
  kCalcPageNoOn = 17009,
  kCalcDateOn = 17010,
  kCalcTitlesOn = 17011,
  kCalcPageNoChange = 17012,
  kCalcDateChange = 17013,
  kCalcTitlesChange = 17014,
  kCalcPageNoSummary = 17015,
  kCalcDateSummary = 17016,
  kCalcTopTitleSummary = 17017,
  kCalcBottomTitleSummary = 17018,
  kCalcBindingSide = 17019,
  kCalcBindingMargin = 17020,
  kCalcDuplex = 17021,
  kCalcFirstSpin = 17027,
  kCalcLastSpin = 17028,
  kCalcCabinet = 17100,

  // The page-number sub-dialog's ids: vertical radios Top/Bottom, horizontal radios
  // Left/Centre/Right, the Plain/Dashed pair, and the start-number edit with its spin.
  kPageNoTop = 17041,
  kPageNoBottom = 17042,
  kPageNoLeft = 17043,
  kPageNoCentre = 17044,
  kPageNoRight = 17045,
  kPageNoPlain = 17046,
  kPageNoDashed = 17047,
  kPageNoStart = 17048,
  kPageNoStartSpin = 17049,

  kDateWestern = 17061,
  kDateEra = 17062,
  kDateToday = 17063,
  kDateTop = 17064,
  kDateBottom = 17065,
  kDateLeft = 17066,
  kDateCentre = 17067,
  kDateRight = 17068,
  kDateFont = 17069,

  kTitleTopLeft = 17081,
  kTitleTopCentre = 17082,
  kTitleTopRight = 17083,
  kTitleTopFont = 17084,
  kTitleTopText = 17085,
  kTitleBottomLeft = 17086,
  kTitleBottomCentre = 17087,
  kTitleBottomRight = 17088,
  kTitleBottomFont = 17089,
  kTitleBottomText = 17090,
};

#include "platform/user/user_types.h"
#include "toolframe/printsheet/print_condition.h"

// The sub-dialogs, each on a copy of the working block written back on OK.
INT_PTR VekYoshiPageNo_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Like the other two procedures, it expects WM_INITDIALOG's lParam to point at the
// VekPrnBlockPages it edits.
INT_PTR VekYoshiDate_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekYoshiTitle_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
