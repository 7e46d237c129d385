// Dialog 2000 "イメージ印刷設定": image by image, how the current sheet's
// images print, with a preview.
#pragma once

#include <string>

#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

// Opens the dialog modeless over dialog 1000 (the opener) on the work
// record; the opener, the sheet list, the monitor and the host are greyed
// until it closes. The dialog, or 0.
HWND VekYoshiImage_OpenDialog(HWND opener, VekSheetRecord* record);

INT_PTR VekYoshiImage_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The colours line of an image of the bit count: "ﾓﾉｸﾛ", "16 色", "256 色",
// "ﾌﾙｶﾗｰ" for 24 bits, else 2 to the bit count in full ("4294967296 色"
// for 32 bits); "----" for a count no image has (0, or 64 and more).
std::string VekYoshiImage_ColourText(int bit_count);
