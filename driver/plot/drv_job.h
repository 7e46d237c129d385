// The plot driver's job: from a driver parameter file, one page script for
// every sheet of the job, then the machine's output program once per copy.
//
// Exit codes: 0 the script was written whole and the output program put
// out every copy (or there were none to run); 1 the job ended early on an
// error, or a copy's program could not be started or did not put it out;
// 11 no argument; 12 a copy's output program was ended by a signal (a crash
// or a kill); 100 the stop flag was seen, or the output program was stopped
// or cancelled, or the spooler that started the job ended (it wins over the
// others). The spooler fails the sheet on anything but 0 and 100, so an
// error is never reported as a printed sheet.
#pragma once

#include "driver/plot/drv_job_state.h"

constexpr int kVekDrvExitDone = 0;
constexpr int kVekDrvExitFailed = 1;
constexpr int kVekDrvExitUsage = 11;
constexpr int kVekDrvExitOutputKilled = 12;
constexpr int kVekDrvExitStopped = 100;

// The whole program: argument check, the job, the exit code.
int VekDrv_Main(const VekDrvVariant& variant, int argc, char** argv);
// The job on a parameter file: 1 done, 0 ended early.
int VekDrv_RunJob(VekDrvJob* job, const char* param_path);

// 1 once the stop flag of the current sheet's machine has been seen set, or
// the spooler that started the driver has ended (the flag is then set, so
// the output program stops too).
int VekDrv_IsStopped(VekDrvJob* job);
// VekDrv_IsStopped for a loop over elements: the shared block is read at
// every 64th call, and at the first 8th call once 50 ms have passed since it
// was last read (a few costly elements, a large text or fill, take longer
// than 64 cheap ones), so a stop is seen within moments without reading the
// block once per element.
int VekDrv_IsStoppedPoll(VekDrvJob* job);

// Reads a sheet's print sheet into the current one, places the drawing and
// rebuilds the transform (with the back-side shift). 1, or 0 with a box and
// a trace line. A drawing that cannot be placed on its paper (one without a
// size) marks the job: its box is shown once and no copy is put out.
int VekDrv_PrepareSheet(VekDrvJob* job, const VekDrvSheetEntry& entry, int show_box);

// The page job's initialise section (and the extra-length marker) for the
// sheet at `sheet_index` of the table. `first` is set for the first page
// job of the job.
int VekPmp_WriteInitialize(VekDrvJob* job, size_t sheet_index, int first);
// The initialise section's header values of a sheet, every one but the RIP
// engine's page (the job's own table decides it), for writers without a
// driver job (the document page job).
void VekPmp_InitRecordOfSheet(const VekPrintCondition* sheet, const char* property_file, VekPmpInitRecord* out);
// The background image of the drawing: 1, or 0 when its header or image
// cannot be read.
int VekPmp_WriteBackgroundImage(VekDrvJob* job, const char* drawing);
// BOOK of a print sheet: 0 outside a book (page count or index 0, or the
// index past the count); else 1, plus 2 on its first page and 4 on its last.
long VekPrn_GetBookFlags(const VekPrintCondition* sheet);
// Extent of a text in "ＭＳ 明朝" at character width 175 and height 350
// (weight 400, on a memory DC): 1, or 0 when either extent is 0.
int VekDrv_TextExtent(const char* text, double* width, double* height);
// The page-number stamp of the current sheet.
void VekPmp_WritePageNumber(VekDrvJob* job);
// The same stamp for sheet `number` of a book, without a driver job.
void VekPmp_WritePageNumberOf(VekPmpScript* script, const VekDrvVariant& variant, const VekPrintCondition* sheet,
                              const char* property_file, long number);

// In output mode 5, the start of the sheet at `index` of the table after
// the one written last: "DRVVKPRN_PAGE_CHANGE" when that one was
// double-sided and the machine is no RIP machine, else "DRVVKPRN_OUTPUT"
// and a new initialise section. 1, or 0 when its print sheet cannot be read
// (the sheet is left out).
int VekPmp_NextDoubleFaced(VekDrvJob* job, size_t index);
// The content of sheets first..first+count-1 (0-based) as one page job.
void VekDrv_WriteSheets(VekDrvJob* job, int first, int count);
// All passes of a one-sheet job: the drawing is loaded once for all.
void VekPmp_WriteSheet(VekDrvJob* job, const VekDrvSheetEntry& entry);
// One pass of one sheet (the drawing loaded and unloaded around it).
void VekPmp_WritePass(VekDrvJob* job, const VekDrvSheetEntry& entry, int pass);

// The progress count of the status window.
void VekDrv_ProgressTotal(VekDrvJob* job);
void VekDrv_ProgressStep(VekDrvJob* job);
