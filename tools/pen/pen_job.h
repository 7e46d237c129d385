// The records of a pen-group tool's run: the frame file's sheet records in
// one linked block (so the walks of the sheet dialog step with
// VekSheet_Next), the combined record "シート全体反映" when there are two or
// more, the start mode and which entry was chosen at OK. vekpen, vekpenwd
// and vekpenau share it: they differ only in their start checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolframe/printsheet/sheet_record.h"

// Mode 7: the job has no drawing file (nothing is scanned or shown).
constexpr int kVekPenModeNoDrawing = 7;
// The combined record's name (CP932, within its 35 bytes).
extern const char kVekPenCombinedName[];
// Sheet-record offsets the tools read: the pen groups (count and 50 rows,
// 301 bytes) and the byte that takes colours and widths from the drawing.
constexpr size_t kVekPenGroupsAt = 2486;
constexpr size_t kVekPenGroupsSize = 301;
constexpr size_t kVekPenFromDrawingAt = 1623;

struct VekPenJob {
  std::string frame_path;
  VekSheetRecord* records = nullptr;  // `count` records side by side
  int count = 0;
  std::unique_ptr<VekSheetRecord> combined;  // two or more records
  int mode = 0;
  bool combined_chosen = false;  // at OK
};

// The run's job (one per process).
VekPenJob& VekPen_Job();

// Reads the frame file into the job and makes the combined record. 1, or
// 0 when the file cannot be read or holds no record (the job stays empty).
int VekPen_ReadJob(const char* path, VekPenJob* job);
// Unlinks and frees the records.
void VekPen_FreeJob(VekPenJob* job);

// The start checks shared by the three tools, on a read job: 2 when the
// first record's sheet class is not 1, else 0.
int VekPen_CheckClass(const VekPenJob& job);
// Whether the first record takes colours and widths from the drawing data.
bool VekPen_ColoursFromDrawing(const VekPenJob& job);

// The first record (or the combined one) the host starts with.
VekSheetRecord* VekPen_StartRecord(VekPenJob& job);
bool VekPen_IsCombined(const VekPenJob& job, const VekSheetRecord* record);

// The end of a run: with `write`, the combined record's pen groups go into
// every record when it was chosen at OK, and the records are written back
// whole (the old file stays when that fails). Then the job is freed.
// 0, or 1 when the write failed: the box "シート情報を書き込めません。"
// with the path has been shown, and the line "VEKｲﾝﾌｫﾒｰｼｮﾝ･ﾌｧｲﾙを開けません
// [path]" written to standard output.
int VekPen_FinishJob(VekPenJob* job, int write);
