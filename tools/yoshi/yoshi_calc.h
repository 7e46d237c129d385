// Dialog 17000 "印刷ｼｰﾄ設定(計算書用 - 用紙設定詳細)": page range, page
// number, date and title lines and double-sided binding of a page-oriented
// sheet, and its sub-dialogs 17040 (page number), 17060 (date) and 17080
// (titles).
#pragma once

#include "toolframe/printsheet/sheet_record.h"

// The sheet-file state when the sheet's own file does not exist.
constexpr int kYoshiSheetFileMissing = 7;

// Runs the modal dialog on the first record: 1 after OK, 2 after Cancel or
// the close box. The record is updated in both cases (after Cancel it
// carries the cleared confirmation byte).
int VekYoshiCalc_Open(VekSheetRecord* record, int sheet_file_state);
