// What the reservation list's files share: the jobs in memory, the set-up
// and the save-file operations.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "spooler/reservations/queue_list.h"

// One queued job: its records, its nodes (one per sheet), the state its
// save file holds and whether its records changed since the file was written
// (changes the dialog makes again at every start, kept until the job's next
// rewrite or the shut-down).
struct QueueJob {
  std::unique_ptr<VekSheetJob> sheets;
  std::vector<VekQueueNode> nodes;
  int written_state = kVekJobInstruction;
  bool records_changed = false;
};

std::vector<std::unique_ptr<QueueJob>>& Queue_Jobs();
int Queue_MachineId();
const char* Queue_ShortName();
bool Queue_Flushes();
// After each change of the folder (the test seam).
void Queue_Step();
VekQueueCalcPaperReader Queue_CalcPaperReader();
// The number of a save-file name ("12.CTL", "12.CTW"): 1..LONG_MAX, or 0
// for any other name.
long Queue_NameNumber(const char* name);
// The highest number of the folder's save and temporary files (0 none).
long Queue_HighestNumberInFolder();
// Numbers: the counter moves above `number` (restore, adopted files).
void Queue_NumberAbove(long number);
// The restore's own numbering: the next number is exactly `number` + 1.
void Queue_NumberFrom(long number);

// The bytes of a job's save file: per sheet its node and its record, links 0.
std::vector<unsigned char> QueueFile_Bytes(const std::vector<VekQueueNode>& nodes, const VekSheetJob& job);
// Writes nodes and records of a job to "<number>.CTL" through "<number>.CTW".
// 1 on the disk; 0 (no temporary left behind) on failure, with the failing
// step in *open_failed (true: the file could not be created).
int QueueFile_Write(long number, const std::vector<VekQueueNode>& nodes, const VekSheetJob& job,
                    bool* open_failed = nullptr);
// Its two steps: "<number>.CTW" written and flushed (a start removes such a
// file: the job it holds counts for nothing yet), then renamed to
// "<number>.CTL" (write_through: the folder synced too). 1 done; 0 (no
// temporary left behind) on failure.
int QueueFile_WriteTemp(long number, const std::vector<VekQueueNode>& nodes, const VekSheetJob& job,
                        bool* open_failed = nullptr);
int QueueFile_CommitTemp(long number, bool write_through);
// The reception's two steps: the job written whole (flushed) as a file
// without a name, kept by number, then named "<number>.CTL" (no temporary
// name made, looked up and renamed in a folder of thousands of files; a
// kill before the naming leaves nothing). Where the file system has no
// unnamed files, or naming one fails, the temporary name's way above. 1
// done; 0 (nothing left behind) on failure. A pending file is dropped by
// its commit, failed or not, or by QueueFile_DropPending.
int QueueFile_WritePending(long number, const std::vector<VekQueueNode>& nodes, const VekSheetJob& job);
int QueueFile_CommitPending(long number);
void QueueFile_DropPending(long number);
// What "<number>.CTL" holds against these bytes. The one look at the file
// tells both whether it is there and whether it is current.
enum class QueueFileMatch { kMissing, kDiffers, kSame };
QueueFileMatch QueueFile_Compare(long number, const std::vector<unsigned char>& bytes);
// Rewrites a listed job's save file under its number and notes what the file
// now holds. 1 written.
int QueueJob_Write(QueueJob& job, bool* open_failed = nullptr);
// Deletes "<number>.CTL" and flushes the folder. 1 when the file is gone.
int QueueFile_Remove(long number);
// Renames "<from>.CTL" to "<to>.CTL" without replacing anything, flushed.
int QueueFile_Rename(long from, long to);
// Deletes every file of the job's sheets ("<print-sheet path base>.*").
void Queue_DeleteSheetFiles(const std::vector<VekQueueNode>& nodes);
// Takes a new number for the job's save file by renaming (or writing it
// when the old file is gone). 1 done.
int Queue_Renumber(QueueJob& job);
// The path without its extension (double-byte aware).
std::string Queue_BaseOf(const char* path);

// VekQueue_NewSheetPaths keeping the new drawing file open for writing (the
// reception writes the drawing into it at once): the file, or null.
FILE* Queue_NewSheetFile(char* drawing_path, char* ps_path);
// Runs the operator's message program with a text (VekTool_RunMsg).
void Queue_TellOperator(const char* text);
