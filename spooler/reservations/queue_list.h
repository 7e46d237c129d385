// The reservation list: the spooler's jobs in print order, the head first.
//
// The save files ("<n>.CTL" in the machine's spool folder, one per job: per
// sheet its 1028-byte node and its 3210-byte record) are the list's durable
// form at all times, not only after shut-down: a job acknowledged to its
// sender and queued here survives a kill at any moment.
// - Numbers ascend in list order. One counter, started above every number
//   in the folder, serves the reception and the renumbering.
// - A file is written to a temporary name "<n>.CTW" (which "*.CTL" never
//   matches), flushed and renamed over "<n>.CTL" with the folder flushed.
//   A new job's file from the reception is written without a name instead,
//   flushed and given its name "<n>.CTL" (where the file system allows).
// - A leaving job loses its save file (deleted, folder flushed) before any
//   of its data files, so a kill never leaves a save file naming lost data.
// - Node and record link bytes are 0 on disk and ignored when read.
//
// The list belongs to the main dialog's thread; only the counter, the job
// count and the save-file writer are safe from the reception thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/win_types.h"
#include "toolframe/printsheet/sheet_job.h"
#include "toolframe/printsheet/sheet_record.h"

// The largest list: a job is refused when more than 20000 are queued.
constexpr int kVekQueueMaxJobs = 20001;
// The dialog's list box of the jobs behind the head.
constexpr int kVekQueueListBox = 102;

// --- Set-up ------------------------------------------------------------

// The machine whose list this is: its spool folder (a Windows path, no
// trailing separator needed), the computer's net id (0 none) and the
// machine's short device name (for the full-list message).
void VekQueue_Configure(int machine_id, const char* spool_dir, int net_id, const char* short_name);
// The same from the settings and the machine's device record; 0 when the
// spool folder cannot be had.
int VekQueue_ConfigureFromSettings(int machine_id);
const char* VekQueue_SpoolDir();
int VekQueue_NetId();

// Test and benchmark seam: false skips the flushes (file and folder); the
// order of writes and renames stays the same.
void VekQueue_SetFlushes(bool on);

// Test seam: called after every step that changes the folder (a save file
// written, renamed or removed), so a test can stop the process there.
using VekQueueStepHook = void (*)();
void VekQueue_SetStepHook(VekQueueStepHook hook);

// Reads a calculation sheet's own paper into a copy of its print sheet, for
// the display text of kind 2; 1 when read. Without one the calculation
// sheet's own files are read (spooler/k3s); a test may put its own.
using VekQueueCalcPaperReader = int (*)(const VekSheetRecord* record, VekPrintCondition* sheet);
void VekQueue_SetCalcPaperReader(VekQueueCalcPaperReader reader);

// --- The job count and numbers (any thread) ----------------------------

// Counts a place for a job that will be posted to the dialog: 1, or 0 when
// the list with the posted jobs already holds kVekQueueMaxJobs. A job so
// counted carries `counted`; VekQueue_ReleaseJob gives the place back when
// such a job is dropped before it was queued.
int VekQueue_ReserveJob();
void VekQueue_ReleaseJob();
// Jobs queued plus posted.
int VekQueue_CountedJobs();
// The operator's text for a refused job:
// "[%s]の印刷予約リストが満杯の為、[%s]から投入された[%s]の出力はできません".
void VekQueue_FullMessage(const VekSheetRecord* first, char* out, size_t out_size);

// A new save-file number, above every number used before.
long VekQueue_TakeNumber();
// "<spool folder>\<number>.CTL" (and ".CTW" for the temporary form).
void VekQueue_SaveFilePath(long number, char* out, size_t out_size);
void VekQueue_TempFilePath(long number, char* out, size_t out_size);

// --- Nodes and texts -----------------------------------------------------

// The nodes the list makes for a job (one per sheet: print-sheet path, state
// 1, job size, display text in the first).
void VekQueue_MakeNodes(const VekSheetJob& job, std::vector<VekQueueNode>& nodes);
// The display text of a job (at most 79 bytes and its zero).
void VekQueue_DisplayText(const VekSheetRecord* first, char out[80]);
// Status-line and move-dialog state texts, 10 bytes wide.
const char* VekQueue_StateText(int state);
const char* VekQueue_MoveStateText(int state);

