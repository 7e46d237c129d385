// An FTF document as one page job of the printer output stage: the
// initialise section of the record's print sheet with the FTF's paper and
// title, then each page a draft section of text records, pages parted by
// DRVVKPRN_PAGE_CHANGE and the job closed by DRVVKPRN_END.
#pragma once

#include "outside/engines/ftf/ftf_layout.h"
#include "toolframe/printsheet/print_condition.h"

// The printable area's margins the output stage keeps (left, bottom,
// right, top, mm): script coordinates start at its lower left corner.
struct FtfMargins {
  double left = 0, bottom = 0, right = 0, top = 0;
};

// Writes the script: 1, or 0 when it cannot be written. With `stopped`,
// the machine's stop flag is read before each page; once set the script
// ends there (without DRVVKPRN_END) and *stopped is true.
int Ftf_WriteScript(const char* path, const VekPrintCondition& sheet, const char* property_file,
                    const FtfDocument& doc, const FtfMargins& margins, bool* stopped);
