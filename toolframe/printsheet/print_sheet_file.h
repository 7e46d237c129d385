// The print-sheet file: exactly the 2048 bytes of a VekPrintCondition,
// nothing before or after. Paths are the suite's path texts (CP932,
// backslashes, drive letters), mapped by the kernel.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Writes the sheet to `path`, replacing the file whole: the bytes go to a
// unique temporary file in the same folder, which is flushed, closed and
// renamed over the path only when every step succeeded. Returns 1 on
// success. When the file cannot be created (or the path cannot be replaced:
// a folder, a read-only file) it writes "VekPrn_MakePrintSheet fopen Error
// [path]" to standard output; when a write, the flush or the close fails it
// writes "VekPrn_MakePrintSheet fread Error". On failure it returns 0, removes the
// temporary file and leaves an existing file at `path` as it was.
int VekPrn_MakePrintSheet(const char* path, const VekPrintCondition* sheet);

// Reads a print-sheet file into `sheet`. Returns 1 when all 2048 bytes were
// read; otherwise 0 with "VekPrn_QueryPrintingSheet fopen Error [path]" or
// "VekPrn_QueryPrintingSheet fread Error" on standard output, and `sheet`
// unchanged (a shorter file is refused).
int VekPrn_QueryPrintingSheet(const char* path, VekPrintCondition* sheet);
