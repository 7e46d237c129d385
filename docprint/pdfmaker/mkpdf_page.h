// One document of a PDF job: its page record as the caller appended it, and
// the page settings it puts into the document's print sheet.
#pragma once

#include <cstdint>
#include <string>

#include "toolframe/printsheet/print_condition.h"

struct MkpdfPageRecord {
  std::string document;  // at most 259 bytes
  int32_t first_page = 0, last_page = 0;
  int32_t paper_width = 0, paper_height = 0;  // mm
  int32_t centring = 1;
  int32_t scale_id = -3;
  int32_t margin = 10;  // mm
  int32_t first_number = 0;
};

// Where the job's page numbers go (MKPDF_PageNoSet).
struct MkpdfNumberPlace {
  int32_t vertical = 2, horizontal = 2;
};

// The page settings of record `index` (from 1) of `count` into the sheet
// the document job engine filled: the book's count and index, page numbers,
// range, placement by the scale id, margins, the free paper (a side of 0 mm
// keeps the machine's paper, which cannot be printed at 0 mm) and colour.
// Then the placement is laid out and, for documents other than drawings, the
// scale selection set to what the engines read.
void MkPdf_ApplyPageSettings(const MkpdfPageRecord& page, const MkpdfNumberPlace& place, int count, int index,
                             VekPrintCondition* sheet);
