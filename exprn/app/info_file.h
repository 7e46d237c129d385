// The frame file of the special printing tool: the sheet records the spooler
// hands over, read piece by piece into one block of records that stays put
// for the whole run (VekSheet_Next walks it), and written back whole when a
// function changed them.
//
// The path, and the first record's sheet name as read, are remembered by
// the read for the rewrite.
#pragma once

#include <vector>

#include "toolframe/printsheet/sheet_record.h"

constexpr int kInfoFileRecordSize = 3210;
// A longer path counts as one that cannot be opened: it is never shortened
// and then rewritten under another name.
constexpr int kInfoFilePathMax = 259;
// What the sheet list shows for a first sheet whose drawing is missing.
constexpr const char* kInfoFileNoSheetLabel = "印刷シートはありません";

// Reads the file in 3210-byte pieces, in file order; each piece of at least
// one byte becomes a record (a last, shorter piece is zero beyond its bytes).
// *head is the first record of the block (null when none was read), *count
// the records. A missing file gives an empty list; one that cannot be opened
// (or a path over 259 bytes) gives an empty list, a trace line, and no path
// to rewrite. Returns *count.
int InfoFile_Read(const char* path, VekSheetRecord** head, int* count);

// One piece of the read: a copy of the record, its link cleared, after the
// others. 1, or 0 when no memory (the piece is skipped).
int SheetList_Append(std::vector<VekSheetRecord>* pieces, const VekSheetRecord* record);

// When the first record's drawing file does not exist, its sheet name
// becomes the label in memory (for the display only: the rewrite puts the
// name read back). 1 when marked.
int InfoFile_MarkMissingDrawing(VekSheetRecord* head);

// Rewrites the remembered path with every record of the list, in list
// order, replacing the file whole (the old file stays when that fails).
// 1 written; 0 on failure or with no path, with a trace line.
int InfoFile_Write(const VekSheetRecord* head);

// The remembered path ("" when the read could not open the file).
const char* InfoFile_Path();

// Unlink and free the block; *head becomes null.
void SheetList_Delete(VekSheetRecord** head);
void SheetList_Free(VekSheetRecord** head);

// Whether the sheet's drawing file (record offset 0) exists.
bool SheetList_DrawingExists(const VekSheetRecord* record);
