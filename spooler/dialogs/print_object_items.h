// Small helpers over a dialog's items that the print-object control group
// and its image adjustment dialog share. Every helper skips an item the
// dialog's template lacks.
#pragma once

#include "platform/user/user_types.h"

void PrnObj_Enable(HWND dialog, int id, bool on = true);
bool PrnObj_Enabled(HWND dialog, int id);
void PrnObj_Show(HWND dialog, int id, bool on);
bool PrnObj_Checked(HWND dialog, int id);
void PrnObj_Check(HWND dialog, int id, bool on);
void PrnObj_SetText(HWND dialog, int id, const char* text);

// Combo boxes: an item with its data; the item whose data is `data`
// selected (false when none has it); the selected item's data, or `none`.
void PrnObj_AddItem(HWND dialog, int id, const char* text, int data);
bool PrnObj_SelectData(HWND dialog, int id, int data);
int PrnObj_SelectedData(HWND dialog, int id, int none);
void PrnObj_ResetList(HWND dialog, int id);
