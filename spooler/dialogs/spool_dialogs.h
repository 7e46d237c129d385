// The spooler's modal dialogs over the head job (pen selection 190, simple
// print settings 400) and the progress window 410 of printer machines.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_job.h"

// Pen selection, template 190.
constexpr int kPenSelectDialog = 190;
enum PenSelectControl : int {
  kPenSheetList = 191,
  kPenOnePen = 192,
  kPenList = 193,
};
// Simple print settings, template 400 (its controls are the print-object
// control group's, print_object_ctl.h).
constexpr int kSimpleSettingsDialog = 400;
// Progress window, template 410.
constexpr int kProgressDialog = 410;
constexpr int kProgressSheetName = 411;
constexpr int kProgressStopButton = 1001;  // posts 118 (stop) to the main dialog
// Its captions: printing, and making PDF files (machine 12003). The printer
// stage looks for them and shows no window of its own beside it.
constexpr const char* kProgressCaption = "印刷中...";
constexpr const char* kProgressPdfCaption = "ＰＤＦ作成...";

// Registers templates 190, 400 and 410 of the program (once).
void VekSpool_RegisterDialogTemplates();

// Runs the pen selection dialog over `copy` (the dialog copy of the head's
// first record) and the job's further records (`job` sheets 1..). The
// records get their pen choice; a record whose pen selection mode stays 0
// is not to be printed. The dialog's result: 1 chosen, 2 cancelled, -1 not
// shown.
INT_PTR VekSpool_PenSelect(HWND owner, VekSheetRecord* copy, VekSheetJob* job);
// The line of pen n of a record as the pen list shows it (out: 128 bytes).
void VekSpool_PenLine(const VekSheetRecord* record, int n, char* out, size_t out_size);

// Runs the simple print settings dialog on `record` (the head's first): the
// record changes only when the operator confirms. The dialog's result (1
// whether confirmed or not; -1 not shown).
INT_PTR VekSpool_SimpleSettings(HWND owner, VekSheetRecord* record);

// The progress window of a printing head (its own thread, parent the
// desktop): opened with the sheet name when the progress switch is on and
// none is open; closing waits for it to exist, then ends it.
void VekSpool_ProgressOpen(HWND main_dialog, const char* sheet_name, bool pdf_maker);
void VekSpool_ProgressClose();
// The open progress window, or 0.
HWND VekSpool_ProgressWindow();
