// The panel of function buttons and the sheet list of the special printing
// tool. The panel opens at most one function dialog at a time (Idle ->
// Function open on a button, back on the dialog's end message), enables
// the buttons by the current sheet, and takes no action on the device
// status messages that reach it.
#pragma once

#include "platform/user/user_types.h"

struct VekSheetRecord;

// Template 16600 (creation parameter: the list head) and 12031.
INT_PTR VekExPrnPanel_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR VekExPrnSheetList_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The panel window, remembered each time a sheet is chosen: every function
// dialog posts its end message there.
HWND VekExPrn_PanelWindow();
// The sheet chosen last, and the open function dialog (0 when Idle).
VekSheetRecord* VekExPrn_CurrentSheet();
HWND VekExPrn_OpenFunctionDialog();

// The changed flag: set by a confirmed long-sheet joining, never cleared
// but at the start of a run. It decides the rewrite and the exit code.
int VekExPrn_Changed();
void VekExPrn_ClearChanged();
// The failed flag: set when a function could not do its work and told the
// operator why in a box (a drawing that would not open, the drawing-database
// manager lost). The tool's exit code then says so.
void VekExPrn_SetFailed();
int VekExPrn_Failed();
void VekExPrn_ClearFailed();

// Whether the marker file "\VEKEXPRN.TXT" exists in the suite directory,
// asked once per process (no suite directory: absent). Tests forget the
// answer to ask again.
bool VekExPrn_ExtraFunctions();
void VekExPrn_ForgetExtraFunctions();
