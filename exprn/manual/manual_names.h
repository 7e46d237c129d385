// The names the manual dialogs show in their selection lists, and the
// filling of such a list. Each name is 8 bytes padded with blanks.
#pragma once

#include "platform/kernel/win_types.h"

constexpr int kManualNameSize = 9;  // 8 bytes and the NUL

// (number, out) -> 1 with the name, or 0 with an empty text for a number
// without a name. out holds kManualNameSize bytes.
using ManualNameFn = int (*)(int number, char* out);
int LineTypeName(int number, char* out);   // any negative number: the special line
int FontName(int number, char* out);       // 0..2 and 99
int AlignName(int number, char* out);
int DirectionName(int number, char* out);
int SideName(int number, char* out);       // 1 左, 2 右, 3 下, 4 上

// Fills the combo box `id` with the names from `first` upward until one is
// missing, each shown "%-20s" with its number as item data; the font list
// adds 99 after them. Selects the entry of `current`, else the first.
void ManualList_Fill(HWND dialog, int id, ManualNameFn name, int first, int current);
