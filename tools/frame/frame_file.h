// The frame file of a settings tool: the sheet records its starter hands
// over, one after another with no header, read into one block and written
// back whole when the tool ends.
#pragma once

#include "toolframe/printsheet/sheet_record.h"

constexpr int kFrameRecordSize = 3210;

// Reads the file into a new zero-filled block of `count` records, count =
// trunc(size / 3210 + 0.5): a last record of at least half a record is
// kept and zero-filled beyond the file's end, a shorter tail is not read.
// 1; 0 with a null block and count 0 when the file cannot be opened. A
// file under half a record gives 1 with count 0 and a null block. The block
// is freed with FrameExeFile_Free.
int FrameExeFile_Read(const char* path, VekSheetRecord** block, int* count);
void FrameExeFile_Free(VekSheetRecord* block);

// Writes the records back as a whole: a temporary file beside the frame
// file, written and closed without error, then renamed over it; on any
// failure the old file stays as it was and no temporary file is left. The
// link bytes go out as they stand (0). 1, or 0 on failure.
int FrameExeFile_Write(const char* path, const VekSheetRecord* block, int count);
