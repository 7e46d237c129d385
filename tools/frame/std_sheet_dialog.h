// Dialog 2100 "定型シートサイズ入力": a standard sheet (A0..A6, B0..B6) and
// its orientation chosen into a paper description.
#pragma once

#include "platform/user/user_types.h"
#include "toolframe/printsheet/print_condition.h"

constexpr int kStdSheetTemplate = 2100;
enum : int {
  kStdSheetIdA0 = 2101,  // .. 2107 A6
  kStdSheetIdB0 = 2108,  // .. 2114 B6
  kStdSheetIdPortrait = 2115,
  kStdSheetIdLandscape = 2116,
};

// Registers template 2100 in the program (once).
void StdSheet_RegisterTemplate();
// The dialog's procedure; its parameter is the VekPaperDesc whose kind,
// orientation and size number it sets. The kind starts at 0: a cancelled
// dialog leaves it 0. Run modally (Dlg_BoxFromTemplate).
INT_PTR StdSheet_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
