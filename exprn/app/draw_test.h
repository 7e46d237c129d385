// The test draw (試し描画): the machine's pen test of the current sheet, a
// temporary drawing (".T01") and its print sheet (".PST"), sent to the
// device main program as a print job. The dialog takes the status of its
// own job: the end of the job closes it and removes both files.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

struct VekSheetRecord;

constexpr int kDrawTestTemplate = 16500;
constexpr int kDrawTestLine = 16501;      // pattern 1 直線
constexpr int kDrawTestLineRank = 16502;  // pattern 2 直線+順位

// Template 16500; creation parameter: the sheet record.
INT_PTR DrawTest(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Writes the pen-test drawing and its print sheet for the sheet and sends
// the print job for the window; the two paths in t01 and pst (260 bytes
// each, "" when not made). The order's reply word, kDevOrderFailed when
// the files could not be written or the order not sent.
uint16_t DrawTest_TestPrint(HWND window, const VekSheetRecord* record, int pattern, char* t01, char* pst);

// Fills the panel's row of 試し描画.
void DrawTest_Register();