// Writes the job's save file (taking a number when it has none) through the
// temporary name; on 1 the file is on the disk.
int VekQueue_WriteJobFile(VekSheetJob* job);
// The same in steps, for the reception: the job written whole (flushed) as
// a file without a name, made its save file by naming it without waiting
// for the disk right before the job is acknowledged, and the folder synced
// after. A file never made the job's is gone, or counts for nothing at the
// next start.
// 1 done, 0 failed.
int VekQueue_WritePendingJobFile(VekSheetJob* job);
int VekQueue_CommitJobFile(const VekSheetJob* job);
void VekQueue_SyncFolder();

// --- The list (dialog thread) -------------------------------------------

// Appends the job. Its save file is adopted when its number is above the
// last job's, renamed to a new number when not, written when it has none.
// 1: the list owns the job. 0: refused (more than 20000 jobs: the operator
// is told through VEKMSG) or no sheet or the save file cannot be written;
// the caller keeps the job (see VekQueue_Discard).
int VekQueue_Add(HWND dialog, VekSheetJob* job);
// Removes the job at position (1 = head): its save file, then every file of
// its sheets ("<base>.*"), then its records. 0 below 1 or beyond the list.
int VekQueue_Delete(int position);
// Removes a posted job that will not be queued (the forward succeeded, or
// the list refused it): its save file, files and records. Takes the job.
void VekQueue_Discard(VekSheetJob* job);
int VekQueue_Count();
// Rewrites the save file of the job at position (after its records or its
// state changed). 1 written.
int VekQueue_Sync(int position);
// Notes a change of the job's records that the dialog makes again whenever
// the job starts (the start rule's pens): not worth a write of its own, it
// goes to the disk with the job's next rewrite or at the shut-down. A kill
// before then brings the job back as it was before that start.
void VekQueue_MarkChanged(int position);
// Frees the list in memory; the files stay (tests, and after the save).
void VekQueue_Free();

// Accessors: positions from 1, sheets from 0; null beyond the list.
VekQueueNode* VekQueue_JobNode(int position);
VekSheetJob* VekQueue_JobSheets(int position);
VekQueueNode* VekQueue_SheetNode(int position, int sheet);
VekSheetRecord* VekQueue_SheetRecord(int position, int sheet);
// The head's state (0 for an empty list) and its change (written with the
// job's next rewrite and at shut-down).
int VekQueue_HeadState();
// The head prints not and waits for the operator: awaiting an instruction,
// or in error after its program crashed (retried, cleared or taken back as
// awaiting an instruction from the dialog, never left to block the list).
bool VekQueue_HeadAwaitsOperator();
void VekQueue_SetState(int position, int state);

int VekQueue_MarkSelection(HWND dialog);
void VekQueue_ClearSelection();
void VekQueue_CopyHeadRecord(VekSheetRecord* out);
// Copies the print sheet of `record` into the head's first record and
// rewrites the head's save file.
void VekQueue_SetHeadSheet(const VekSheetRecord* record);

// The Move dialog 170 over the list; 1 when the list changed.
int ListMove_SheetList(HWND dialog);
// The selected jobs directly behind the head, in their order; 1, or 0 for
// an empty list.
int SheetListTop(HWND dialog);
// The move itself: the selected jobs (flags) taken out and put behind the
// job at d - s of the rest (behind the head when d - s <= 0), d the line of
// the destination, s the number selected. 1 when the list changed.
int VekQueue_MoveSelected(int destination_line);

// --- Start-up and shut-down ---------------------------------------------

// Reads the save files back (sorted by number), drops jobs whose files are
// gone, makes printing jobs wait for an instruction and renames the files
// 1..N. 1; 0 when memory ran out; -1 when the spool folder is missing.
int VekSpool_QueueRestore();
// Rewrites changed jobs, writes every sheet's ".PS" file and frees the list;
// every job is tried. 1, or 0 after any failure (shown to the operator).
int VekSpool_QueueSave();

// --- Names of received sheets -------------------------------------------

// A new base in the spool folder: a 32-bit random number in upper-case
// hexadecimal with ".001", created exclusively (so two threads never get one
// name); the print-sheet path is the same base with ".PS". 1, or 0 when no
// name could be created.
int VekQueue_NewSheetPaths(char* drawing_path, char* ps_path);
// The path with its extension replaced by ".B<n>" / ".E<n>" (n in upper-case
// hexadecimal).
void VekQueue_BitmapName(const char* path, long n, char* out);
void VekQueue_ExiName(const char* path, long n, char* out);
