// The printer a sheet prints on and its settings: the printer property file
// (".PPT" beside the sheet's drawing, the DEVMODE as the printer gave it),
// the printer selection dialog (template 4100 of Q2IRES), the machine's
// default property file and the preset of a DEVMODE from a sheet.
//
// DEVMODE blocks handed between these calls are of the run-time heap
// (std::free, or Mem_Free).
#pragma once

#include "platform/print/devmode.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_record.h"

// Dialog flags: offer "投入先のデフォルトに従う" and save the choice as the
// machine's default property file.
constexpr int kVekPrnSelectOfferDefault = 1;

// Reads the ".PPT" when it is there, runs the dialog and writes the result
// back; a result without a DEVMODE deletes the file. 0 closed; -1 when the
// dialog cannot be shown (nothing written).
int VekPrn_SelectPrinterPpt(HWND owner, HWND driver_owner, int flags, const char* ppt_path, int machine_id,
                            int sheet_kind, VekSheetRecord* record);
// The same with flags 0, machine 0 and kind 0 (the main dialog's button).
int VekPrn_SelectPrinterPptSimple(HWND owner, HWND driver_owner, const char* ppt_path, VekSheetRecord* record);
// The modal dialog over *devmode (may be null: none). OK gives a new block
// (or none for the default entry); closing with the default entry or no
// entry selected leaves none. 0, or -1 when it cannot be shown.
int VekPrn_SelectPrinterDlg(HWND owner, HWND driver_owner, int flags, DEVMODEA** devmode, int machine_id,
                            int sheet_kind, VekSheetRecord* record);

// Copies the machine's default property file to target, else writes the
// default printer's settings there. 1 written, 0 none.
int VekPrn_DefaultPpt(int machine_id, int sheet_kind, const char* target);
// Writes dmSize + dmDriverExtra bytes through a temporary file renamed over
// the old one, so a failed write keeps the old file. 1 written; 0 no
// DEVMODE, a size below 1 or beyond the block, or the file cannot be
// written.
int VekPrn_SaveDevMode(const char* path, const DEVMODEA* devmode);
// The printer's property dialog over the DEVMODE's own printer: -1 without
// DEVMODE, else VekPrn_EditDevMode's result.
int VekPrn_PrinterPropsDlg(HWND owner, HWND driver_owner, DEVMODEA* devmode);
// For a printer-driver machine's sheet: the colour (sheet or device) and,
// unless the sheet is free size, the printer paper that holds the sheet's
// paper, into the DEVMODE.
void VekPrn_PresetDevMode(const VekSheetRecord* record, DEVMODEA* devmode);
