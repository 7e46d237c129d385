// Small dialog helpers the special printing tool's dialogs share with the
// settings tools: the information box, numbers from edit fields, radio
// groups, combo entries and the stocker list of a machine.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

struct VekDeviceDef;

// A modal information box titled "印刷 ﾒｯｾｰｼﾞ" showing the text as it
// stands (a "%" in a path or a name is shown, never read as a format).
int Msg_PrintInfo(HWND owner, const char* text);

// Reads the enabled ones of `count` edit fields from first_id on into
// values[i] ("%lf", at most 19 characters); disabled fields are skipped,
// and a text that is no finite number leaves its value as it was.
// 0 when an enabled field is empty (its value left as it was), else 1.
int Dlg_GetEditDoubles(HWND dialog, int first_id, int count, double* values);
// The 1-based position of the first checked of `count` buttons from
// first_id on; 0 when none is checked.
int Dlg_RadioIndex(HWND dialog, int first_id, int count);
void Dlg_SelectAllText(HWND dialog, int id);
// The item data of a combo box entry.
intptr_t Dlg_ComboItemData(HWND dialog, int id, int entry);

// The display name of a machine model's stocker (out: 11 bytes); "" for
// a stocker the model does not have.
void StockerName(int model, int stocker, char* out);
// Fills the drop-down list `id` with the stockers of the sheet's machine
// (device record at sheet record offset 134) and selects `stocker`'s entry
// (the first when it is not listed). 0 and an empty list for devices of
// class 2, else 1.
int PenList_Fill(HWND dialog, int stocker, const void* sheet_record, int id, int with_none);

// Sets the process's error mode so a missing disk or file is reported to
// the program instead of in a system box; the previous mode.
UINT VekSys_NoErrorBoxes();
